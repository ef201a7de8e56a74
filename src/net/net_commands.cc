#include "net/net_commands.h"

#include "platform/net_probe.h"

namespace merova {

std::vector<std::string> public_probe_endpoints() {
  // Two public DNS resolvers, reached over TCP: literal addresses, so no name
  // lookup can stall the probe.
  return {"1.1.1.1:53", "8.8.8.8:53"};
}

Status register_net_commands(Dispatcher& dispatcher, std::vector<std::string> endpoints,
                             std::chrono::milliseconds timeout) {
  return bind_all(dispatcher, {{"net_status", [endpoints = std::move(endpoints), timeout](const Args&) -> Outcome {
                                  return Json(tcp_probe(endpoints, timeout));
                                }}});
}

}  // namespace merova
