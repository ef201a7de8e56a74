#include "app/line_bridge.h"

#include "lib/call_text.h"
#include "lib/reply_text.h"
#include "lib/wipe.h"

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
    reply(id, outcome);
    std::lock_guard lock(mu_);
    --open_;
    cv_.notify_all();
  }

  // The only way to the output: whole answer lines, one writer at a time.
  void reply(const Json& id, const Outcome& outcome) {
    const std::string text = reply_text({{"id", id}}, {.ok = "ok", .err = "err"}, outcome);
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
  CallRead read = read_call(line);
  if (!read.checked) return writer->reply(read.id, fail(read.checked.error()));
  Json& call = read.call;
  if (!call.is_object()) return writer->reply(nullptr, fail("line is not a JSON object"));
  if (call.contains("id") && call["id"].is_structured()) {
    return writer->reply(nullptr, fail("call id is not a number or a text"));
  }
  const Json& id = read.id;
  auto cmd = call.find("cmd");
  if (cmd == call.end() || !cmd->is_string()) return writer->reply(id, fail("call has no `cmd` text"));
  const std::string name = cmd->get<std::string>();
  auto args = call.find("args");
  // The dispatcher takes the arguments over and overwrites their texts (a
  // passphrase, a token) when the call is done.
  Json arguments = args == call.end() ? Json::object() : std::move(*args);
  writer->begin();
  const bool claimed =
      dispatcher.dispatch(name, std::move(arguments), [writer, id](Outcome outcome) { writer->finish(id, outcome); });
  if (!claimed) writer->finish(id, fail(Dispatcher::not_found(name)));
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
    wipe_bytes(line.data(), line.size());
  }
  writer->wait_all();
}

}  // namespace merova
