// The preview window command: opens a second window on a page of the web UI,
// or focuses and navigates the one already open.
#pragma once

#include "lib/dispatcher.h"
#include "platform/shell.h"

#include <string>
#include <string_view>

namespace merova {

// The script that sends an open preview window to `relative_path`: single
// quotes are dropped and the rest is written as a JSON string literal, so no
// path can end the literal early.
std::string preview_navigation_script(std::string_view relative_path);

// `open_preview_window`: answers null, or the shell's text when a new window
// cannot be created. Focus and navigation failures of an open one are ignored.
Outcome open_preview_window(Shell& shell, std::string_view path);

// Binds `open_preview_window`. `shell` must outlive the dispatcher. Fails
// when the table refuses the name.
Status register_window_commands(Dispatcher& dispatcher, Shell& shell);

// The text a front end without windows answers `open_preview_window` with.
inline constexpr const char* kNoWindowText = "open_preview_window needs the desktop window; merova-bridge has none.";

// Binds `open_preview_window` for a front end without windows: arguments
// are checked as usual, then the call fails with kNoWindowText.
Status register_windowless_commands(Dispatcher& dispatcher);

}  // namespace merova
