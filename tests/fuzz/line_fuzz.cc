// libFuzzer target: one input is one line for the line front end. It goes
// through the raw-text checks, the JSON reader and argument decoding of the
// real dispatcher, whose commands echo what they decoded. Every line must be
// answered exactly once with one whole JSON line.
#include "app/line_bridge.h"
#include "lib/dispatcher.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using namespace merova;

Json decoded(const CommandSpec& spec, const Args& a) {
  Json out = Json::object();
  for (const auto& arg : spec.args) {
    switch (arg.kind) {
      case ArgKind::Integer:
        out[arg.name] = a.integer(arg.name);
        break;
      case ArgKind::Text:
        out[arg.name] = a.text(arg.name);
        break;
      case ArgKind::OptText:
        out[arg.name] = a.opt_text(arg.name).value_or("<none>");
        break;
      case ArgKind::OptInteger:
        out[arg.name] = a.opt_integer(arg.name).value_or(-1);
        break;
      case ArgKind::OptTextList:
        out[arg.name] = a.opt_text_list(arg.name).value_or(std::vector<std::string>{});
        break;
      case ArgKind::Bytes:
        out[arg.name] = a.bytes(arg.name);
        break;
      default:
        out[arg.name] = a.json(arg.name);
        break;
    }
  }
  return out;
}

struct World {
  WorkerPool pool;
  Dispatcher dispatcher{pool};
  World() {
    for (const auto& spec : command_table()) {
      if (!dispatcher.bind(spec.name, [&spec](const Args& a) -> Outcome { return decoded(spec, a); })) std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  std::string line(reinterpret_cast<const char*>(data), size);
  // One call per input: a newline would make it several.
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  std::istringstream in(line + "\n");
  std::ostringstream out;
  serve_lines(world.dispatcher, in, out);
  const std::string answer = out.str();
  const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
  const std::size_t lines = static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '\n'));
  if (lines != (blank ? 0u : 1u)) std::abort();
  if (!blank && !Json::accept(answer)) std::abort();
  return 0;
}
