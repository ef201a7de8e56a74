/*
 * Implements tcp_probe with POSIX sockets. Each endpoint is split by split_endpoint and resolved
 * with getaddrinfo. Each resulting address gets a non-blocking connect, waited on with poll until
 * its own deadline. Socket closes the descriptor on every return path.
 */
#include "platform/net_probe.h"

#include "platform/endpoint.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace merova {
namespace {

using Clock = std::chrono::steady_clock;

struct AddrinfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

// Not copyable, so each descriptor is closed exactly once.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool connects(const addrinfo& addr, std::chrono::milliseconds timeout) {
  // Non-blocking, so connect returns EINPROGRESS instead of waiting past the time-out.
  // Close-on-exec keeps the descriptor out of child processes.
  Socket sock(::socket(addr.ai_family, addr.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, addr.ai_protocol));
  if (sock.fd() < 0) return false;
  // A connect can complete at once, for example to a loopback address.
  if (::connect(sock.fd(), addr.ai_addr, addr.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS) return false;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The remaining time is recomputed on each turn, so retries after EINTR keep the first
    // deadline. Rounding up turns 0.3 ms left into 1 ms rather than 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock.fd(), POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t len = sizeof error;
    // Writability only means the attempt has finished; SO_ERROR tells an open connection from a
    // refused one.
    return ::getsockopt(sock.fd(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
}

}  // namespace

bool tcp_probe(const std::vector<std::string>& endpoints, std::chrono::milliseconds timeout) {
  for (const std::string& endpoint : endpoints) {
    const auto parts = split_endpoint(endpoint);
    if (!parts) continue;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port must be numeric; no service-name lookup is done.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* raw = nullptr;
    // An endpoint that fails to resolve is skipped, and the next one is tried.
    if (::getaddrinfo(parts->host.c_str(), parts->port.c_str(), &hints, &raw) != 0) continue;
    std::unique_ptr<addrinfo, AddrinfoFree> list(raw);
    for (const addrinfo* a = raw; a != nullptr; a = a->ai_next) {
      if (connects(*a, timeout)) return true;
    }
  }
  return false;
}

}  // namespace merova
