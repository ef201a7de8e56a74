// The reachability probe on Winsock: a non-blocking connect per address,
// waited for with select() up to the time-out.
#include "platform/net_probe.h"

#include "platform/endpoint.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <memory>
#include <mutex>
#include <optional>

namespace merova {
namespace {

// Winsock is started once for the process and left running: other threads
// may probe at any time until the end.
bool winsock_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    WSADATA data;
    ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

struct AddrinfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

class Socket {
 public:
  explicit Socket(SOCKET s) : s_(s) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  SOCKET get() const { return s_; }

 private:
  SOCKET s_;
};

bool connects(const addrinfo& addr, std::chrono::milliseconds timeout) {
  Socket sock(::socket(addr.ai_family, addr.ai_socktype, addr.ai_protocol));
  if (sock.get() == INVALID_SOCKET) return false;
  u_long non_blocking = 1;
  if (ioctlsocket(sock.get(), FIONBIO, &non_blocking) != 0) return false;
  if (::connect(sock.get(), addr.ai_addr, static_cast<int>(addr.ai_addrlen)) == 0) return true;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
  const auto left = std::chrono::ceil<std::chrono::microseconds>(timeout);
  timeval tv{static_cast<long>(left.count() / 1000000), static_cast<long>(left.count() % 1000000)};
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(sock.get(), &writable);
  FD_SET(sock.get(), &failed);
  // A refused connection shows in the failure set, an open one as writable.
  if (::select(0, nullptr, &writable, &failed, &tv) <= 0) return false;
  if (FD_ISSET(sock.get(), &failed)) return false;
  int error = 0;
  int len = sizeof error;
  return ::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) == 0 && error == 0;
}

}  // namespace

bool tcp_probe(const std::vector<std::string>& endpoints, std::chrono::milliseconds timeout) {
  if (!winsock_ready()) return false;
  for (const std::string& endpoint : endpoints) {
    const auto parts = split_endpoint(endpoint);
    if (!parts) continue;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* raw = nullptr;
    if (::getaddrinfo(parts->host.c_str(), parts->port.c_str(), &hints, &raw) != 0) continue;
    std::unique_ptr<addrinfo, AddrinfoFree> list(raw);
    for (const addrinfo* a = raw; a != nullptr; a = a->ai_next) {
      if (connects(*a, timeout)) return true;
    }
  }
  return false;
}

}  // namespace merova
