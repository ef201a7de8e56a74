// A small pool of worker threads for the asynchronous commands and the
// menu's update checks. Threads start on first use and are joined when the
// pool is destroyed (after the queued tasks have run). Thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace merova {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads = 4) : size_(threads) {}
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`; it runs on one of the pool's threads. Exceptions escaping
  // the task are swallowed: callers own their error reporting.
  void post(std::function<void()> task);

 private:
  void run();
  std::size_t idle_hint() const { return idle_; }

  std::size_t size_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
  std::size_t idle_ = 0;
};

}  // namespace merova
