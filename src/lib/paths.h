// Paths as UTF-8 text and back.
//
// Every path the host gets or gives over the bridge is UTF-8. A path built
// from a plain `std::string` (or read with `.string()`) is read in the
// system's narrow code page, which on Windows is not UTF-8: a folder named
// in Devanagari would come out as question marks. These two never lose a
// character on either system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace merova {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace merova
