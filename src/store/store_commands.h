// Binding of the store, outbox and token commands to the dispatcher.
//
// Every command reads its arguments before it takes the store mutex, so a
// fault while reading them can never poison the store.
#pragma once

#include "lib/dispatcher.h"
#include "platform/vault.h"
#include "store/store_state.h"

namespace merova {

// Binds the 21 commands store_*, sale_* and token_*. `state` and `vault`
// must outlive the dispatcher. Fails naming any command the table refused.
Status register_store_commands(Dispatcher& dispatcher, StoreState& state, Vault& vault);

}  // namespace merova
