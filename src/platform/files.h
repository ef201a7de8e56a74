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
#include <string_view>
#include <vector>

namespace merova {

// The characters a file name taken from outside must lose before it is
// joined to a folder, because the system reads them as leading somewhere
// else: "/" and "\" everywhere, and on Windows ":" too (a drive, or a
// hidden stream of another file).
extern const std::string_view kFileNameSeparators;

// Makes `data` the whole content of the file at `path`, creating it or
// replacing an existing file. The bytes go to a new file in the same folder
// that then takes the name in one step, so the name never shows a partial
// content, a failed write leaves any earlier file untouched, and a link
// planted under the name is replaced rather than followed. A new file gets
// the usual permissions (0666 less the umask), or 0600 when `access` is
// private. The file's bytes reach the disk before the rename, and the rename
// before the call returns (the file and then its folder are synced).
enum class FileAccess { Usual, Private };
Status write_file_replacing(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                            FileAccess access = FileAccess::Usual);

// The whole content of the file at `path`. Fails with "Could not read
// {path}: " and the operating system's description.
Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path);

// Creates `dir` and its missing parents; an existing directory is fine.
// With private access `dir` itself ends up mode 0700 (made so, or narrowed
// when it exists and belongs to the caller). Fails with "Could not create
// {path}: " and the description.
Status make_directories(const std::filesystem::path& dir, FileAccess access = FileAccess::Usual);

// Makes sure the file at `path` exists (created empty when missing) and has
// mode 0600. Never follows a link planted under the name. Fails with "Could
// not create {path}: " and the description.
Status make_private_file(const std::filesystem::path& path);

// Whether `dir` is a folder only the caller can use: a real folder (not a
// link) owned by the caller, with no access for group or others.
bool is_private_dir(const std::filesystem::path& dir);

// `dir` made ready as a private folder: created with mode 0700 when missing.
// Fails when it cannot be created, or exists but is not private (a link, not
// a folder, another owner, open to others): such a folder is never used.
Status make_private_dir_at(const std::filesystem::path& dir);

// Creates a new folder under `base` named `prefix` plus six random
// characters, mode 0700, owned by the caller; never an existing one.
Result<std::filesystem::path> make_private_dir(const std::filesystem::path& base, const std::string& prefix);

}  // namespace merova
