// Files the page hands to the desktop: a PDF shown in the user's viewer and
// exported reports saved into the Downloads folder.
//
// Both write the whole file, replacing an existing one, and keep no state.
// Error texts are the operating system's (or the desktop's) own.
#pragma once

#include "lib/dispatcher.h"
#include "lib/result.h"
#include "platform/opener.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace merova {

// The name every PDF preview is written under, in the temporary folder.
inline constexpr const char* kPreviewFileName = "merova-preview.pdf";

// The download name with every separator of the system removed (see
// kFileNameSeparators) and nothing else changed;
// "export" when that leaves nothing but white space.
std::string clean_download_name(const std::string& name);

// Writes `data` to `temp_dir`/merova-preview.pdf and hands the file to the
// default application without waiting for it. Nothing is opened when the
// write fails; the file stays when opening fails. Answers null.
Outcome preview_pdf(Opener& opener, const std::filesystem::path& temp_dir, std::span<const std::uint8_t> data);

// Writes `data` into `downloads_dir` (created with its parents if missing)
// under the cleaned `name`, replacing an existing file. Answers the full
// path as text.
Outcome save_download(const std::filesystem::path& downloads_dir, const std::string& name,
                      std::span<const std::uint8_t> data);

// Removes the preview file written by this process, and its folder when that
// is the host's own and now empty. Called when the host exits.
void remove_preview_file();

// Binds `preview_pdf` (into the user's private temporary folder) and
// `save_download`; folders are resolved on each call.
// `opener` must outlive `dispatcher`. Fails naming any command the table
// refused.
Status register_file_commands(Dispatcher& dispatcher, Opener& opener);

}  // namespace merova
