// The connectivity probe behind `net_status`: true when a TCP connection to
// one of a few well-known internet hosts opens.
#pragma once

#include "lib/dispatcher.h"

#include <chrono>
#include <string>
#include <vector>

namespace merova {

// Time allowed to each connection attempt.
inline constexpr std::chrono::milliseconds kProbeTimeout{1500};

// The endpoints the desktop host probes, in order.
std::vector<std::string> public_probe_endpoints();

// Binds `net_status` to a probe of `endpoints` (tried in order, each with
// `timeout`); it answers a boolean and never fails. Fails when the table
// refuses the name.
Status register_net_commands(Dispatcher& dispatcher, std::vector<std::string> endpoints,
                             std::chrono::milliseconds timeout = kProbeTimeout);

}  // namespace merova
