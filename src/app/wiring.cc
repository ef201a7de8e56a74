/*
 * Binds every command group to one dispatcher from a HostContext, picking the window or windowless
 * preview command by whether a shell is set.
 */
#include "app/wiring.h"

#include "app/window_commands.h"
#include "files/file_commands.h"
#include "net/net_commands.h"
#include "print/print_commands.h"
#include "store/store_commands.h"
#include "update/update_commands.h"

#include <vector>

namespace merova {

Status register_commands(Dispatcher& dispatcher, HostContext& context) {
  // Every group is registered before any status is checked, so later groups are bound even when an
  // earlier one failed.
  std::vector<Status> bound{
      register_store_commands(dispatcher, context.store, *context.vault),
      register_print_commands(dispatcher, *context.spooler),
      register_file_commands(dispatcher, *context.opener),
      register_net_commands(dispatcher, context.probe_endpoints),
  };
  bound.push_back(context.shell != nullptr ? register_window_commands(dispatcher, *context.shell)
                                           : register_windowless_commands(dispatcher));
  if (context.updater) bound.push_back(register_update_commands(dispatcher, *context.updater));
  // Returns the first failure in registration order.
  for (const Status& st : bound) {
    if (!st) return st;
  }
  return ok_status();
}

}  // namespace merova
