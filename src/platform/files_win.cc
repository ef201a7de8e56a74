// Whole files and folders on Windows. Folders of the user's profile (the
// roaming application data, Downloads, the temporary folder) are closed to
// other users by the profile's own access rules, so "private" here means a
// real folder of ours, not a link planted by somebody else.
#include "platform/files.h"

#include "platform/random.h"
#include "platform/text_win.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

namespace merova {

const std::string_view kFileNameSeparators = "/\\:";

namespace {

// Owns one Windows handle and closes it once: close marks it invalid, so the destructor after an
// explicit close does nothing. Both INVALID_HANDLE_VALUE and null count as no handle.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  // False when closing failed (a write the system had buffered may be lost).
  bool close() {
    if (!valid()) return true;
    const BOOL ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok != FALSE;
  }

 private:
  HANDLE h_;
};

Error path_error(const char* what, const std::filesystem::path& path, DWORD code) {
  return fail(std::string(what) + " " + win::narrow(path.native()) + ": " + win::error_text(code));
}

bool has_nul(const std::filesystem::path& path) { return path.native().find(L'\0') != std::wstring::npos; }

// Six random letters or digits: a name no other writer picks.
Result<std::wstring> random_suffix() {
  static constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<std::uint8_t, 6> bytes{};
  if (auto filled = os_random::fill(bytes); !filled) return fail(filled.error());
  std::wstring out;
  // Each random byte picks a character by remainder; e.g. byte 200 gives 200 % 62 = 14, the letter
  // o. If the system random source fails, the call fails.
  for (std::uint8_t b : bytes) out += kChars[b % 62];
  return out;
}

Status write_all(HANDLE file, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    // WriteFile takes a DWORD length, so data goes in chunks of at most 1 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, data.data(), chunk, &written, nullptr)) return win::last_error();
    // A write that reports zero bytes would loop forever, so it ends with a write-fault error.
    if (written == 0) return fail(win::error_text(ERROR_WRITE_FAULT));
    data = data.subspan(written);
  }
  return ok_status();
}

DWORD attributes_of(const std::filesystem::path& path) { return GetFileAttributesW(path.c_str()); }

bool is_real_dir(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

}  // namespace

// FileAccess is unused here: the new file takes the access its folder passes on.
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> data, FileAccess) {
  if (has_nul(path) || !path.has_filename()) return fail(win::error_text(ERROR_INVALID_NAME));
  std::filesystem::path scratch;
  HANDLE raw = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 16 && raw == INVALID_HANDLE_VALUE; ++attempt) {
    auto suffix = random_suffix();
    if (!suffix) return fail(suffix.error());
    scratch = path.parent_path() / (L".merova-" + *suffix + L".part");
    // CREATE_NEW fails with ERROR_FILE_EXISTS on a taken name, and only that error tries a new
    // suffix; sharing mode 0 keeps other openers out while the bytes are written.
    raw = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return win::last_error();
  }
  Handle file(raw);
  if (!file.valid()) return fail(win::error_text(ERROR_FILE_EXISTS));

  Status written = write_all(file.get(), data);
  // The bytes reach the disk before the name points at them.
  if (written && !FlushFileBuffers(file.get())) written = win::last_error();
  // The file is closed before MoveFileExW renames it; a failed close is reported only when no
  // earlier step had failed.
  if (!file.close() && written) written = win::last_error();
  // Replaces a link planted under the name rather than writing through it.
  if (written && !MoveFileExW(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = win::last_error();
  }
  // On any failure the scratch file is deleted so no .part file stays behind;
  // MOVEFILE_WRITE_THROUGH already waits for the move to reach the disk, so no folder flush
  // follows.
  if (!written) DeleteFileW(scratch.c_str());
  return written;
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  if (has_nul(path)) return path_error("Could not read", path, ERROR_INVALID_NAME);
  // Other processes may keep reading, writing or deleting the file while it is read.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return path_error("Could not read", path, GetLastError());
  std::vector<std::uint8_t> out;
  std::uint8_t buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file.get(), buf, sizeof buf, &n, nullptr)) return path_error("Could not read", path, GetLastError());
    // ReadFile reports zero bytes at end of file, which ends the loop.
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

Status make_directories(const std::filesystem::path& dir, FileAccess) {
  if (has_nul(dir)) {
    return fail("Could not create " + win::narrow(dir.native()) + ": file name contained an unexpected NUL byte");
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("Could not create " + win::narrow(dir.native()) + ": " + ec.message());
  // create_directories accepts an existing name, so this check fails a link or reparse point there
  // with ERROR_DIRECTORY.
  if (!is_real_dir(attributes_of(dir))) return path_error("Could not create", dir, ERROR_DIRECTORY);
  return ok_status();
}

Status make_private_file(const std::filesystem::path& path) {
  if (has_nul(path)) return path_error("Could not create", path, ERROR_INVALID_NAME);
  // Opens a link itself rather than what it points at, and refuses it.
  Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.valid()) return path_error("Could not create", path, GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) return path_error("Could not create", path, GetLastError());
  // A link opened as itself, or a folder, is refused; OPEN_ALWAYS has already made an empty file
  // when the name was free.
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return path_error("Could not create", path, ERROR_CANT_ACCESS_FILE);
  }
  return ok_status();
}

// No owner or access check is made here; a real folder that is not a reparse point is enough.
bool is_private_dir(const std::filesystem::path& dir) { return !has_nul(dir) && is_real_dir(attributes_of(dir)); }

Status make_private_dir_at(const std::filesystem::path& dir) {
  if (has_nul(dir)) return fail(win::error_text(ERROR_INVALID_NAME));
  // An existing name is accepted and then judged by is_private_dir, so an existing link fails.
  if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return win::last_error();
  if (!is_private_dir(dir)) return fail(win::narrow(dir.native()) + " is not a private folder of this user");
  return ok_status();
}

Result<std::filesystem::path> make_private_dir(const std::filesystem::path& base, const std::string& prefix) {
  const std::filesystem::path stem = base / win::wide(prefix);
  if (has_nul(stem)) return fail(win::error_text(ERROR_INVALID_NAME));
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto suffix = random_suffix();
    if (!suffix) return fail(suffix.error());
    std::filesystem::path dir = stem;
    // The suffix is appended to the last name rather than joined as a new one: prefix "tmp-" gives
    // a folder such as tmp-ab12Cd under base.
    dir += *suffix;
    if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
    // Only a taken name tries again; after 16 taken names the call fails with the already-exists
    // text.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return win::last_error();
  }
  return fail(win::error_text(ERROR_ALREADY_EXISTS));
}

}  // namespace merova
