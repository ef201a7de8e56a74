// "host:port" endpoints of the reachability probe, split into their parts.
#pragma once

#include <optional>
#include <string>

namespace merova {

struct HostPort {
  std::string host;  // without the brackets of an IPv6 literal
  std::string port;
};

// nullopt for a malformed endpoint (no port, no host, unclosed bracket).
inline std::optional<HostPort> split_endpoint(const std::string& endpoint) {
  const auto colon = endpoint.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == endpoint.size()) return std::nullopt;
  std::string host = endpoint.substr(0, colon);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return std::nullopt;
    host = host.substr(1, host.size() - 2);
  }
  return HostPort{host, endpoint.substr(colon + 1)};
}

}  // namespace merova
