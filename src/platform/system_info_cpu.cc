#include "platform/system_info.h"

namespace merova::system_info {

std::string_view cpu_arch() {
  // The CPU the program was built for is the one it runs on.
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__aarch64__)
  return "aarch64";
#elif defined(__i386__)
  return "x86";
#elif defined(__arm__)
  return "arm";
#else
  return "";
#endif
}

}  // namespace merova::system_info
