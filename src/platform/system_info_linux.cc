/*
 * Reports the operating system name for builds that run on Linux.
 */
#include "platform/system_info.h"

namespace merova::system_info {

std::string_view os_name() { return "linux"; }

}  // namespace merova::system_info
