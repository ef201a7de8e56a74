// A reachability probe: can a TCP connection be opened to any of a few
// endpoints? No data is sent; a connection that opens is closed at once.
//
// Blocking, thread-safe, no state. Endpoints are "host:port" ("[v6]:port"
// for IPv6 literals); a host that is not a literal address is looked up
// first, outside the time-out.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace merova {

// Tries each endpoint in order and, within one endpoint, each of its
// addresses, allowing every attempt `timeout`. True at the first connection
// that opens (later endpoints are not tried); false when none does, for
// whatever reason (refused, unreachable, timed out, malformed endpoint).
bool tcp_probe(const std::vector<std::string>& endpoints, std::chrono::milliseconds timeout);

}  // namespace merova
