// The process seam: how the running copy was installed, its path after an
// upgrade replaced it, and running a program to its end.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace merova {
namespace {

namespace fs = std::filesystem;

// Creates a unique temporary directory and removes it with everything inside when the object goes
// out of scope.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "merova-process-XXXXXX").string();
    // `mkdtemp` writes the random part into the buffer itself, which is why a writable copy of the
    // pattern is passed.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The `error_code` overload makes a failed removal silent instead of throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before the next line reads it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

// `installer_kind_of` is given the info directory holding the list file. It answers "deb" only
// when a whole line equals the executable path; a longer name starting with that path does not
// count.
TEST(InstallerKind, DebOnlyWhenDpkgListsTheRunningExecutable) {
  struct Case {
    const char* name;
    const char* list;  // nullptr: no list file
    const char* exe;
    const char* kind;
  };
  const Case cases[] = {
      {"listed", "/.\n/usr\n/usr/bin\n/usr/bin/merova-desktop\n/usr/share/doc\n", "/usr/bin/merova-desktop", "deb"},
      {"a copy elsewhere", "/usr/bin/merova-desktop\n", "/home/u/merova/build/merova-desktop", "unknown"},
      {"only a longer name", "/usr/bin/merova-desktop-old\n", "/usr/bin/merova-desktop", "unknown"},
      {"not installed", nullptr, "/usr/bin/merova-desktop", "unknown"},
  };
  for (const auto& c : cases) {
    TempDir info;
    if (c.list != nullptr) write(info.path() / "merova-desktop.list", c.list);
    EXPECT_EQ(installer_kind_of(c.exe, info.path()), c.kind) << c.name;
  }
}

// A build run from a source checkout is not registered with the package manager, so "unknown" is
// expected.
TEST(InstallerKind, ACheckoutBuildIsNotThePackage) { EXPECT_EQ(installer_kind(), "unknown"); }

TEST(LiveExecutablePath, TheReplacedFileIsFoundAtItsOldPath) {
  TempDir dir;
  const fs::path program = dir.path() / "merova-desktop";
  write(program, "new version");
  // A " (deleted)" suffix is dropped when a file exists at the remaining path. A path without the
  // suffix comes back unchanged.
  EXPECT_EQ(live_executable_path(program.string() + " (deleted)"), program);
  EXPECT_EQ(live_executable_path(program), program);
  // Removed, not replaced: nothing to start there, the mark stays.
  const fs::path gone = dir.path() / "gone (deleted)";
  // Without a file at the stripped path, the suffix is kept.
  EXPECT_EQ(live_executable_path(gone), gone);
}

// `last_error` is the last non-empty line written to stderr; the trailing empty echo is skipped
// and stdout is ignored. A program killed by signal 15 (SIGTERM) reports 128 + 15 = 143.
TEST(RunAndWait, ReportsTheExitStatusAndTheLastErrorLine) {
  struct Case {
    const char* script;
    int status;
    const char* last_error;
  };
  const Case cases[] = {
      {"exit 0", 0, ""},
      {"echo 'W: a warning' >&2; echo 'E: Sub-process /usr/bin/dpkg returned an error code (1)' >&2; echo >&2; exit "
       "100",
       100, "E: Sub-process /usr/bin/dpkg returned an error code (1)"},
      {"echo to-stdout; exit 126", 126, ""},
      {"kill -TERM $$", 128 + 15, ""},
  };
  for (const auto& c : cases) {
    auto ran = run_and_wait("/bin/sh", {"-c", c.script});
    ASSERT_TRUE(ran.ok()) << c.script << ": " << ran.error();
    EXPECT_EQ(ran->status, c.status) << c.script;
    EXPECT_EQ(ran->last_error, c.last_error) << c.script;
  }
}

TEST(RunAndWait, AProgramThatIsNotThereIsAnError) {
  auto ran = run_and_wait("/nonexistent/pkexec", {"/usr/bin/apt-get"});
  ASSERT_FALSE(ran.ok());
  // A program that cannot be started yields the system's error text rather than an exit status.
  EXPECT_EQ(ran.error(), "No such file or directory");
}

TEST(RunAndWait, ThePathIsNotLookedUpInPath) {
  // A bare name is not looked up in PATH, so "sh" alone fails to start.
  auto ran = run_and_wait("sh", {"-c", "exit 0"});
  EXPECT_FALSE(ran.ok());
}

}  // namespace
}  // namespace merova
