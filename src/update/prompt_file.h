// The daily prompt limit: "update-prompt.txt" holds the date of the last
// automatic check that showed (or was about to show) the "Update available"
// prompt. Every failure here is silent by design: an unreadable file means
// "not asked yet", an unwritable one means "may be asked again". No locking;
// the last writer wins.
#pragma once

#include <filesystem>
#include <string_view>

namespace merova {

inline constexpr const char* kPromptFileName = "update-prompt.txt";

// True when the file's content, read as UTF-8 and trimmed of Unicode white
// space at both ends, equals `today` exactly. False when it cannot be read
// or is not valid UTF-8.
bool prompted_on(const std::filesystem::path& file, std::string_view today);

// Replaces the file's content with `today` (no line end), creating its
// directory first. Errors are ignored.
void record_prompt(const std::filesystem::path& file, std::string_view today);

}  // namespace merova
