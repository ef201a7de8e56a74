#include "app/line_bridge.h"

#include "lib/call_text.h"

#include <string.h>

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

  // The only way to the output: whole lines, one writer at a time.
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

void serve_line(const Dispatcher& dispatcher, std::string& line, const std::shared_ptr<Writer>& writer) {
  const Status prepared = prepare_call_text(line);
  // The reader and the freeing of what it built loop rather than recurse, so
  // even a refused call can be read for its id. It stops at a NUL byte.
  Json call = Json::parse(line, nullptr, false);
  const Json id = call.is_discarded() ? Json() : call_id(call);
  if (!prepared) return writer->write({{"id", id}, {"err", prepared.error()}});
  if (call.is_discarded() || !call.is_object()) {
    return writer->write({{"id", nullptr}, {"err", "line is not a JSON object"}});
  }
  if (call.contains("id") && call["id"].is_structured()) {
    return writer->write({{"id", nullptr}, {"err", "call id is not a number or a text"}});
  }
  auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string()) return writer->write({{"id", id}, {"err", "call has no `cmd` text"}});
  const std::string name = cmd->get<std::string>();
  auto args = call.find("args");
  static const Json kNoArgs = Json::object();
  const Json& arguments = args == call.end() ? kNoArgs : *args;
  writer->begin();
  const bool claimed =
      dispatcher.dispatch(name, arguments, [writer, id](Outcome outcome) { writer->finish(id, outcome); });
  if (!claimed) writer->finish(id, fail(Dispatcher::not_found(name)));
  // The dispatcher has its own copy by now; ours may hold a secret.
  if (args != call.end()) wipe_text_members(*args);
}

}  // namespace

void serve_lines(const Dispatcher& dispatcher, std::istream& in, std::ostream& out) {
  // A tied output is flushed by every read, outside the writer's lock, while
  // workers write answers into it.
  in.tie(nullptr);
  auto writer = std::make_shared<Writer>(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    serve_line(dispatcher, line, writer);
    explicit_bzero(line.data(), line.size());
  }
  writer->wait_all();
}

}  // namespace merova
