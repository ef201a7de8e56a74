// Small helpers for tests that look at and type into the test display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>

namespace merova::testing {

// Polls `ready` until it holds, for at most `limit`.
bool eventually(const std::function<bool()>& ready, std::chrono::seconds limit = std::chrono::seconds(30));

std::string run_command(const std::string& command);  // its standard output

// Visible top-level X windows of `pid` (by _NET_WM_PID), optionally by exact title.
std::set<std::string> x_windows(pid_t pid, const std::string& title = "");
// Waits for a visible window of `pid` that is not in `known`; empty if none came.
std::string x_new_window(pid_t pid, const std::set<std::string>& known);
// Focuses an X window and types `keys` (xdotool key names) into it.
void x_keys(const std::string& window, const std::string& keys);

}  // namespace merova::testing
