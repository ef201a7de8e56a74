#include "update/update_check.h"
#include "update/updater.h"
#include "update_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace merova {
namespace {

using test::FeedWorld;
using test::Key;
using test::RecordingEnvironment;
using test::settings_for;
namespace fs = std::filesystem;

// Writes its arguments, one a line, to $MEROVA_TEST_RECORD.
const std::string kStub =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$MEROVA_TEST_RECORD.part\" && mv \"$MEROVA_TEST_RECORD.part\" "
    "\"$MEROVA_TEST_RECORD\"\n";

std::vector<std::string> lines_of(const fs::path& file) {
  std::istringstream in(test::read_text(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path fresh_record(const std::string& name) {
  const auto file = FeedWorld::get().dir() / ("record-" + name);
  fs::remove(file);
  setenv("MEROVA_TEST_RECORD", file.c_str(), 1);
  return file;
}

// Serves an installer and a feed offering it; returns the feed URL.
std::string offer(const std::string& name, const std::string& served_bytes, const std::string& signature,
                  bool critical = false, std::string installer_url = "") {
  auto& world = FeedWorld::get();
  if (installer_url.empty()) installer_url = world.serve("installers/" + name, served_bytes);
  Json feed = {{"version", "0.2.0"},
               {"platforms", {{"linux-x86_64", {{"url", installer_url}, {"signature", signature}}}}}};
  if (critical) feed["critical"] = true;
  return world.serve("feeds/" + name + ".json", feed.dump());
}

std::string offer_signed(const std::string& name, const std::string& bytes) {
  return offer(name, bytes, FeedWorld::get().sign(bytes));
}

Release release_from(const std::string& feed_url) {
  auto updater = Updater::set_up(settings_for(feed_url));
  EXPECT_TRUE(updater.ok());
  auto found = updater->check();
  EXPECT_TRUE(found.ok() && found->has_value());
  return **found;
}

size_t temp_entries() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(FeedWorld::get().dir() / "tmp")) ++n;
  return n;
}

TEST(UpdateInstall, StartsTheVerifiedInstallerWithTheProgramsArgumentsThenEnds) {
  const auto record = fresh_record("install");
  const std::string feed = offer_signed("merova-setup.sh", kStub);
  RecordingEnvironment rec(settings_for(feed));
  auto updater = Updater::set_up(rec.env.settings);
  ASSERT_TRUE(updater.ok());

  auto installed = updater->download_and_install(release_from(feed), rec.env.install);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(rec.ended_with, std::vector<int>{0});
  ASSERT_TRUE(test::wait_for_file(record));
  EXPECT_EQ(lines_of(record),
            (std::vector<std::string>{"--update", "--", "/opt/merova/merova-desktop", "--a", "b c"}));
  EXPECT_EQ(FeedWorld::get().last_accept("/installers/merova-setup.sh"), "application/octet-stream");
}

TEST(UpdateInstall, NothingIsWrittenOrStartedWhenAStepFails) {
  auto& world = FeedWorld::get();
  const std::string bytes = kStub;
  struct Case {
    const char* name;
    std::string feed;
    std::string error;
  };
  const std::string missing = world.serve(
      "feeds/missing.json",
      Json{{"version", "0.2.0"},
           {"platforms", {{"linux-x86_64", {{"url", world.url("installers/gone")}, {"signature", world.sign(bytes)}}}}}}
          .dump());
  const Case cases[] = {
      {"installer 404", missing, "Download request failed with status: 404"},
      {"tampered installer", offer("tampered", bytes + "rm -rf ~\n", world.sign(bytes)),
       "The signature verification failed"},
      {"signed by another key", offer("stranger", bytes, world.sign(bytes, Key::Other)),
       "The signature was created with a different key than the one provided"},
      {"plain http installer", offer("http", "", world.sign(bytes), false, "http://127.0.0.1:9/setup.sh"),
       "Protocol \"http\" not supported or disabled in libcurl"},
      {"not a program", offer_signed("garbage.exe", std::string("MZ\x90\x00\x03 not for this system", 26)), "invalid updater binary format"},
  };
  for (const auto& c : cases) {
    const auto record = fresh_record(c.name);
    const size_t entries_before = temp_entries();
    RecordingEnvironment rec(settings_for(c.feed));
    auto updater = Updater::set_up(rec.env.settings);
    ASSERT_TRUE(updater.ok());
    auto installed = updater->download_and_install(release_from(c.feed), rec.env.install);
    ASSERT_FALSE(installed.ok()) << c.name;
    EXPECT_EQ(installed.error(), c.error) << c.name;
    EXPECT_TRUE(rec.ended_with.empty()) << c.name;
    EXPECT_EQ(temp_entries(), entries_before) << c.name << ": a failed install leaves its files behind";
    EXPECT_FALSE(fs::exists(record)) << c.name;
  }
}

// The real thing, in a child process: a manual check, "Update now", the
// installer starts with this program's own command line, the process ends 0.
TEST(UpdateInstallDeathTest, AcceptedUpdateEndsTheProcessWithZero) {
  const auto record = fresh_record("exit");
  const auto expected = FeedWorld::get().dir() / "expected-args";
  const std::string feed = offer_signed("setup-exit.sh", kStub);
  EXPECT_EXIT(
      {
        RecordingEnvironment rec(settings_for(feed), {true});
        rec.env.install = InstallHooks{};  // the real command line and the real end
        auto self = running_command_line();
        std::string lines = std::string(kUpdateMarker) + "\n--\n" + self->program.string() + "\n";
        for (const auto& a : self->args) lines += a + "\n";
        test::write_text(expected, lines);
        (void)run_update_check(rec.env, std::nullopt);
        std::_Exit(3);  // not reached when the install ends the process
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_TRUE(test::wait_for_file(record));
  EXPECT_EQ(test::read_text(record), test::read_text(expected));
  EXPECT_EQ(lines_of(record).at(2), fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace merova
