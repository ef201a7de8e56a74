// The command dispatcher: one entry point through which every page call
// reaches a command.
//
// Subsystems bind implementations to names of the fixed command table at
// start-up; `dispatch` then claims calls to bound names and answers each one
// exactly once through its reply, or declines names it does not serve.
// Synchronous commands run inside `dispatch` on the caller's thread; the
// asynchronous ones (decoding included) run on the worker pool and reply from
// there. No exception escapes `dispatch` or a reply.
//
// Thread safety: bind everything before the first dispatch; afterwards
// `dispatch` may be called from any thread.
#pragma once

#include "lib/args.h"
#include "lib/result.h"
#include "lib/worker_pool.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace merova {

using Handler = std::function<Outcome(const Args&)>;
using Reply = std::function<void(Outcome)>;

class Dispatcher {
 public:
  explicit Dispatcher(WorkerPool& pool) : pool_(pool) {}
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Binds `handler` to a command of the table. Returns false (and binds
  // nothing) for a name that is not in the table or an empty handler.
  [[nodiscard]] bool bind(std::string_view name, Handler handler);

  // Whether calls to `name` are claimed (the name is bound).
  bool serves(std::string_view name) const { return bound_.contains(name); }

  // Returns false when the call is declined (unknown or unbound name); the
  // caller then answers "Command {name} not found" itself. Otherwise `reply`
  // is called exactly once, possibly later and on a worker thread. A claimed
  // call's `args` (move them in: a record may be large) go to the command,
  // and their texts are overwritten when it is done, as secrets travel there.
  bool dispatch(std::string_view name, Json args, Reply reply) const;

  // The decline text for `name`.
  static std::string not_found(std::string_view name);

 private:
  struct Entry {
    const CommandSpec* spec;
    Handler handler;
  };
  WorkerPool& pool_;
  std::map<std::string, Entry, std::less<>> bound_;
};

// One binding of a command group.
struct Binding {
  std::string_view name;
  Handler handler;
};

// Binds each of `bindings`; fails naming every binding the table refused.
Status bind_all(Dispatcher& dispatcher, std::initializer_list<Binding> bindings);

}  // namespace merova
