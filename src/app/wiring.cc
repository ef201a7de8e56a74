#include "app/wiring.h"

#include "store/commands.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  register_store_commands(dispatcher, context.store, *context.vault);
}

}  // namespace merova
