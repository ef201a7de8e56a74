#include "app/wiring.h"

#include "files/file_commands.h"
#include "net/net_commands.h"
#include "print/printer_bridge.h"

namespace merova {

void register_commands(Dispatcher& dispatcher, HostContext& context) {
  register_print_commands(dispatcher, *context.spooler);
  register_file_commands(dispatcher, *context.opener);
  register_net_commands(dispatcher, public_probe_endpoints());
}

}  // namespace merova
