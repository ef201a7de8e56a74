#include "app/line_bridge.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace merova {
namespace {

class Writer {
 public:
  explicit Writer(std::ostream& out) : out_(out) {}

  void begin() {
    std::lock_guard lock(mu_);
    ++open_;
  }

  void finish(const Json& id, const Outcome& outcome) {
    Json line = {{"id", id}};
    if (outcome.ok()) {
      line["ok"] = outcome.value();
    } else {
      line["err"] = outcome.error();
    }
    write(line);
    std::lock_guard lock(mu_);
    --open_;
    cv_.notify_all();
  }

  void write(const Json& line) {
    // Invalid UTF-8 in a text is replaced rather than failing the answer.
    const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::lock_guard lock(mu_);
    out_ << text << '\n';
    out_.flush();
  }

  void wait_all() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return open_ == 0; });
  }

 private:
  std::ostream& out_;
  std::mutex mu_;
  std::condition_variable cv_;
  int open_ = 0;
};

}  // namespace

void serve_lines(const Dispatcher& dispatcher, std::istream& in, std::ostream& out) {
  auto writer = std::make_shared<Writer>(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json call = Json::parse(line, nullptr, false);
    if (call.is_discarded() || !call.is_object()) {
      writer->write({{"id", nullptr}, {"err", "line is not a JSON object"}});
      continue;
    }
    const Json id = call.value("id", Json());
    auto cmd = call.find("cmd");
    if (cmd == call.end() || !cmd->is_string()) {
      writer->write({{"id", id}, {"err", "call has no `cmd` text"}});
      continue;
    }
    const std::string name = cmd->get<std::string>();
    const Json args = call.value("args", Json::object());
    writer->begin();
    const bool claimed = dispatcher.dispatch(name, args, [writer, id](Outcome outcome) { writer->finish(id, outcome); });
    if (!claimed) writer->finish(id, fail(Dispatcher::not_found(name)));
  }
  writer->wait_all();
}

}  // namespace merova
