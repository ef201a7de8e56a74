#include "app/wiring.h"

#include "update/update_commands.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  if (context.updater) register_update_commands(dispatcher, *context.updater);
}

}  // namespace merova
