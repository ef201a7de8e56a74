// The reachability probe against loopback listeners only: one that accepts,
// a port that refuses, and one whose accept queue is full so that new
// connections are never answered.
#include "platform/net_probe.h"
#include "net/net_commands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace merova {
namespace {

using namespace std::chrono_literals;

// Short enough to keep the never-answering cases quick.
constexpr std::chrono::milliseconds kTimeout = 300ms;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// A loopback TCP socket on a free port, listening (with `backlog`) or only
// bound, which makes the port refuse connections.
class Port {
 public:
  static Port listening(int backlog = 8) { return Port(true, backlog); }
  static Port refusing() { return Port(false, 0); }

  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // True when a connection waits in the accept queue.
  bool has_pending_connection() const { return readable(fd_.get()); }

  // Fills the accept queue until a further connection stays unanswered, so
  // the probe's own attempt hangs until its time-out. The filling clients
  // stay open with the port.
  void stop_answering() {
    for (int i = 0; i < 16; ++i) {
      Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
      ASSERT_GE(client.get(), 0);
      (void)::connect(client.get(), reinterpret_cast<const sockaddr*>(&addr_), sizeof addr_);
      pollfd p{client.get(), POLLOUT, 0};
      const bool answered = ::poll(&p, 1, 200) == 1;
      fillers_.push_back(std::move(client));
      if (!answered) return;
    }
    FAIL() << "the accept queue never filled up";
  }

 private:
  Port(bool listen, int backlog) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    addr_.sin_family = AF_INET;
    addr_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr_;
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr*>(&addr_), len) != 0 ||
        ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr_), &len) != 0 ||
        (listen && ::listen(fd_.get(), backlog) != 0)) {
      ADD_FAILURE() << "cannot set up a loopback port";
    }
    port_ = ntohs(addr_.sin_port);
  }

  Fd fd_;
  sockaddr_in addr_{};
  int port_ = 0;
  std::vector<Fd> fillers_;
};

TEST(NetProbe, AcceptingFirstEndpointWinsWithoutTryingTheSecond) {
  Port first = Port::listening(), second = Port::listening();
  EXPECT_TRUE(tcp_probe({first.endpoint(), second.endpoint()}, kTimeout));
  EXPECT_TRUE(first.has_pending_connection());
  EXPECT_FALSE(second.has_pending_connection());
}

TEST(NetProbe, RefusedEverywhereIsFalse) {
  Port first = Port::refusing(), second = Port::refusing();
  EXPECT_FALSE(tcp_probe({first.endpoint(), second.endpoint()}, kTimeout));
}

TEST(NetProbe, NeverAnsweringEndpointTimesOut) {
  Port silent = Port::listening(0);
  silent.stop_answering();
  EXPECT_FALSE(tcp_probe({silent.endpoint()}, kTimeout));
}

// A failed or hung first endpoint moves on to the second.
TEST(NetProbe, FallsBackToTheSecondEndpoint) {
  Port refusing = Port::refusing(), silent = Port::listening(0), accepting = Port::listening();
  silent.stop_answering();
  const std::vector<std::string> firsts = {
      refusing.endpoint(), silent.endpoint(), "not an endpoint", "127.0.0.1:", ":53", "[::1:53", "127.0.0.1:port"};
  for (const std::string& first : firsts) {
    EXPECT_TRUE(tcp_probe({first, accepting.endpoint()}, kTimeout)) << first;
    EXPECT_FALSE(tcp_probe({first}, kTimeout)) << first;
  }
  EXPECT_FALSE(tcp_probe({}, kTimeout));
}

TEST(NetProbe, BracketedIpv6Loopback) {
  Fd fd(::socket(AF_INET6, SOCK_STREAM, 0));
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  socklen_t len = sizeof addr;
  if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  ASSERT_EQ(::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  ASSERT_EQ(::listen(fd.get(), 4), 0);
  EXPECT_TRUE(tcp_probe({"[::1]:" + std::to_string(ntohs(addr.sin6_port))}, kTimeout));
}

// The command answers a plain boolean, never an error.
TEST(NetStatusCommand, AnswersABoolean) {
  Port accepting = Port::listening(), refusing = Port::refusing();
  struct Case {
    std::vector<std::string> endpoints;
    bool expected;
  };
  for (const Case& c : {Case{{refusing.endpoint(), accepting.endpoint()}, true}, Case{{refusing.endpoint()}, false}}) {
    WorkerPool pool;
    Dispatcher dispatcher(pool);
    ASSERT_TRUE(register_net_commands(dispatcher, c.endpoints, kTimeout));
    std::optional<Outcome> out;
    ASSERT_TRUE(dispatcher.dispatch("net_status", Json::object(), [&](Outcome o) { out.emplace(std::move(o)); }));
    ASSERT_TRUE(out && out->ok());
    EXPECT_EQ((*out)->value(), Json(c.expected));
  }
}

}  // namespace
}  // namespace merova
