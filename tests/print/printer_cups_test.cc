// The bridge on the real spooler: a private CUPS scheduler with two
// file-backed raw queues made by each test.
#include "cups_queues.h"
#include "print/print_commands.h"
#include "print/printer_bridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

namespace merova {
namespace {

using testing::CupsQueues;

class CupsPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = CupsQueues::unavailable_reason(); !why.empty()) {
      // Inside the test session a missing scheduler is a failure, not a skip.
      if (std::getenv("MEROVA_TEST_ROOT") != nullptr) FAIL() << why;
      GTEST_SKIP() << why;
    }
    queues_.emplace();
    ASSERT_EQ(queues_->error(), "");
    ASSERT_TRUE(register_print_commands(dispatcher_, *spooler_));
  }

  Outcome call(const std::string& name, const Json& args) {
    std::optional<Outcome> result;
    EXPECT_TRUE(dispatcher_.dispatch(name, args, [&](Outcome o) { result.emplace(std::move(o)); }));
    return result ? std::move(*result) : Outcome(fail("no reply"));
  }

  std::optional<CupsQueues> queues_;
  std::unique_ptr<Spooler> spooler_ = make_system_spooler();
  WorkerPool pool_;
  Dispatcher dispatcher_{pool_};
};

TEST_F(CupsPrinting, ListsQueuesInSchedulerOrderWithTheDefault) {
  Outcome out = call("printer_list", Json::object());
  ASSERT_TRUE(out.ok()) << out.error();
  const Json expected = Json::array(
      {{{"name", CupsQueues::kCounter}, {"isDefault", true}}, {{"name", CupsQueues::kKitchen}, {"isDefault", false}}});
  EXPECT_EQ(out->value().dump(), expected.dump());

  // A saved option preset ("instance") of a queue is not a second printer.
  std::string output;
  ASSERT_EQ(testing::run_command(std::string("lpoptions -p ") + CupsQueues::kKitchen + "/wide -o cpi=12", output), 0)
      << output;
  out = call("printer_list", Json::object());
  (void)testing::run_command(std::string("lpoptions -x ") + CupsQueues::kKitchen + "/wide", output);
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->value().dump(), expected.dump());
}

// The library answers "not found" for an empty scheduler; that is an empty
// list, not a failure.
TEST_F(CupsPrinting, NoQueuesIsAnEmptyList) {
  queues_.reset();
  Outcome out = call("printer_list", Json::object());
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->value(), Json::array());
}

TEST_F(CupsPrinting, RawPayloadArrivesByteForByteAsOneJob) {
  const std::string payload = std::string("\x1B@\x00\xFF\x1B!\x08", 7) + "Total ₹ 1,250.00 — धन्यवाद\n\x1DV\x00";
  const std::vector<std::uint8_t> bytes(payload.begin(), payload.end());
  Outcome out = call("printer_print_raw", {{"printer", CupsQueues::kKitchen}, {"data", bytes}});
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_TRUE(out->value().is_null());

  const auto jobs = queues_->settled_jobs(nullptr);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].dest, CupsQueues::kKitchen);
  EXPECT_EQ(jobs[0].title, "Merova Receipt");
  EXPECT_EQ(jobs[0].format, "application/vnd.cups-raw");
  EXPECT_EQ(jobs[0].state, IPP_JSTATE_COMPLETED);
  EXPECT_EQ(queues_->device_content(CupsQueues::kKitchen), payload);
  EXPECT_EQ(queues_->device_content(CupsQueues::kCounter), "");
}

TEST_F(CupsPrinting, RefusalsLeaveNoJob) {
  struct Case {
    const char* printer;
    std::vector<std::uint8_t> data;
    const char* error;
  };
  const Case cases[] = {
      {"No-Such-Printer", {0x1B, 0x40}, "Could not open printer \"No-Such-Printer\"."},
      {"", {0x1B, 0x40}, "Could not open printer \"\"."},
      {"No-Such-Printer", {}, "Nothing to print (empty payload)."},
      {CupsQueues::kCounter, {}, "Nothing to print (empty payload)."},
  };
  for (const Case& c : cases) {
    Outcome out = call("printer_print_raw", {{"printer", c.printer}, {"data", c.data}});
    ASSERT_FALSE(out.ok()) << c.printer;
    EXPECT_EQ(out.error(), c.error);
  }
  EXPECT_TRUE(queues_->settled_jobs(nullptr).empty());
}

// A job given up half-way is closed by dropping it; nothing of it may print
// or stay waiting in the queue.
TEST_F(CupsPrinting, AbandonedJobIsCancelled) {
  const std::vector<std::uint8_t> half{'h', 'a', 'l', 'f'};
  for (int steps = 1; steps <= 3; ++steps) {
    std::unique_ptr<SpoolJob> job = spooler_->open(CupsQueues::kCounter);
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(job->start_document(kReceiptJobTitle));
    if (steps >= 2) {
      ASSERT_TRUE(job->start_page());
    }
    if (steps >= 3) {
      ASSERT_EQ(job->write(half), half.size());
    }
  }
  const auto jobs = queues_->settled_jobs(nullptr);
  ASSERT_EQ(jobs.size(), 3u);
  for (const auto& job : jobs) EXPECT_EQ(job.state, IPP_JSTATE_CANCELED) << "job " << job.id;
  EXPECT_EQ(queues_->device_content(CupsQueues::kCounter), "");
}

// The library keeps its scheduler address per thread, so a fresh thread sees
// a changed environment.
TEST_F(CupsPrinting, UnreachableSchedulerFailsBothCommands) {
  const std::string saved = std::getenv("CUPS_SERVER");
  const std::string missing = std::string(std::getenv("MEROVA_CUPS_DIR")) + "/no-such.sock";
  ::setenv("CUPS_SERVER", missing.c_str(), 1);
  std::optional<Outcome> listed, printed;
  std::thread([&] {
    listed.emplace(call("printer_list", Json::object()));
    printed.emplace(
        call("printer_print_raw", {{"printer", CupsQueues::kCounter}, {"data", std::vector<std::uint8_t>{1, 2}}}));
  }).join();
  ::setenv("CUPS_SERVER", saved.c_str(), 1);

  ASSERT_FALSE(listed->ok());
  EXPECT_EQ(listed->error(), "Could not enumerate printers.");
  ASSERT_FALSE(printed->ok());
  EXPECT_EQ(printed->error(), "Could not open printer \"Merova-Counter\".");
}

}  // namespace
}  // namespace merova
