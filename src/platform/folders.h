// Host directories, resolved from the environment each time they are asked
// for (never cached), as the XDG base-directory conventions say.
#pragma once

#include "lib/result.h"

#include <filesystem>

namespace merova::folders {

// $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
std::filesystem::path app_data_dir();

// The user's Downloads directory (XDG user-dirs through GLib), else ~/Downloads.
std::filesystem::path downloads_dir();

// $TMPDIR, else /tmp.
std::filesystem::path temp_dir();

// A folder only the user can use, for short-lived files (the PDF preview):
// $XDG_RUNTIME_DIR when it is set and private; else "merova-<uid>" in the
// temporary folder, made mode 0700 when missing. When somebody else holds
// that name (a link, a foreign or open folder), a fresh private folder is
// made beside it instead and kept for the rest of the process. Fails with
// the system's text when no private folder can be had.
Result<std::filesystem::path> private_temp_dir();

// Whether `dir` is the user's runtime folder ($XDG_RUNTIME_DIR), which the
// session owns and the host must never remove.
bool is_runtime_dir(const std::filesystem::path& dir);

}  // namespace merova::folders
