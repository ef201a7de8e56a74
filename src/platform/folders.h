// Host directories, resolved from the environment each time they are asked
// for (never cached), as the XDG base-directory conventions say.
#pragma once

#include <filesystem>

namespace merova::folders {

// $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
std::filesystem::path app_data_dir();

// The user's Downloads directory (XDG user-dirs through GLib), else ~/Downloads.
std::filesystem::path downloads_dir();

// $TMPDIR, else /tmp.
std::filesystem::path temp_dir();

}  // namespace merova::folders
