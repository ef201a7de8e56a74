/*
 * Implements the whole-file and folder calls with POSIX system calls. A write goes to a scratch
 * file created exclusively beside the target, is synced, renamed over the name, and then the
 * folder is synced. Any failure before the rename removes the scratch file. The private-folder
 * calls rely on mode 0700, the effective user id and lstat. Errors carry the system's message
 * text, prefixed with the action and path where the header says so.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace merova {

const std::string_view kFileNameSeparators = "/\\";

namespace {

Error os_error(int code) { return fail(std::generic_category().message(code)); }

Error path_error(const char* what, const std::filesystem::path& path, int code) {
  return fail(std::string(what) + " " + path.string() + ": " + std::generic_category().message(code));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A name no other writer picks: the process, a counter and a random part.
std::string scratch_name() {
  // The counter is shared by all threads and the generator is per thread; e.g. pid 4321 and
  // counter 7 give ".merova-4321-7-" followed by eight hex digits and ".part".
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 random{std::random_device{}()};
  char buf[64];
  std::snprintf(buf, sizeof buf, ".merova-%ld-%u-%08x.part", static_cast<long>(::getpid()), counter++,
                static_cast<unsigned>(random()));
  return buf;
}

Status write_all(int fd, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      // A write cut short by a signal is retried, and a partial write advances the span and loops
      // for the rest.
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    data = data.subspan(static_cast<std::size_t>(n));
  }
  return ok_status();
}

// Syncs the folder that holds `path`, so a rename into it survives a crash.
Status sync_parent(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
  const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  const int rc = ::fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself is done.
  if (rc != 0 && err != EINVAL && err != EROFS) return os_error(err);
  return ok_status();
}

}  // namespace

Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> data, FileAccess access) {
  // The system would cut the name at an embedded zero and write elsewhere.
  if (path.native().find('\0') != std::string::npos || !path.has_filename()) return os_error(EINVAL);
  std::filesystem::path scratch;
  int fd = -1;
  // O_EXCL fails with EEXIST when the name is taken, and only that error tries another name; after
  // 16 taken names the call gives up with EEXIST.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    scratch = path.parent_path() / scratch_name();
    fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, access == FileAccess::Private ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return os_error(errno);
  }
  if (fd < 0) return os_error(EEXIST);

  Status written = write_all(fd, data);
  // Each step runs only while the earlier ones succeeded, so the first error is the one reported;
  // close runs in every case.
  if (written && ::fsync(fd) != 0) written = os_error(errno);
  if (::close(fd) != 0 && written) written = os_error(errno);
  if (written && ::rename(scratch.c_str(), path.c_str()) != 0) written = os_error(errno);
  // Removing the scratch name after any failure leaves the target as it was.
  if (!written) {
    ::unlink(scratch.c_str());
    return written;
  }
  return sync_parent(path);
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return path_error("Could not read", path, EINVAL);
  File f(std::fopen(path.c_str(), "rbe"));
  if (!f) return path_error("Could not read", path, errno);
  std::vector<std::uint8_t> out;
  std::uint8_t buf[4096];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    out.insert(out.end(), buf, buf + n);
    // A short read means end of file or an error; ferror below tells them apart.
    if (n < sizeof buf) break;
  }
  if (std::ferror(f.get())) return path_error("Could not read", path, errno != 0 ? errno : EIO);
  return out;
}

Status make_directories(const std::filesystem::path& dir, FileAccess access) {
  // The system would silently cut the name at the NUL and use another place.
  if (dir.native().find('\0') != std::string::npos) {
    return fail("Could not create " + dir.string() + ": file name contained an unexpected NUL byte");
  }
  std::error_code ec;
  if (access == FileAccess::Private) {
    // Parents get the default permissions and only the last folder gets 0700; the parent_path() !=
    // dir test stops at a root such as "/".
    if (dir.has_parent_path() && dir.parent_path() != dir) {
      std::filesystem::create_directories(dir.parent_path(), ec);
      if (ec) return path_error("Could not create", dir, ec.value());
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return path_error("Could not create", dir, errno);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) return path_error("Could not create", dir, errno);
    // An existing non-folder under the name fails here with ENOTDIR.
    if (!S_ISDIR(st.st_mode)) return path_error("Could not create", dir, ENOTDIR);
    // An older folder of ours is narrowed; somebody else's is left alone.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
    return ok_status();
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) return path_error("Could not create", dir, ec.value());
  return ok_status();
}

Status make_private_file(const std::filesystem::path& path) {
  if (path.native().find('\0') != std::string::npos) return path_error("Could not create", path, EINVAL);
  // O_NOFOLLOW makes the open fail when the last part of the name is a symbolic link; fchmod then
  // narrows an existing file that had wider access.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return path_error("Could not create", path, errno);
  const int rc = ::fchmod(fd, 0600);
  const int err = errno;
  ::close(fd);
  if (rc != 0) return path_error("Could not create", path, err);
  return ok_status();
}

bool is_private_dir(const std::filesystem::path& dir) {
  struct stat st {};
  // lstat looks at the name itself, so a link fails the S_ISDIR test even when it points at a
  // private folder.
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

Status make_private_dir_at(const std::filesystem::path& dir) {
  if (dir.native().find('\0') != std::string::npos) return os_error(EINVAL);
  // An existing name is accepted here and then judged by is_private_dir.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
  if (!is_private_dir(dir)) return fail(dir.string() + " is not a private folder of this user");
  return ok_status();
}

Result<std::filesystem::path> make_private_dir(const std::filesystem::path& base, const std::string& prefix) {
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  if (pattern.find('\0') != std::string::npos) return os_error(EINVAL);
  // mkdtemp replaces the six X in place and creates the folder with mode 0700, failing rather than
  // reusing an existing name.
  if (::mkdtemp(pattern.data()) == nullptr) return os_error(errno);
  return std::filesystem::path(pattern);
}

}  // namespace merova
