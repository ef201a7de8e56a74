/*
 * Whole-file helpers for small files. Reads go through a stdio handle that closes on every return.
 * Writes go to write_file_replacing, and directory creation goes through std::filesystem. Every
 * error names the path and carries the system's message.
 */
#include "store/files.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

namespace merova::files {
namespace {

struct FileCloser {
  // Lets the unique_ptr close the file on every return path, early failures included.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Error os_error(const char* what, const std::filesystem::path& path, int err) {
  return fail(std::string(what) + " " + path.string() + ": " + std::system_category().message(err));
}

}  // namespace

Result<std::vector<std::uint8_t>> read_whole(const std::filesystem::path& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return os_error("Could not read", path, errno);
  std::vector<std::uint8_t> out;
  std::uint8_t buf[4096];
  for (;;) {
    // A short read ends the loop, whether at end of file or on error; ferror below tells the two
    // apart. A 10,000-byte file reads as 4,096, 4,096 and 1,808 bytes.
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    out.insert(out.end(), buf, buf + n);
    if (n < sizeof buf) break;
  }
  // errno may be 0 after a failed read, so EIO stands in for the message.
  if (std::ferror(f.get())) return os_error("Could not read", path, errno != 0 ? errno : EIO);
  return out;
}

Status write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (auto written = write_file_replacing(path, bytes); !written) {
    return fail("Could not write " + path.string() + ": " + written.error());
  }
  return ok_status();
}

Status create_dirs(const std::filesystem::path& dir) {
  // The system would silently cut the name at the NUL and use another place.
  if (dir.native().find('\0') != std::string::npos) {
    return fail("Could not create " + dir.string() + ": file name contained an unexpected NUL byte");
  }
  std::error_code ec;
  // The error_code overload reports failure without throwing, and an existing directory is not an
  // error.
  std::filesystem::create_directories(dir, ec);
  if (ec) return os_error("Could not create", dir, ec.value());
  return ok_status();
}

}  // namespace merova::files
