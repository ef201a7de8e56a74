// Runs the real merova-bridge once: feeds it a whole input without waiting
// for answers, closes its input and collects every answer line until it
// exits. Each run gets a private HOME, XDG folders and temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace merova::testing {

struct BridgeRun {
  std::vector<std::string> lines;  // standard output, split at '\n'
  int status = -1;                 // exit status, or -signal
};

// `extra_args` go to the program's command line.
BridgeRun run_bridge(const std::string& input, const std::filesystem::path& home,
                     const std::vector<std::string>& extra_args = {});

}  // namespace merova::testing
