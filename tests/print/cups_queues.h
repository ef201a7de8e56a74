// Two file-backed raw queues on the private scheduler of the test session,
// made for one test and removed after it.
//
// A queue whose device is a plain file accepts raw jobs but writes nothing,
// so each queue gets a tiny PPD whose only filter copies the job's bytes
// through unchanged. The scheduler runs filters as an unprivileged user, so
// the queue folder must be world-readable.
#pragma once

#include <cups/cups.h>

#include <filesystem>
#include <string>
#include <vector>

namespace merova::testing {

class CupsQueues {
 public:
  // Names of the two queues; `kCounter` is the default. Their sorted order
  // (the scheduler's listing order) differs from the order they are made in.
  static constexpr const char* kCounter = "Merova-Counter";
  static constexpr const char* kKitchen = "merova-kitchen";

  // Empty when the scheduler is there; else why the test cannot run.
  static std::string unavailable_reason();

  // Creates both queues; check `error()` afterwards.
  CupsQueues();
  ~CupsQueues();
  CupsQueues(const CupsQueues&) = delete;
  CupsQueues& operator=(const CupsQueues&) = delete;

  const std::string& error() const { return error_; }

  // What the queue's device has received so far.
  std::string device_content(const char* queue) const;

  struct Job {
    int id;
    std::string dest;
    std::string title;
    std::string format;
    ipp_jstate_t state;
  };
  // The jobs made since these queues were set up, on `queue` (nullptr: on
  // any queue), once none of them is still pending or printing (bounded
  // wait). The scheduler keeps the history of earlier tests too.
  std::vector<Job> settled_jobs(const char* queue) const;

 private:
  std::filesystem::path base_;
  std::string error_;
  int last_earlier_job_ = 0;
};

// Runs a shell command; returns its exit status and appends its output.
int run_command(const std::string& command, std::string& output);

}  // namespace merova::testing
