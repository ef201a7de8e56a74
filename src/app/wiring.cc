#include "app/wiring.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  (void)dispatcher;
  (void)context;
}

}  // namespace merova
