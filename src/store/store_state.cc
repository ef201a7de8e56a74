#include "store/store_state.h"

#include <utility>

namespace merova {

Status StoreState::swap_in(sql::Db db) {
  std::lock_guard guard(mu_);
  if (poisoned_) return fail(kPoisonedText);
  db_.reset();  // the old connection closes before the new one takes its place
  db_.emplace(std::move(db));
  return ok_status();
}

void StoreState::lock() {
  index_builder_.stop();
  std::lock_guard guard(mu_);
  if (!poisoned_) db_.reset();
}

bool StoreState::is_unlocked() {
  std::lock_guard guard(mu_);
  return !poisoned_ && db_.has_value();
}

}  // namespace merova
