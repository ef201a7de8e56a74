// The updater's commands and the menu's manual check.
#pragma once

#include "lib/dispatcher.h"
#include "lib/worker_pool.h"
#include "update/update_check.h"

#include <functional>

namespace merova {

// Binds `maybe_check_update` (automatic check with `today`) and
// `check_update_now` (manual check); both answer the outcome text and never
// fail on their own. `env` must outlive the dispatcher. Fails naming any
// command the table refused.
Status register_update_commands(Dispatcher& dispatcher, const UpdateEnvironment& env);

// A starter for the menu: each call queues one more independent manual check
// on `pool` and returns at once; the outcome is dropped. `pool` and `env`
// must outlive the returned function and every check it starts.
std::function<void()> manual_check_starter(WorkerPool& pool, const UpdateEnvironment& env);

}  // namespace merova
