// merova-bridge: the host's command set without a window, over stdin/stdout.
#include "app/line_bridge.h"
#include "app/wiring.h"
#include "lib/config.h"
#include "platform/dialogs_headless.h"

#include <iostream>

int main() {
  merova::materialise_config_or_exit();
  std::ios::sync_with_stdio(false);
  merova::WorkerPool pool;
  merova::Dispatcher dispatcher(pool);
  // Nobody can answer a dialog here: every prompt counts as declined.
  merova::HeadlessDialogs dialogs;
  merova::HostContext context;
  context.updater = std::make_unique<merova::UpdateEnvironment>(
      merova::make_update_environment(merova::host_config(), dialogs));
  if (auto bound = merova::register_commands(dispatcher, context); !bound) {
    std::cerr << "merova-bridge: " << bound.error() << '\n';
    return 1;
  }
  merova::serve_lines(dispatcher, std::cin, std::cout);
  return 0;
}
