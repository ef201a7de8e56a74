// PDF preview and downloads on the real file system, in a private home.
#include "files/file_commands.h"
#include "lib/utf8.h"

#include "doubles/recording_opener.h"
#include "test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace merova {
namespace {

namespace fs = std::filesystem;
using testing::test_home;

using Bytes = std::vector<std::uint8_t>;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files a write leaves behind under a passing name.
int scratch_files_in(const fs::path& dir) {
  int n = 0;
  for (const auto& name : names_in(dir)) n += name.starts_with(".merova-");
  return n;
}

class FileCommands : public ::testing::Test {
 protected:
  FileCommands() { EXPECT_TRUE(register_file_commands(dispatcher_, opener_)); }

  Outcome call(const std::string& name, const Json& args) {
    std::optional<Outcome> result;
    EXPECT_TRUE(dispatcher_.dispatch(name, args, [&](Outcome o) { result.emplace(std::move(o)); }));
    return result ? std::move(*result) : Outcome(fail("no reply"));
  }

  RecordingOpener opener_;
  WorkerPool pool_;
  Dispatcher dispatcher_{pool_};
};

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
    const std::string content = "rows for " + c.name;
    Outcome out = call("save_download", {{"name", c.name}, {"data", bytes(content)}});
    ASSERT_TRUE(out.ok()) << c.name << ": " << out.error();
    const fs::path expected = test_home().downloads / c.stored_as;
    EXPECT_EQ(out->get<std::string>(), expected.string());
    EXPECT_EQ(read(expected), content) << c.name;
  }
  EXPECT_EQ(scratch_files_in(test_home().downloads), 0);
}

TEST_F(FileCommands, SaveDownloadReplacesAnExistingFile) {
  ASSERT_TRUE(call("save_download", {{"name", "ledger.csv"}, {"data", bytes("a much longer first version\n")}}).ok());
  Outcome out = call("save_download", {{"name", "ledger.csv"}, {"data", bytes("v2\n")}});
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(read(test_home().downloads / "ledger.csv"), "v2\n");
}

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
    EXPECT_FALSE(out.error().empty());
  }
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a-file", "taken.csv"}));
  EXPECT_EQ(read(dir / "a-file"), "keep");
}

TEST(SaveDownload, AnswersValidUtf8ForAnUndecodableFolder) {
  const fs::path dir = test_home().root / "bad-\xFF-name";
  Outcome out = save_download(dir, "r.csv", bytes("x"));
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(out->get<std::string>(), (test_home().root / "bad-\xEF\xBF\xBD-name" / "r.csv").string());
  EXPECT_EQ(read(dir / "r.csv"), "x");
  EXPECT_NO_THROW((void)out->dump());
}

TEST_F(FileCommands, PreviewPdfWritesTheFixedFileAndOpensIt) {
  const fs::path file = test_home().temp / "merova-preview.pdf";
  const std::vector<std::string> contents = {"%PDF-1.7 first, longer\n%%EOF", "%PDF-1.4\n", ""};
  for (const std::string& content : contents) {
    Outcome out = call("preview_pdf", {{"data", bytes(content)}});
    ASSERT_TRUE(out.ok()) << out.error();
    EXPECT_TRUE(out->is_null());
    EXPECT_EQ(read(file), content);
  }
  EXPECT_EQ(opener_.opened, std::vector<std::string>(3, file.string()));
  EXPECT_EQ(scratch_files_in(test_home().temp), 0);
}

// The preview's name in a shared temporary folder is predictable: a link
// planted there must be replaced, not written through.
TEST(PreviewPdf, ReplacesAPlantedLinkInsteadOfFollowingIt) {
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

TEST(PreviewPdf, WriteFailureOpensNothing) {
  RecordingOpener opener;
  Outcome out = preview_pdf(opener, test_home().root / "no-such-folder", bytes("%PDF"));
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "No such file or directory");
  EXPECT_TRUE(opener.opened.empty());
}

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

}  // namespace
}  // namespace merova
