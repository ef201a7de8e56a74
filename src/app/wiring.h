// Wiring of the command set: what the commands need from the outside world,
// built once by each front end (the desktop host, the headless bridge), and
// the one function that binds every implemented command.
#pragma once

#include "lib/dispatcher.h"
#include "platform/opener.h"
#include "platform/spooler.h"

#include <memory>

namespace merova {

struct HostContext {
  // Platform layers are added here by the subsystems that need them.
  int unused = 0;
  std::unique_ptr<Spooler> spooler = make_system_spooler();
  std::unique_ptr<Opener> opener = make_system_opener();
};

// Binds every implemented command of the table to `dispatcher`. The context
// must outlive the dispatcher.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace merova
