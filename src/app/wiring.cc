#include "app/wiring.h"

#include "app/preview_window.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  if (context.shell != nullptr) register_window_commands(dispatcher, *context.shell);
}

}  // namespace merova
