// Whole-file reads and writes for the store's small files (the salt files).
// Errors name the file and carry the operating system's description.
#pragma once

#include "lib/result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace merova::files {

Result<std::vector<std::uint8_t>> read_whole(const std::filesystem::path& path);

// Replaces the whole file at `path` in one step (see write_file_replacing), so
// a reader never sees a partial file.
Status write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Creates `dir` and its missing parents; an existing directory is fine.
Status create_dirs(const std::filesystem::path& dir);

}  // namespace merova::files
