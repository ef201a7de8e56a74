/*
 * Sets up two test print queues on the private CUPS scheduler, reads back what they received and
 * tears them down again. The constructor writes a pass-through filter script and a PPD that names
 * it into a folder for this process, records the highest job id the scheduler already knows, then
 * creates both queues with lpadmin and makes the counter queue the default. Failures are collected
 * in error_ instead of thrown. settled_jobs uses the recorded id to ignore older jobs and polls
 * until the new ones are done; the destructor deletes the queues and the folder.
 */
#include "cups_queues.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

namespace merova::testing {
namespace {

constexpr const char* kPassthru = R"(#!/bin/sh
# CUPS filter: job-id user title copies options [file]
if [ -n "$6" ]; then exec cat -- "$6"; else exec cat; fi
)";

// The cupsFilter line sends raw jobs through the pass-through script at cost 0, so the device file
// gets the job's bytes unchanged.
std::string ppd(const std::filesystem::path& filter) {
  return R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MEROVART.PPD"
*Manufacturer: "Merova"
*Product: "(Receipt test)"
*ModelName: "Merova receipt test"
*ShortNickName: "Merova receipt test"
*NickName: "Merova receipt test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter: "application/vnd.cups-raw 0 )PPD" +
         filter.string() + R"PPD("
*OpenUI *PageSize: PickOne
*DefaultPageSize: Roll
*PageSize Roll/Roll: ""
*CloseUI: *PageSize
*DefaultImageableArea: Roll
*ImageableArea Roll/Roll: "0 0 226 800"
*DefaultPaperDimension: Roll
*PaperDimension Roll/Roll: "226 800"
)PPD";
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// IPP job states are ordered, so stopped, canceled, aborted and completed all pass this test,
// while pending, held and processing do not.
bool settled(const cups_job_t& job) { return job.state >= IPP_JSTATE_STOPPED; }

}  // namespace

int run_command(const std::string& command, std::string& output) {
  // stderr is merged into the captured output, and the unique_ptr closes the pipe if reading
  // throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return -1;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe.get()) != nullptr) output += buf;
  // The pipe is released before the explicit pclose so the command's exit status can be returned
  // and the deleter does not close the pipe a second time.
  return ::pclose(pipe.release());
}

std::string CupsQueues::unavailable_reason() {
  // Both are needed: CUPS_SERVER points the library at the private scheduler, and MEROVA_CUPS_DIR
  // is where the queue folders are made.
  if (std::getenv("CUPS_SERVER") == nullptr || std::getenv("MEROVA_CUPS_DIR") == nullptr) {
    return "no private scheduler (CUPS_SERVER, MEROVA_CUPS_DIR); run under scripts/test-session.sh";
  }
  return {};
}

CupsQueues::CupsQueues() {
  base_ = std::filesystem::path(std::getenv("MEROVA_CUPS_DIR")) / "out" / ("print-" + std::to_string(::getpid()));
  // Clears anything left by an earlier run that had the same process id.
  std::filesystem::remove_all(base_);
  std::filesystem::create_directories(base_);
  using std::filesystem::perms;
  std::filesystem::permissions(
      base_, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
  const auto filter = base_ / "passthru";
  write_file(filter, kPassthru);
  std::filesystem::permissions(
      filter, perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
  write_file(base_ / "receipt.ppd", ppd(filter));

  cups_job_t* jobs = nullptr;
  // Jobs of every queue and every state count here, so any job made later has an id above
  // last_earlier_job_; when the scheduler lists nothing, the id stays 0.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < count; ++i) last_earlier_job_ = std::max(last_earlier_job_, jobs[i].id);
  cupsFreeJobs(count, jobs);

  std::string out;
  for (const char* queue : {kKitchen, kCounter}) {
    const std::string command = "lpadmin -p " + std::string(queue) + " -E -v file://" + (base_ / queue).string() +
                                " -P " + (base_ / "receipt.ppd").string();
    if (run_command(command, out) != 0) error_ += command + ": " + out;
  }
  // Run after both queues exist, because lpadmin -d can only name an existing queue.
  if (run_command("lpadmin -d " + std::string(kCounter), out) != 0) error_ += "lpadmin -d: " + out;
}

CupsQueues::~CupsQueues() {
  std::string ignored;
  // Exit statuses are ignored so that removal continues even if a queue was never created.
  for (const char* queue : {kKitchen, kCounter}) (void)run_command("lpadmin -x " + std::string(queue), ignored);
  std::error_code ec;
  std::filesystem::remove_all(base_, ec);
}

std::string CupsQueues::device_content(const char* queue) const {
  // A queue that never printed has no device file yet, which gives an empty string.
  std::ifstream in(base_ / queue, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<CupsQueues::Job> CupsQueues::settled_jobs(const char* queue) const {
  const auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  std::vector<Job> list;
  // Bounded at 600 tries of 50 ms, about 30 s; after that the last, possibly unsettled, list is
  // returned.
  for (int attempt = 0; attempt < 600; ++attempt) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    bool all_settled = true;
    list.clear();
    for (int i = 0; i < count; ++i) {
      // Skips history from earlier tests, as recorded by the constructor.
      if (jobs[i].id <= last_earlier_job_) continue;
      // With no new jobs all_settled stays true, so an empty list returns on the first try.
      all_settled = all_settled && settled(jobs[i]);
      list.push_back({jobs[i].id, text(jobs[i].dest), text(jobs[i].title), text(jobs[i].format), jobs[i].state});
    }
    cupsFreeJobs(count, jobs);
    if (all_settled) return list;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return list;
}

}  // namespace merova::testing
