// Binding of the store, outbox and token commands to the dispatcher.
#pragma once

#include "lib/dispatcher.h"
#include "platform/vault.h"
#include "store/store_state.h"

namespace merova {

// Binds the 21 commands store_*, sale_* and token_*. `state` and `vault`
// must outlive the dispatcher.
void register_store_commands(Dispatcher& dispatcher, StoreState& state, Vault& vault);

}  // namespace merova
