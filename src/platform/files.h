// Whole files and folders: the one file seam of the host.
//
// Thread-safe, no state. Error texts are the operating system's one-line
// descriptions (e.g. "Permission denied"); the whole-file read and the folder
// creation name the path as well.
#pragma once

#include "lib/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace merova {

// Makes `data` the whole content of the file at `path`, creating it or
// replacing an existing file. The bytes go to a new file in the same folder
// that then takes the name in one step, so the name never shows a partial
// content, a failed write leaves any earlier file untouched, and a link
// planted under the name is replaced rather than followed. A new file gets
// the usual permissions (0666 less the umask).
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> data);

// The whole content of the file at `path`. Fails with "Could not read
// {path}: " and the operating system's description.
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);

// Creates `dir` and its missing parents; an existing directory is fine.
// Fails with "Could not create {path}: " and the description.
Status make_directories(const std::filesystem::path& dir);

// Creates a new folder under `base` named `prefix` plus six random
// characters, mode 0700, owned by the caller; never an existing one.
Result<std::filesystem::path> make_private_dir(const std::filesystem::path& base, const std::string& prefix);

}  // namespace merova
