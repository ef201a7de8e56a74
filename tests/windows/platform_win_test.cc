// The Windows layers against the real system facilities (Wine's, in the test
// command): known folders, whole-file writes, the random source, Credential
// Manager's layout, the Winsock probe and starting programs.
#include "files/file_commands.h"
#include "lib/paths.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/net_probe.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/vault.h"

#include <gtest/gtest.h>

// Winsock before windows.h, and wincred.h after it.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wincred.h>
// clang-format on

#include <array>
#include <cstdlib>
#include <iostream>

namespace merova {
namespace {

namespace fs = std::filesystem;

// Yields an empty path when the variable is unset, which the callers assert against.
fs::path env_path(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr ? fs::path(value) : fs::path();
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Each test gets a fresh private folder under the system temporary folder, removed afterwards with
// errors ignored.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = make_private_dir(folders::temp_dir(), "merova-win-test-");
    ASSERT_TRUE(made) << made.error();
    dir_ = *made;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST(KnownFolders, AreTheUsersOwn) {
  const fs::path appdata = env_path(L"APPDATA");
  ASSERT_FALSE(appdata.empty());
  EXPECT_EQ(folders::app_data_dir(), appdata / "tech.vantrel.merova.desktop");
  EXPECT_EQ(folders::downloads_dir().filename(), "Downloads");
  // fs::equivalent compares the folders themselves, so two spellings of the same path still match.
  EXPECT_TRUE(fs::equivalent(folders::temp_dir(), env_path(L"TEMP")));
  auto own = folders::private_temp_dir();
  ASSERT_TRUE(own) << own.error();
  EXPECT_TRUE(folders::is_runtime_dir(*own)) << "the user's temporary folder is never removed";
}

TEST_F(ScratchDir, WholeFileWritesKeepDevanagariNamesAndLeaveNoScratchFiles) {
  const fs::path folder = dir_ / path_from_utf8("बिक्री ₹");
  ASSERT_TRUE(make_directories(folder));
  const fs::path file = folder / path_from_utf8("रसीद-1.bin");
  // The explicit length 9 keeps the embedded NUL, the 0xff byte and CR LF, so the first write is
  // binary content of a different length than the second.
  const std::string first("first\0\xff\r\n", 9);
  ASSERT_TRUE(write_file_replacing(file, bytes_of(first)));
  ASSERT_TRUE(write_file_replacing(file, bytes_of("second")));
  auto read = read_whole_file(file);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(std::string(read->begin(), read->end()), "second");
  EXPECT_EQ(utf8_of(file.filename()), "रसीद-1.bin");
  int entries = 0;
  // Exactly one entry must remain: any scratch file left behind by the replacing writes would
  // appear here under another name.
  for (const auto& e : fs::directory_iterator(folder)) {
    ++entries;
    EXPECT_EQ(e.path().filename(), file.filename());
  }
  EXPECT_EQ(entries, 1);
  ASSERT_TRUE(make_private_file(folder / path_from_utf8("ग्राहक.db")));
  EXPECT_TRUE(fs::exists(folder / path_from_utf8("ग्राहक.db")));
}

TEST_F(ScratchDir, FailedWritesNameTheSystemsReasonAndLeaveNothing) {
  const fs::path missing = dir_ / "missing" / "x.bin";
  auto written = write_file_replacing(missing, bytes_of("x"));
  ASSERT_FALSE(written);
  EXPECT_FALSE(written.error().empty());
  // The failed write must not have created the missing parent folder.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  auto read = read_whole_file(dir_ / "nothing.bin");
  ASSERT_FALSE(read);
  // rfind with position 0 checks that the message starts with the prefix.
  EXPECT_EQ(read.error().rfind("Could not read ", 0), 0u) << read.error();
}

TEST_F(ScratchDir, DownloadNamesLoseDrivesAndStreamsAsWellAsSlashes) {
  // "C:x" joined to a folder would name the current folder of drive C, and
  // "a:b" a hidden stream of file "a".
  const std::pair<std::string, std::string> cases[] = {
      {"C:report.csv", "Creport.csv"},
      {"GSTR-1: Nov 2026.json", "GSTR-1 Nov 2026.json"},
      {"..\\..\\up.csv", "....up.csv"},
      {"बिक्री/₹.csv", "बिक्री₹.csv"},
      {":/\\", "export"},
  };
  for (const auto& [name, stored] : cases) {
    auto saved = save_download(dir_, name, bytes_of("data"));
    ASSERT_TRUE(saved) << name << ": " << saved.error();
    EXPECT_EQ(saved->decoded(), utf8_of(dir_ / path_from_utf8(stored))) << name;
    EXPECT_TRUE(fs::exists(dir_ / path_from_utf8(stored))) << name;
  }
}

TEST(RandomSource, FillsEveryByteAndNeverRepeats) {
  std::array<std::uint8_t, 64> a{}, b{};
  ASSERT_TRUE(os_random::fill(a));
  ASSERT_TRUE(os_random::fill(b));
  // Two equal 64-byte draws count as failure; from a working source that chance is negligible.
  EXPECT_NE(a, b);
}

struct CredFreer {
  // CredFree releases the buffer that CredReadW allocated.
  void operator()(CREDENTIALW* c) const { CredFree(c); }
};

// Reads the entry the way any other Windows program would.
std::unique_ptr<CREDENTIALW, CredFreer> raw_entry(const std::wstring& target) {
  CREDENTIALW* raw = nullptr;
  // Null when no generic entry exists for the target, which lets the tests confirm a removal.
  if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &raw)) return nullptr;
  return std::unique_ptr<CREDENTIALW, CredFreer>(raw);
}

TEST(CredentialManager, EntriesHaveTheDocumentedLayout) {
  auto vault = make_system_vault();
  // The process id keeps the account apart from those of other runs.
  const std::string account = "layout-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(vault->write("com.merova.desktop", account, "₹ key"));
  // The target is the account, a dot and the service; the byte-wise widening suits the ASCII
  // account names used here.
  const std::wstring target = std::wstring(account.begin(), account.end()) + L".com.merova.desktop";
  auto entry = raw_entry(target);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(entry->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
  EXPECT_EQ(std::wstring(entry->UserName), std::wstring(account.begin(), account.end()));
  // UTF-16LE, no terminating zero: U+20B9, space, k, e, y.
  const std::array<std::uint8_t, 10> blob = {0xB9, 0x20, 0x20, 0x00, 'k', 0x00, 'e', 0x00, 'y', 0x00};
  // The size is checked first, so std::equal never reads past the stored blob.
  ASSERT_EQ(entry->CredentialBlobSize, blob.size());
  EXPECT_TRUE(std::equal(blob.begin(), blob.end(), entry->CredentialBlob));
  // remove reports true when it deleted an entry and false when none was there, so the second call
  // covers the missing case.
  EXPECT_EQ(vault->remove("com.merova.desktop", account).value(), true);
  EXPECT_EQ(vault->remove("com.merova.desktop", account).value(), false);
  EXPECT_EQ(raw_entry(target), nullptr);
}

TEST(CredentialManager, BlobsThatAreNotUtf16TextAreVaultErrors) {
  auto vault = make_system_vault();
  const std::string account = "bad-blob-" + std::to_string(GetCurrentProcessId());
  const std::wstring target = std::wstring(account.begin(), account.end()) + L".com.merova.desktop.token";
  const std::vector<std::vector<BYTE>> blobs = {
      {0x3D, 0xD8, 'a', 0x00},  // a high surrogate followed by "a"
      {'a', 0x00, 'b'},         // an odd number of bytes
  };
  // Each malformed blob overwrites the same target through CredWriteW and is read back through the
  // vault, which must refuse it with the fixed message.
  for (const auto& blob : blobs) {
    std::wstring user(account.begin(), account.end());
    CREDENTIALW c{};
    c.Type = CRED_TYPE_GENERIC;
    c.TargetName = const_cast<wchar_t*>(target.c_str());
    c.UserName = user.data();
    c.CredentialBlob = const_cast<BYTE*>(blob.data());
    c.CredentialBlobSize = static_cast<DWORD>(blob.size());
    c.Persist = CRED_PERSIST_ENTERPRISE;
    ASSERT_TRUE(CredWriteW(&c, 0));
    auto read = vault->read("com.merova.desktop.token", account);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "The stored secret is not valid UTF-16 text.");
  }
  // One remove suffices, since both writes used the same target.
  EXPECT_TRUE(vault->remove("com.merova.desktop.token", account).value());
}

TEST(WinsockProbe, OpensToAListenerAndNotToAClosedPortOrNonsense) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(listener, INVALID_SOCKET);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is left at zero, so the system picks a free port, read back by getsockname.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  int len = sizeof addr;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string open_port = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  // The probe succeeds even though the first entry is nonsense, because the listener answers.
  EXPECT_TRUE(tcp_probe({"nonsense", open_port}, std::chrono::milliseconds(1500)));
  closesocket(listener);
  // Once the listener is closed nothing answers on that port.
  EXPECT_FALSE(tcp_probe({open_port}, std::chrono::milliseconds(1500)));
  EXPECT_FALSE(tcp_probe({"127.0.0.1", "[::1", ":80"}, std::chrono::milliseconds(200)));
  WSACleanup();
}

