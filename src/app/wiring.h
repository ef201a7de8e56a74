// Wiring of the command set: what the commands need from the outside world,
// built once by each front end (the desktop host, the headless bridge), and
// the one function that binds every implemented command.
#pragma once

#include "lib/dispatcher.h"

namespace merova {

class Shell;

struct HostContext {
  // Platform layers are added here by the subsystems that need them.
  Shell* shell = nullptr;  // the window shell; none in the headless bridge
};

// Binds every implemented command of the table to `dispatcher`. The context
// must outlive the dispatcher.
void register_commands(Dispatcher& dispatcher, HostContext& context);

}  // namespace merova
