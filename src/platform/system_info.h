// What the host runs on, in the updater's words: the operating system and
// CPU names that select a release of the feed.
#pragma once

#include <string_view>

namespace merova::system_info {

// "linux", "darwin" or "windows"; empty on any other system.
std::string_view os_name();

// "x86_64", "aarch64", "x86" or "arm"; empty on any other CPU.
std::string_view cpu_arch();

}  // namespace merova::system_info
