// The pure decisions of the process seam, shared by every system.
#include "platform/process.h"

#include "lib/paths.h"

#include <fstream>
#include <string_view>

namespace merova {
namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

}  // namespace

std::filesystem::path live_executable_path(std::filesystem::path exe) {
  const std::string text = utf8_of(exe);
  // Once the file is replaced, /proc/self/exe reads "/usr/bin/merova (deleted)"; the mark is cut
  // off, and the shorter path is used only if a regular file now sits there.
  if (!text.ends_with(kDeletedMark)) return exe;
  std::filesystem::path replaced = path_from_utf8(text.substr(0, text.size() - kDeletedMark.size()));
  std::error_code ec;
  return std::filesystem::is_regular_file(replaced, ec) ? replaced : exe;
}

std::string installer_kind_of(const std::filesystem::path& executable, const std::filesystem::path& dpkg_info_dir) {
  std::ifstream list(dpkg_info_dir / "merova-desktop.list");
  for (std::string line; std::getline(list, line);) {
    // Each line must match the executable's UTF-8 path exactly; a missing list yields no lines and
    // so "unknown".
    if (!line.empty() && line == utf8_of(executable)) return "deb";
  }
  return "unknown";
}

}  // namespace merova
