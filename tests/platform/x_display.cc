/*
 * Test helpers that watch and type into the X display by running the xdotool command and reading
 * its output. x_windows runs one xdotool search and turns each output line into a window id,
 * x_new_window polls that listing through eventually until an id outside a known set appears, and
 * x_keys focuses a window and types into it. Every wait shares eventually's 100 ms step and its 30
 * s default limit.
 */
#include "x_display.h"

#include <array>
#include <cstdio>
#include <sstream>
#include <thread>

namespace merova::testing {

bool eventually(const std::function<bool()>& ready, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (ready()) return true;
    // The deadline is checked only after `ready`, so `ready` always runs at least once and a
    // condition that turns true right at the limit still counts.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string run_command(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buf{};
  while (std::size_t n = fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  pclose(pipe);
  return out;
}

std::set<std::string> x_windows(pid_t pid, const std::string& title) {
  std::string cmd = "xdotool search --all --onlyvisible --pid " + std::to_string(pid);
  // With no title the pattern "." matches any window that has a name; otherwise the anchored
  // pattern needs the whole title to match.
  cmd += title.empty() ? " --name ." : " --name '^" + title + "$'";
  std::istringstream lines(run_command(cmd + " 2>/dev/null"));
  std::set<std::string> out;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) out.insert(line);
  }
  return out;
}

std::string x_new_window(pid_t pid, const std::set<std::string>& known) {
  std::string found;
  eventually([&] {
    for (const auto& w : x_windows(pid)) {
      // If several unknown windows show up at once, the one last in set order is kept.
      if (!known.contains(w)) found = w;
    }
    return !found.empty();
  });
  return found;
}

void x_keys(const std::string& window, const std::string& keys) {
  // --sync waits for the focus to land before typing, and --clearmodifiers keeps modifiers held
  // elsewhere from changing the keys.
  run_command("xdotool windowfocus --sync " + window + " key --clearmodifiers " + keys + " 2>/dev/null");
}

}  // namespace merova::testing
