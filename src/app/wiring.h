// Wiring of the command set: what the commands need from the outside world,
// built once by each front end (the desktop host, the headless bridge), and
// the one function that binds every implemented command.
#pragma once

#include "lib/dispatcher.h"
#include "net/net_commands.h"
#include "platform/opener.h"
#include "platform/spooler.h"
#include "platform/vault.h"
#include "store/store_state.h"
#include "update/update_check.h"

#include <memory>
#include <string>
#include <vector>

namespace merova {

class Shell;

struct HostContext {
  Shell* shell = nullptr;  // the window shell; none in the headless bridge
  StoreState store;
  std::unique_ptr<Vault> vault = make_system_vault();
  std::unique_ptr<Spooler> spooler = make_system_spooler();
  std::unique_ptr<Opener> opener = make_system_opener();
  // The update checks' outside world; without it the two update commands
  // stay unbound.
  std::unique_ptr<UpdateEnvironment> updater;
  // What `net_status` probes, in order.
  std::vector<std::string> probe_endpoints = public_probe_endpoints();
};

// Binds every command of the table; without a shell, `open_preview_window`
// answers that it needs the desktop window (after its argument checks). to `dispatcher`. The context
// must outlive the dispatcher. Fails naming any command the table refused
// (a programming error: the front ends stop).
Status register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace merova
