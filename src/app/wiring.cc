#include "app/wiring.h"

#include "app/preview_window.h"
#include "files/file_commands.h"
#include "net/net_commands.h"
#include "print/printer_bridge.h"
#include "store/commands.h"
#include "update/update_commands.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  register_store_commands(dispatcher, context.store, *context.vault);
  register_print_commands(dispatcher, *context.spooler);
  register_file_commands(dispatcher, *context.opener);
  register_net_commands(dispatcher, public_probe_endpoints());
  if (context.shell != nullptr) register_window_commands(dispatcher, *context.shell);
  if (context.updater) register_update_commands(dispatcher, *context.updater);
}

}  // namespace merova
