// Binding of the printer commands to the dispatcher.
#pragma once

#include "lib/dispatcher.h"
#include "platform/spooler.h"

namespace merova {

// Binds `printer_list` and `printer_print_raw`. `spooler` must outlive
// `dispatcher`. Fails naming any command the table refused.
Status register_print_commands(Dispatcher& dispatcher, Spooler& spooler);

}  // namespace merova
