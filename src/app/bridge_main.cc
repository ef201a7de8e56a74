// merova-bridge: the host's command set without a window, over stdin/stdout.
#include "app/line_bridge.h"
#include "app/wiring.h"
#include "lib/config.h"

#include <iostream>

int main() {
  merova::materialise_config_or_exit();
  std::ios::sync_with_stdio(false);
  merova::WorkerPool pool;
  merova::Dispatcher dispatcher(pool);
  merova::HostContext context;
  merova::register_commands(dispatcher, context);
  merova::serve_lines(dispatcher, std::cin, std::cout);
  return 0;
}
