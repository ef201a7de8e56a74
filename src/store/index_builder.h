// Builds the live-row list indexes that a large file still lacks, on a
// connection and a thread of its own, so that an unlock does not wait for
// them. Queries are correct without the indexes, only slower, and they
// pick them up as soon as each one is committed.
//
// Each index is built in its own transaction; while one is being built,
// writers on the store connection wait for it (busy timeout) and readers go
// on. A build that fails or is stopped leaves the file as it was, and the
// next unlock starts it again. Thread-safe.
#pragma once

#include "platform/secret_text.h"
#include "store/connection.h"

#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace merova {

class IndexBuilder {
 public:
  IndexBuilder() = default;
  IndexBuilder(const IndexBuilder&) = delete;
  IndexBuilder& operator=(const IndexBuilder&) = delete;
  ~IndexBuilder() { stop(); }

  // Stops a build in progress, then starts building on the file at `path`,
  // opened with `key`.
  void start(std::filesystem::path path, SecretText key, const StoreSettings& settings);

  // Interrupts a build in progress and waits for its thread to end.
  void stop();

  // Waits until a build in progress has ended.
  void wait();

 private:
  void run(const std::filesystem::path& path, const SecretText& key, const StoreSettings& settings);

  std::mutex mu_;               // guards `running_` and `stopping_`
  sqlite3* running_ = nullptr;  // the builder's connection while it is open
  bool stopping_ = false;
  std::mutex thread_mu_;  // guards `thread_`
  std::thread thread_;
};

}  // namespace merova
