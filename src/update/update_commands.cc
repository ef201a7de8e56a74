/*
 * Exposes the update check as two dispatcher commands, which call run_update_check and answer its
 * outcome as Json, and as a menu starter that posts the same check to a worker pool.
 */
#include "update/update_commands.h"

namespace merova {

Status register_update_commands(Dispatcher& dispatcher, const UpdateEnvironment& env) {
  return bind_all(
      dispatcher,
      {
          {"maybe_check_update",
           [&env](const Args& args) -> Outcome { return Json(run_update_check(env, args.text("today"))); }},
          {"check_update_now", [&env](const Args&) -> Outcome { return Json(run_update_check(env, std::nullopt)); }},
      });
}

std::function<void()> manual_check_starter(WorkerPool& pool, const UpdateEnvironment& env) {
  return [&pool, &env] { pool.post([&env] { (void)run_update_check(env, std::nullopt); }); };
}

}  // namespace merova
