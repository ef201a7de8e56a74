// PDF preview and downloads on the real file system, in a private home.
#include "files/file_commands.h"
#include "lib/utf8.h"
#include "platform/folders.h"

#include "doubles/recording_opener.h"
#include "test_home.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace merova {
namespace {

namespace fs = std::filesystem;
using testing::test_home;

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file in binary mode, so the bytes compare exactly with what was written, with no
// newline translation.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Copies the characters one per byte, with no terminator, for the "data" argument of a call.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Sorted so that comparing listings does not depend on the order the directory yields entries.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files a write leaves behind under a passing name.
int scratch_files_in(const fs::path& dir) {
  int n = 0;
  // A name counts only if it begins with ".merova-"; "ledger.csv" does not.
  for (const auto& name : names_in(dir)) n += name.starts_with(".merova-");
  return n;
}

// Registers the file commands with a RecordingOpener, so previews are logged instead of launched.
// pool_ is declared before dispatcher_ because dispatcher_ is built from it and must be destroyed
// first.
class FileCommands : public ::testing::Test {
 protected:
  FileCommands() { EXPECT_TRUE(register_file_commands(dispatcher_, opener_)); }

  // The answer is read as soon as dispatch returns. A reply not delivered by then counts as the
  // failure "no reply", and a refused dispatch also fails the EXPECT.
  Outcome call(const std::string& name, const Json& args) {
    std::optional<Outcome> result;
    EXPECT_TRUE(dispatcher_.dispatch(name, args, [&](Outcome o) { result.emplace(std::move(o)); }));
    return result ? std::move(*result) : Outcome(fail("no reply"));
  }

