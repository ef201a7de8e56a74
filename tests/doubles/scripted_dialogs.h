// A `Dialogs` that answers from a script instead of showing boxes, and
// remembers what it was asked. Thread-safe.
#pragma once

#include "platform/dialogs.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace merova::test {

class ScriptedDialogs final : public Dialogs {
 public:
  // Answers in order; once they run out, every box is closed unanswered.
  explicit ScriptedDialogs(std::vector<bool> answers = {}) : answers_(std::move(answers)) {}

  bool show(const DialogRequest& request) override {
    std::lock_guard lock(mu_);
    const std::size_t index = shown_.size();
    shown_.push_back(request);
    cv_.notify_all();
    return index < answers_.size() && answers_[index];
  }

  std::vector<DialogRequest> shown() const {
    std::lock_guard lock(mu_);
    return shown_;
  }

  // Waits (bounded) until `n` boxes have been shown.
  bool wait_for(std::size_t n) const {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return shown_.size() >= n; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<bool> answers_;
  std::vector<DialogRequest> shown_;
};

}  // namespace merova::test
