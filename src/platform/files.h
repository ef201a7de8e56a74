// Whole-file writes.
//
// Thread-safe, no state. Error texts are the operating system's one-line
// descriptions (e.g. "Permission denied").
#pragma once

#include "lib/result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace merova {

// Makes `data` the whole content of the file at `path`, creating it or
// replacing an existing file. The bytes go to a new file in the same folder
// that then takes the name in one step, so the name never shows a partial
// content, a failed write leaves any earlier file untouched, and a link
// planted under the name is replaced rather than followed. A new file gets
// the usual permissions (0666 less the umask).
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> data);

}  // namespace merova
