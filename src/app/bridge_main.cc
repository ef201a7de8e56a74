// merova-bridge: the host's command set without a window, over stdin/stdout.
//
// A tool for tests: `--probe=HOST:PORT` (repeatable) sets what `net_status`
// probes, by default a closed port on loopback, so no run of it reaches the
// internet unless asked to.
#include "app/line_bridge.h"
#include "app/wiring.h"
#include "files/file_commands.h"
#include "lib/config.h"
#include "platform/dialogs_headless.h"
#include "platform/process.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> probes;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--probe=")) {
      std::cerr << "merova-bridge: unknown option " << arg << '\n';
      return 2;
    }
    probes.emplace_back(arg.substr(8));
  }
  if (probes.empty()) probes = {"127.0.0.1:9"};
  merova::materialise_config_or_exit();
  merova::use_binary_standard_streams();
  std::ios::sync_with_stdio(false);
  merova::WorkerPool pool;
  merova::Dispatcher dispatcher(pool);
  // Nobody can answer a dialog here: every prompt counts as declined.
  merova::HeadlessDialogs dialogs;
  merova::HostContext context;
  context.probe_endpoints = std::move(probes);
  context.updater =
      std::make_unique<merova::UpdateEnvironment>(merova::make_update_environment(merova::host_config(), dialogs));
  if (auto bound = merova::register_commands(dispatcher, context); !bound) {
    std::cerr << "merova-bridge: " << bound.error() << '\n';
    return 1;
  }
  merova::serve_lines(dispatcher, std::cin, std::cout);
  merova::remove_preview_file();
  return 0;
}
