/*
 * Tests the download-and-install step of the updater against feeds and installers served by the
 * shared FeedWorld fixture. Each test builds a feed with offer, offer_signed or offer_deb, gets
 * the offered Release through release_from or run_update_check, and installs it inside a
 * RecordingEnvironment that records end requests, restarts, logs and dialogs in place of the real
 * ones. The installers are shell scripts that write their arguments to the file named by
 * MEROVA_TEST_RECORD, so fresh_record must run before each install. temp_entries is read before
 * and after a failed install to show that the downloaded files are removed.
 */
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

// Splits the file's text into lines. getline drops each newline, so "a\nb\n" gives {"a", "b"}, and
// an empty file gives an empty vector.
std::vector<std::string> lines_of(const fs::path& file) {
  std::istringstream in(test::read_text(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Removes any record left by an earlier run, so an existence check or wait_for_file sees only this
// install. The variable is overwritten (third argument 1) and is inherited by any installer
// process started afterwards.
fs::path fresh_record(const std::string& name) {
  const auto file = FeedWorld::get().dir() / ("record-" + name);
  fs::remove(file);
  setenv("MEROVA_TEST_RECORD", file.c_str(), 1);
  return file;
}

// Serves an installer and a feed offering it; returns the feed URL.
std::string offer(const std::string& name, const std::string& served_bytes, const std::string& signature,
                  bool critical = false, std::string installer_url = "") {
  // With no installer_url, the bytes are served and their URL is used. With an explicit URL,
  // served_bytes is ignored and the feed points wherever the caller says.
  auto& world = FeedWorld::get();
  if (installer_url.empty()) installer_url = world.serve("installers/" + name, served_bytes);
  // The feed always offers version 0.2.0 for linux-x86_64 only. "critical" is added only when
  // requested, so an ordinary feed carries no such key at all.
  Json feed = {{"version", "0.2.0"},
               {"platforms", {{"linux-x86_64", {{"url", installer_url}, {"signature", signature}}}}}};
  if (critical) feed["critical"] = true;
  return world.serve("feeds/" + name + ".json", feed.dump());
}

// The signature covers exactly the bytes that are served, so verification of this installer
// passes.
std::string offer_signed(const std::string& name, const std::string& bytes) {
  return offer(name, bytes, FeedWorld::get().sign(bytes));
}

// Uses its own Updater, separate from the test's, only to read the offered Release. gtest's ASSERT
// macros cannot be used in a function that returns a value, so failures here are EXPECTs.
Release release_from(const std::string& feed_url) {
  auto updater = Updater::set_up(settings_for(feed_url));
  EXPECT_TRUE(updater.ok());
  auto found = updater->check();
  EXPECT_TRUE(found.ok() && found->has_value());
  return **found;
}

// Counts the entries in the fixture's tmp directory. The tests compare the count before and after
// an install to show that downloads are cleaned up.
size_t temp_entries() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(FeedWorld::get().dir() / "tmp")) ++n;
  return n;
}

// An accepted install should start the stub with "--update", "--", the program path and the
// program's own arguments, then request an end with status 0.
TEST(UpdateInstall, StartsTheVerifiedInstallerWithTheProgramsArgumentsThenEnds) {
  const auto record = fresh_record("install");
  const std::string feed = offer_signed("merova-setup.sh", kStub);
  RecordingEnvironment rec(settings_for(feed));
  auto updater = Updater::set_up(rec.env.settings);
  ASSERT_TRUE(updater.ok());

  // The stub is signed by the release key, so the download, the verification and the start all
  // succeed.
  auto installed = updater->download_and_install(release_from(feed), rec.env.install);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(rec.ended_with, std::vector<int>{0});
  // The installer runs as its own process and may finish after download_and_install returns. The
  // stub renames its .part file into place, so the record appears only once it is complete.
  ASSERT_TRUE(test::wait_for_file(record));
  // "b c" arrives as one line, which shows that arguments are passed one by one and not split on
  // spaces.
  EXPECT_EQ(lines_of(record), (std::vector<std::string>{"--update", "--", "/opt/merova/merova-desktop", "--a", "b c"}));
  // The installer download must ask for raw bytes (Accept: application/octet-stream).
  EXPECT_EQ(FeedWorld::get().last_accept("/installers/merova-setup.sh"), "application/octet-stream");
}

// Each case fails at a different step: download, signature, key, protocol or executable format.
// Each one must report its exact error, request no end, leave the tmp count unchanged and never
// run the installer.
TEST(UpdateInstall, NothingIsWrittenOrStartedWhenAStepFails) {
  auto& world = FeedWorld::get();
  const std::string bytes = kStub;
  struct Case {
    const char* name;
    std::string feed;
    std::string error;
  };
  // Built by hand because offer would serve the installer. Here "installers/gone" is never served,
  // so the signature is valid but the download answers 404.
  const std::string missing = world.serve(
      "feeds/missing.json",
      Json{{"version", "0.2.0"},
           {"platforms", {{"linux-x86_64", {{"url", world.url("installers/gone")}, {"signature", world.sign(bytes)}}}}}}
          .dump());
  // "tampered" serves the stub plus an extra line but signs only the stub. "http" points at a
  // plain-http URL, which libcurl refuses before any transfer. "garbage.exe" is correctly signed,
  // so only the format check can reject it. Its explicit length of 26 (25 visible bytes plus the
  // literal's terminating zero) is needed because the embedded zero byte would otherwise end the
  // string after three bytes.
  const Case cases[] = {
      {"installer 404", missing, "Download request failed with status: 404"},
      {"tampered installer", offer("tampered", bytes + "rm -rf ~\n", world.sign(bytes)),
       "The signature verification failed"},
      {"signed by another key", offer("stranger", bytes, world.sign(bytes, Key::Other)),
       "The signature was created with a different key than the one provided"},
      {"plain http installer", offer("http", "", world.sign(bytes), false, "http://127.0.0.1:9/setup.sh"),
       "Protocol \"http\" not supported or disabled in libcurl"},
      {"not a program", offer_signed("garbage.exe", std::string("MZ\x90\x00\x03 not for this system", 26)),
       "invalid updater binary format"},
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
    // The record is absent, so the installer never ran.
    EXPECT_FALSE(fs::exists(record)) << c.name;
  }
}

// A stand-in for pkexec + apt-get: records its arguments and the package it
// was given, then ends as $MEROVA_TEST_EXIT says, with an error line when not 0.
const std::string kPackageInstaller =
    "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\n"
    "printf '%s\\n' \"$@\" > \"$MEROVA_TEST_RECORD.part\" && cp \"$last\" \"$MEROVA_TEST_RECORD.pkg\" && "
    "mv \"$MEROVA_TEST_RECORD.part\" \"$MEROVA_TEST_RECORD\"\n"
    "code=\"${MEROVA_TEST_EXIT:-0}\"\n"
    "[ \"$code\" = 0 ] || [ -z \"$MEROVA_TEST_ERROR\" ] || echo \"$MEROVA_TEST_ERROR\" >&2\n"
    "exit \"$code\"\n";

// A feed with the stub installer for other Linux copies and a package for
// copies installed from it.
std::string offer_deb(const std::string& name, const std::string& served, const std::string& signature) {
  // Serves a correctly signed stub for the plain linux-x86_64 entry and the caller's bytes and
  // signature for the -deb entry. Only the package path can then fail.
  auto& world = FeedWorld::get();
  const std::string sh = world.serve("installers/" + name + ".sh", kStub);
  // Each feed's package sits in its own directory named after the feed, so the file name stays
  // merova-desktop_0.2.0_amd64.deb, which the tests check.
  const std::string deb = world.serve("installers/" + name + "/merova-desktop_0.2.0_amd64.deb", served);
  Json feed = {{"version", "0.2.0"},
               {"platforms",
                {{"linux-x86_64", {{"url", sh}, {"signature", world.sign(kStub)}}},
                 {"linux-x86_64-deb", {{"url", deb}, {"signature", signature}}}}}};
  return world.serve("feeds/" + name + ".json", feed.dump());
}

// The script is written once per fixture directory. owner_all gives the owner execute permission
// so it can be started.
void use_stub_installer(RecordingEnvironment& rec) {
  const auto stub = FeedWorld::get().dir() / "package-installer.sh";
  if (!fs::exists(stub)) {
    test::write_text(stub, kPackageInstaller);
    fs::permissions(stub, fs::perms::owner_all);
  }
  // The stub takes its last argument as the package path, so the updater must append the path
  // after these three words.
  rec.env.install.package_installer = {stub.string(), "install", "--yes"};
}

// The package bytes only need to round-trip unchanged. The 300 \x7f bytes make sure the copy is
// checked byte for byte, beyond a short header.
TEST(UpdateInstallDeb, TheVerifiedPackageGoesToThePackageInstallerAndTheProgramRestarts) {
  const auto record = fresh_record("deb");
  const std::string package = std::string("!<arch>\ndebian-binary   ") + std::string(300, '\x7f') + "\n";
  const std::string feed = offer_deb("deb-ok", package, FeedWorld::get().sign(package));
  const size_t entries_before = temp_entries();
  // The {true} answer accepts the offer, as the kInstalling outcome confirms.
  RecordingEnvironment rec(settings_for(feed, "deb"), {true});
  use_stub_installer(rec);

  EXPECT_EQ(run_update_check(rec.env, std::nullopt), outcome::kInstalling);
  ASSERT_TRUE(fs::exists(record));
  const auto args = lines_of(record);
  // Exactly three arguments: the two configured words plus the package path, with nothing else
  // added.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "install");
  EXPECT_EQ(args[1], "--yes");
  EXPECT_EQ(fs::path(args[2]).filename(), "merova-desktop_0.2.0_amd64.deb");
  // The package is downloaded into its own subdirectory of tmp, which is why parent_path is taken
  // twice.
  EXPECT_EQ(fs::path(args[2]).parent_path().parent_path(), FeedWorld::get().dir() / "tmp");
  // The stub copied the package while it still existed, which proves that the verified bytes
  // reached the installer unchanged.
  EXPECT_EQ(test::read_text(record.string() + ".pkg"), package);
  // The installer has finished: the package is gone and this process goes on
  // to restart, not to end.
  EXPECT_EQ(temp_entries(), entries_before);
  // For a package, a successful install leads to one restart and no end request, unlike the script
  // installer.
  EXPECT_TRUE(rec.ended_with.empty());
  EXPECT_EQ(rec.restarts, 1);
  EXPECT_EQ(rec.logs(), std::vector<std::string>{"[update] installed 0.2.0; relaunching"});
}

// For each case, the outcome is still kInstalling, one log line and a second dialog carry the
// error, no restart happens and tmp is left as it was. The first two cases fail at verification,
// so they never reach the installer and leave no record.
TEST(UpdateInstallDeb, FailuresReachTheUserAndLeaveNothingBehind) {
  auto& world = FeedWorld::get();
  const std::string package = "!<arch>\nthe package\n";
  struct Case {
    const char* name;
    std::string served;
    std::string signature;
    const char* exit_code;
    const char* error_line;
    std::string error;
    bool reaches_installer;
  };
  // exit_code and error_line are passed to the stub through the environment. Status 126 becomes
  // the authorisation message. Status 100 with a stderr line reports that line. Status 3 with no
  // line reports the status.
  const Case cases[] = {
      {"tampered package", package + "x", world.sign(package), "0", "", "The signature verification failed", false},
      {"signed by another key", package, world.sign(package, Key::Other), "0", "",
       "The signature was created with a different key than the one provided", false},
      {"apt-get fails", package, world.sign(package), "100", "E: Sub-process /usr/bin/dpkg returned an error code (1)",
       "Failed to install package: E: Sub-process /usr/bin/dpkg returned an error code (1)", true},
      {"prompt dismissed", package, world.sign(package), "126", "",
       "Failed to install package: the administrator's authorisation was not given", true},
      {"silent failure", package, world.sign(package), "3", "",
       "Failed to install package: the installer ended with status 3", true},
  };
  // Each case gets a feed with a fresh name, so no case downloads a package served for an earlier
  // one.
  int n = 0;
  for (const auto& c : cases) {
    const auto record = fresh_record(std::string("deb-") + c.name);
    setenv("MEROVA_TEST_EXIT", c.exit_code, 1);
    setenv("MEROVA_TEST_ERROR", c.error_line, 1);
    const size_t entries_before = temp_entries();
    const std::string feed = offer_deb("deb-fail-" + std::to_string(++n), c.served, c.signature);
    // Two answers are given: one for the offer and one for the error dialog.
    RecordingEnvironment rec(settings_for(feed, "deb"), {true, true});
    use_stub_installer(rec);
    EXPECT_EQ(run_update_check(rec.env, std::nullopt), outcome::kInstalling) << c.name;
    EXPECT_EQ(rec.logs(), std::vector<std::string>{"[update] download/install failed: " + c.error}) << c.name;
    ASSERT_EQ(rec.dialogs.shown().size(), 2u) << c.name;
    EXPECT_EQ(rec.dialogs.shown()[1].message, "The update could not be installed: " + c.error) << c.name;
    EXPECT_EQ(fs::exists(record), c.reaches_installer) << c.name;
    EXPECT_EQ(temp_entries(), entries_before) << c.name << ": a failed install leaves its files behind";
    EXPECT_EQ(rec.restarts, 0) << c.name;
  }
  // Cleared so that stubs run by later tests exit 0 with no error line.
  unsetenv("MEROVA_TEST_EXIT");
  unsetenv("MEROVA_TEST_ERROR");
}

// When the configured first word cannot be started, the error names that path with the system's
// message.
TEST(UpdateInstallDeb, NoPackageInstallerOnTheSystemIsAFailure) {
  const std::string package = "!<arch>\n";
  const std::string feed = offer_deb("deb-no-pkexec", package, FeedWorld::get().sign(package));
  RecordingEnvironment rec(settings_for(feed, "deb"));
  rec.env.install.package_installer = {"/nonexistent/pkexec", "/usr/bin/apt-get", "install"};
  auto updater = Updater::set_up(rec.env.settings);
  ASSERT_TRUE(updater.ok());
  auto installed = updater->download_and_install(release_from(feed), rec.env.install);
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error(), "Failed to install package: /nonexistent/pkexec: No such file or directory");
}

// The real thing, in a child process: a manual check, "Update now", the
// installer starts with this program's own command line, the process ends 0.
TEST(UpdateInstallDeathTest, AcceptedUpdateEndsTheProcessWithZero) {
  // The child process writes the command line it expects to "expected-args", because only the
  // child knows its own arguments. The parent then compares that file with the record.
  const auto record = fresh_record("exit");
  const auto expected = FeedWorld::get().dir() / "expected-args";
  const std::string feed = offer_signed("setup-exit.sh", kStub);
  // Runs in a child process. InstallHooks{} puts back the real command line and the real end, so
  // an accepted install ends the child with status 0. If run_update_check ever returned, _Exit(3)
  // would fail the exit check.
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
  // The installer outlives the child, so the parent waits for its record.
  ASSERT_TRUE(test::wait_for_file(record));
  EXPECT_EQ(test::read_text(record), test::read_text(expected));
  // The program path given to the installer is the running executable, which the parent and the
  // child share.
  EXPECT_EQ(lines_of(record).at(2), fs::read_symlink("/proc/self/exe").string());
}

}  // namespace
}  // namespace merova
