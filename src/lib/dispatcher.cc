#include "lib/dispatcher.h"

#include "lib/call_text.h"

#include <exception>
#include <memory>
#include <optional>

namespace merova {
namespace {

Outcome run_handler(const CommandSpec& spec, const Handler& handler, Json& input, std::optional<Args>& args) {
  try {
    auto decoded = decode_args(spec, input);
    if (!decoded) return fail(decoded.error());
    args.emplace(std::move(*decoded));
    return handler(*args);
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail("command " + std::string(spec.name) + " failed");
  }
}

void answer(const Reply& reply, Outcome outcome) {
  try {
    reply(std::move(outcome));
  } catch (...) {
    // A broken channel must not take the host down.
  }
}

// `input` is the call's only copy of its arguments; its decoded members go to
// the command's Args. The answer goes out before they are freed (freeing a
// large record's values takes a while, and nobody need wait for it). Then
// the Args overwrite their texts, and the texts left in `input` are
// overwritten here, so no passphrase or token outlives the call.
void run_call(const CommandSpec& spec, const Handler& handler, Json& input, const Reply& reply) {
  std::optional<Args> args;
  answer(reply, run_handler(spec, handler, input, args));
  args.reset();
  wipe_text_members(input);
}

}  // namespace

bool Dispatcher::bind(std::string_view name, Handler handler) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr || !handler) return false;
  bound_.insert_or_assign(std::string(name), Entry{spec, std::move(handler)});
  return true;
}

bool Dispatcher::dispatch(std::string_view name, Json args, Reply reply) const {
  auto it = bound_.find(name);
  if (it == bound_.end()) {
    wipe_text_members(args);
    return false;
  }
  const Entry& entry = it->second;
  if (!entry.spec->async) {
    run_call(*entry.spec, entry.handler, args, reply);
    return true;
  }
  pool_.post([spec = entry.spec, handler = entry.handler, input = std::move(args), reply = std::move(reply)]() mutable {
    run_call(*spec, handler, input, reply);
  });
  return true;
}

Status bind_all(Dispatcher& dispatcher, std::initializer_list<Binding> bindings) {
  std::string refused;
  for (const Binding& b : bindings) {
    if (!dispatcher.bind(b.name, b.handler)) refused += (refused.empty() ? "" : ", ") + std::string(b.name);
  }
  if (!refused.empty()) return fail("cannot bind commands: " + refused);
  return ok_status();
}

std::string Dispatcher::not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace merova
