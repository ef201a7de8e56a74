/*
 * Runs one background build thread at a time. thread_mu_ serialises start, stop and wait around
 * thread_. mu_ guards stopping_ and running_, which the worker shares with them, so stop can
 * interrupt the worker's connection mid-statement. start always ends any earlier build before
 * launching a new one.
 */
#include "store/index_builder.h"

#include "store/schema.h"

#include <utility>

namespace merova {

void IndexBuilder::start(std::filesystem::path path, SecretText key, const StoreSettings& settings) {
  std::lock_guard threads(thread_mu_);
  {
    std::lock_guard guard(mu_);
    // stopping_ halts run between statements, while the interrupt cancels the statement in
    // progress.
    stopping_ = true;
    if (running_ != nullptr) sqlite3_interrupt(running_);
  }
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard guard(mu_);
    // Reset only after the old thread has joined, so it cannot miss its stop request.
    stopping_ = false;
  }
  // Path and key move into the thread and settings are copied, so the thread does not rely on the
  // caller's arguments.
  thread_ = std::thread([this, path = std::move(path), key = std::move(key), settings] { run(path, key, settings); });
}

void IndexBuilder::stop() {
  std::lock_guard threads(thread_mu_);
  {
    std::lock_guard guard(mu_);
    stopping_ = true;
    if (running_ != nullptr) sqlite3_interrupt(running_);
  }
  if (thread_.joinable()) thread_.join();
}

void IndexBuilder::wait() {
  std::lock_guard threads(thread_mu_);
  if (thread_.joinable()) thread_.join();
}

void IndexBuilder::run(const std::filesystem::path& path, const SecretText& key, const StoreSettings& settings) {
  auto db = sql::Db::open(path);
  if (!db) return;
  {
    std::lock_guard guard(mu_);
    // Checked under the lock that publishes running_: a stop that came earlier makes this run
    // exit, and a later one finds running_ and interrupts it.
    if (stopping_) return;
    running_ = db->handle();
  }
  // Nobody waits for the outcome: a failed build is simply tried again at
  // the next unlock.
  if (apply_key(*db, key) && prepare_connection(*db, settings)) {
    for (const char* statement : kLiveIndexStatements) {
      {
        std::lock_guard guard(mu_);
        if (stopping_) break;
      }
      if (!db->exec(statement)) break;
    }
  }
  // The guard is declared after db, so running_ is cleared before db is destroyed and an interrupt
  // never reaches a closed handle.
  std::lock_guard guard(mu_);
  running_ = nullptr;
}

}  // namespace merova