TEST(Programs, ArgumentsSurviveTheCommandLineAndStandardErrorIsRead) {
  auto self = running_command_line();
  ASSERT_TRUE(self) << self.error();
  // Spaces, an embedded quote, trailing backslashes, non-ASCII text and an empty argument must all
  // reach the child unchanged.
  const std::vector<std::string> args = {"--print-args", "two words", "quote\"d", "back\\slash\\", "₹ नम", ""};
  auto ran = run_and_wait(self->program, args);
  ASSERT_TRUE(ran) << ran.error();
  EXPECT_EQ(ran->status, 7);
  // Only the last line of standard error is expected, so the "noise line" written first must not
  // appear; the empty argument shows as [].
  EXPECT_EQ(ran->last_error, "[two words][quote\"d][back\\slash\\][₹ नम][]");
  // A program that does not exist must give an error, not an exit status.
  auto missing = run_and_wait(folders::temp_dir() / "no-such-program.exe", {});
  EXPECT_FALSE(missing);
}

}  // namespace
}  // namespace merova

// The test program doubles as the child of the process test: with
// "--print-args" it writes the arguments it was given, as the host reads
// them, to standard error and ends with status 7.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--print-args") {
    auto line = merova::running_command_line();
    if (!line) return 1;
    std::string out = "noise line\n";
    // Index 0 is the program itself and is skipped.
    for (std::size_t i = 1; i < line->args.size(); ++i) out += "[" + line->args[i] + "]";
    std::cerr << out << "\n";
    // Status 7 tells the parent this mode ran, unlike 1, which means the command line could not be
    // read.
    return 7;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