  RecordingOpener opener_;
  WorkerPool pool_;
  Dispatcher dispatcher_{pool_};
};

// Forward and back slashes are removed and nothing else changes, so "../x/y.csv" is stored as
// "..xy.csv" inside Downloads. A name that is empty or holds only spaces (non-ASCII ones included)
// and slashes becomes "export". The first save also creates Downloads' missing parent folders.
TEST_F(FileCommands, SaveDownloadCleansOnlySlashes) {
  struct Case {
    std::string name;
    std::string stored_as;
  };
  const Case cases[] = {
      {"../x/y.csv", "..xy.csv"},
      {"..\\x\\y.csv", "..xy.csv"},
      {"   ", "export"},
      {"//", "export"},
      {"", "export"},
      {"\t\u3000\u00A0/\u2028", "export"},
      {" Sales report .csv ", " Sales report .csv "},
      {"GSTR-1 ₹ März:*?.xlsx", "GSTR-1 ₹ März:*?.xlsx"},
      {"no-extension", "no-extension"},
  };
  for (const Case& c : cases) {
    // The content includes the name, so a case that reuses an earlier file ("export") must replace
    // what the last one stored.
    const std::string content = "rows for " + c.name;
    Outcome out = call("save_download", {{"name", c.name}, {"data", bytes(content)}});
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.error();
    const fs::path expected = test_home().downloads / c.stored_as;
    // The answer is the full stored path as text.
    EXPECT_EQ(out->value().get<std::string>(), expected.string());
    EXPECT_EQ(read(expected), content) << c.name;
  }
  EXPECT_EQ(scratch_files_in(test_home().downloads), 0);
}

TEST_F(FileCommands, SaveDownloadReplacesAnExistingFile) {
  // The first version is longer, so a rewrite that did not truncate would leave its tail after
  // "v2\n".
  ASSERT_TRUE(call("save_download", {{"name", "ledger.csv"}, {"data", bytes("a much longer first version\n")}}).ok());
  Outcome out = call("save_download", {{"name", "ledger.csv"}, {"data", bytes("v2\n")}});
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(read(test_home().downloads / "ledger.csv"), "v2\n");
}

// Each error must be the system's own text: a regular file given as the folder, a directory under
// the target name, or a name holding a NUL byte. Afterwards the folder must hold exactly its two
// starting entries, with "keep" intact, so a failed save leaves no partial or scratch file behind.
TEST(SaveDownload, FailuresAnswerTheSystemsTextAndKeepWhatWasThere) {
  const fs::path dir = test_home().root / "failures";
  fs::create_directories(dir / "taken.csv");
  std::ofstream(dir / "a-file") << "keep";
  struct Case {
    fs::path folder;
    std::string name;
    std::string error;
  };
  const Case cases[] = {
      {dir / "a-file", "x.csv", "Not a directory"},  // the folder cannot be made
      {dir, "taken.csv", "Is a directory"},
      {dir, std::string("a\0b.csv", 7), "Invalid argument"},
      {dir, "..", ""},  // any error text
  };
  for (const Case& c : cases) {
    Outcome out = save_download(c.folder, c.name, bytes("data"));
    ASSERT_FALSE(out.ok()) << c.name;
    if (!c.error.empty()) {
      EXPECT_EQ(out.error(), c.error) << c.name;
    }
    // Even where the text is not checked, an error must never be empty.
    EXPECT_FALSE(out.error().empty());
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a-file", "taken.csv"}));
  EXPECT_EQ(read(dir / "a-file"), "keep");
}

// The folder name holds a byte that is not valid UTF-8. The file still lands in the real folder,
// but the answered path carries the UTF-8 replacement character in its place, so dumping the
// answer as JSON does not throw.
TEST(SaveDownload, AnswersValidUtf8ForAnUndecodableFolder) {
  const fs::path dir = test_home().root / "bad-\xFF-name";
  Outcome out = save_download(dir, "r.csv", bytes("x"));
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->value().get<std::string>(), (test_home().root / "bad-\xEF\xBF\xBD-name" / "r.csv").string());
  EXPECT_EQ(read(dir / "r.csv"), "x");
  EXPECT_NO_THROW((void)out->value().dump());
}

// The same fixed file is written three times with shrinking content (long, short, empty), so each
// write must fully replace the last. Each write answers null and opens the file through
// open_file_as with the PDF type.
TEST_F(FileCommands, PreviewPdfWritesTheFixedFileAndOpensItAsAPdf) {
  const auto folder = folders::private_temp_dir();
  ASSERT_TRUE(folder.ok()) << folder.error();
  const fs::path file = *folder / "merova-preview.pdf";
  const std::vector<std::string> contents = {"%PDF-1.7 first, longer\n%%EOF", "%PDF-1.4\n", ""};
  for (const std::string& content : contents) {
    Outcome out = call("preview_pdf", {{"data", bytes(content)}});
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_TRUE(out->value().is_null());
    EXPECT_EQ(read(file), content);
  }
  EXPECT_EQ(opener_.opened, std::vector<std::string>(3, file.string()));
  // Even the empty one: the viewer is chosen by type, not by content.
  EXPECT_EQ(opener_.opened_as, std::vector<std::string>(3, "application/pdf"));
  EXPECT_EQ(scratch_files_in(*folder), 0);
}

// The preview's name in a shared temporary folder is predictable: a link
// planted there must be replaced, not written through.
TEST(PreviewPdf, ReplacesAPlantedLinkInsteadOfFollowingIt) {
  // The planted link points at a file outside the preview's name. After the call, the target must
  // be untouched and the preview name must be a plain file holding the new bytes.
  const fs::path dir = test_home().root / "shared-tmp";
  fs::create_directories(dir);
  std::ofstream(dir / "victim") << "precious";
  fs::create_symlink(dir / "victim", dir / "merova-preview.pdf");
  RecordingOpener opener;
  Outcome out = preview_pdf(opener, dir, bytes("%PDF"));
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(read(dir / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "merova-preview.pdf"));
  EXPECT_EQ(read(dir / "merova-preview.pdf"), "%PDF");
}

// The folder does not exist, so the write fails with the system text and the opener is never
// reached.
TEST(PreviewPdf, WriteFailureOpensNothing) {
  RecordingOpener opener;
  Outcome out = preview_pdf(opener, test_home().root / "no-such-folder", bytes("%PDF"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "No such file or directory");
  EXPECT_TRUE(opener.opened.empty());
}

// The opener's failure text becomes the answer, and the file it was asked to open stays on disk.
TEST(PreviewPdf, OpenFailureKeepsTheFile) {
  RecordingOpener opener;
  opener.failure = "No application is registered as handling this file";
  const fs::path dir = test_home().root / "open-failure";
  fs::create_directories(dir);
  Outcome out = preview_pdf(opener, dir, bytes("%PDF"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), *opener.failure);
  EXPECT_EQ(read(dir / "merova-preview.pdf"), "%PDF");
}

// Sets an environment variable (or removes it) for one scope.
class ScopedEnv {
 public:
  // The prior value is saved before the change, so a name that was unset gets removed again
  // afterwards. A null value removes the variable for the scope. name_ is only a pointer, so the
  // caller's string must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // Not copyable, so the restore runs exactly once.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A shared temporary folder (mode 1777, like /tmp) where another user acts
// first: the preview still lands in a folder only we can use, under the
// usual name when nobody took it, and the other user can neither read the
// preview nor stop it from being written.
TEST_F(FileCommands, PreviewStaysPrivateInASharedTemporaryFolder) {
  // Acting as uid 65534 through setpriv needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user (nobody)";
  // mkdtemp replaces the X's in the array in place and creates the folder.
  char pattern[] = "/tmp/merova-shared-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path shared = pattern;
  // All permissions plus the sticky bit give mode 1777; each case then plants entries as another
  // user.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  // The usual folder name ends in the effective uid, so for root it is "merova-0".
  const fs::path usual = shared / ("merova-" + std::to_string(::geteuid()));
  // Runs a shell command as uid and gid 65534 with no extra groups and returns the std::system
  // status, which is 0 only on success. The command is put inside single quotes, so it must
  // contain none.
  const auto as_other = [](const std::string& command) {
    const std::string line =
        "setpriv --reuid=65534 --regid=65534 --clear-groups -- sh -c '" + command + "' 2>/dev/null";
    return std::system(line.c_str());
  };
  struct Case {
    const char* name;
    std::string plant;  // run as the other user first
    bool usual_name;    // the preview folder is `usual`
  };
  const Case cases[] = {
      {"nothing planted", "", true},
      {"a folder open to all under the usual name", "mkdir -m 777 " + usual.string(), false},
      {"a link to the other user's folder",
       "mkdir -m 777 " + (shared / "theirs").string() + " && ln -s " + (shared / "theirs").string() + " " +
           usual.string(),
       false},
      {"a file under the usual name", "touch " + usual.string(), false},
  };
  // TMPDIR points at the shared folder, and XDG_RUNTIME_DIR is removed so that no other temporary
  // place is named during the test.
  const ScopedEnv tmp("TMPDIR", shared.c_str());
  const ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty shared folder, so folders from earlier cases cannot satisfy
    // its checks.
    for (const auto& entry : fs::directory_iterator(shared)) fs::remove_all(entry.path());
    if (!c.plant.empty()) {
      ASSERT_EQ(as_other(c.plant), 0) << c.plant;
    }
    Outcome out = call("preview_pdf", {{"data", bytes("%PDF secret")}});
    ASSERT_TRUE(out.ok()) << out.error();
    // The last path handed to the opener is the preview this case just wrote.
    const fs::path file = opener_.opened.back();
    const fs::path folder = file.parent_path();
    EXPECT_EQ(read(file), "%PDF secret");
    EXPECT_EQ(file.filename(), "merova-preview.pdf");
    EXPECT_EQ(folder.parent_path(), shared);
    // The usual name may be used only when nothing was planted. Otherwise the preview must go to
    // another folder directly under the shared one.
    EXPECT_EQ(folder == usual, c.usual_name) << folder;
    struct stat st {};
    // lstat does not follow links, so a planted link to "theirs" would show up as a link here, not
    // as a directory.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // The other user must be unable to read the file and unable to list its folder.
    EXPECT_NE(as_other("cat " + file.string()), 0) << "the other user read the preview";
    EXPECT_NE(as_other("ls " + folder.string()), 0) << "the other user listed the folder";
  }
  // Deletes the last preview written; the shared tree is then removed by hand.
  remove_preview_file();
  EXPECT_FALSE(fs::exists(opener_.opened.back()));
  fs::remove_all(shared);
}

}  // namespace
}  // namespace merova
