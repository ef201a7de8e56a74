// The process-wide store state: the one open tenant database, or none (the
// store is locked), behind one mutex.
//
// Data commands borrow the connection through `with_open_store` and never
// keep it. A failure that escapes a holder of the mutex (an exception) poisons
// the state for the rest of the process: later calls fail with
// `kPoisonedText`, `is_unlocked` answers false and `lock` does nothing.
// Thread-safe.
#pragma once

#include "lib/result.h"
#include "store/connection.h"
#include "store/index_builder.h"
#include "store/sqlite.h"

#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>

namespace merova {

inline constexpr const char* kPoisonedText = "poisoned lock: another task failed inside";
inline constexpr const char* kLockedText = "Local store is locked.";

class StoreState {
 public:
  explicit StoreState(StoreSettings settings = {}) : settings_(settings) {}
  StoreState(const StoreState&) = delete;
  StoreState& operator=(const StoreState&) = delete;

  // Runs `work(sql::Db&)` with the open connection while holding the mutex
  // and passes its Result through. Fails with `kPoisonedText` or
  // `kLockedText` without running it.
  template <class Work>
  auto with_open_store(Work&& work) -> std::invoke_result_t<Work, sql::Db&> {
    std::lock_guard guard(mu_);
    if (poisoned_) return fail(kPoisonedText);
    if (!db_) return fail(kLockedText);
    try {
      return work(*db_);
    } catch (const std::exception& e) {
      poisoned_ = true;
      return fail(e.what());
    } catch (...) {
      poisoned_ = true;
      return fail("store command failed");
    }
  }

  // Makes `db` the open connection, closing the previous one. Fails with
  // `kPoisonedText` (and closes `db`) when poisoned.
  Status swap_in(sql::Db db);

  // Closes the open connection, if any, unless poisoned, and stops a
  // background index build.
  void lock();

  // False when poisoned, else whether a connection is open.
  bool is_unlocked();

  // How each connection is set up; fixed for the state's lifetime.
  const StoreSettings& settings() const { return settings_; }

  // Builds missing live-row indexes of large files in the background.
  IndexBuilder& index_builder() { return index_builder_; }

 private:
  const StoreSettings settings_;
  std::mutex mu_;
  std::optional<sql::Db> db_;
  bool poisoned_ = false;
  IndexBuilder index_builder_;  // destroyed (stopped) before the connection closes
};

}  // namespace merova
