// Drives the real merova-desktop (automation build) under the test display:
// starts it with its own data folders, attaches WebKitWebDriver to it, and
// offers the few WebDriver and X calls the tests use.
#pragma once

#include "lib/result.h"
#include "x_display.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace merova::testing {

// A child process, killed when the handle goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return pid_; }
  bool running();
  // The exit status, or nothing when it still runs after `limit` (or died
  // from a signal: -signal).
  std::optional<int> wait_exit(std::chrono::seconds limit);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

int free_loopback_port();

class WebDriver {
 public:
  explicit WebDriver(int port) : base_("http://127.0.0.1:" + std::to_string(port)) {}
  Result<Json> request(const std::string& method, const std::string& path, const Json& body = Json());
  // Session-relative calls; precondition: start_session() succeeded.
  Status start_session();
  void end_session();
  Json execute(const std::string& script, const Json& args = Json::array());
  Json execute_async(const std::string& script, const Json& args = Json::array());
  std::vector<std::string> handles();
  std::string handle();
  void switch_to(const std::string& handle);
  std::string url();
  void navigate(const std::string& url);
  void close_window();

 private:
  Json session_call(const std::string& method, const std::string& path, const Json& body = Json());
  std::string base_;
  std::string session_;
};

// One running desktop program with WebDriver attached to it.
class Desktop {
 public:
  // Data folders under `root` (kept afterwards), or a fresh temporary root.
  explicit Desktop(std::filesystem::path root = {});
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  bool started() const { return started_; }
  const std::string& failure() const { return failure_; }
  WebDriver& driver() { return *driver_; }
  Child& app() { return *app_; }
  // URLs the program handed to the (recording) default handler so far.
  std::vector<std::string> opened() const;
  // Waits until the current page is loaded and has its bridge.
  bool wait_for_bridge();

 private:
  std::filesystem::path root_;
  bool own_root_ = false;
  std::unique_ptr<Child> app_;
  std::unique_ptr<Child> webdriver_;
  std::unique_ptr<WebDriver> driver_;
  bool started_ = false;
  std::string failure_;
};

// Answers every HTTP request on a loopback port with one fixed page.
class StaticPageServer {
 public:
  explicit StaticPageServer(std::string html);
  ~StaticPageServer();
  StaticPageServer(const StaticPageServer&) = delete;
  StaticPageServer& operator=(const StaticPageServer&) = delete;
  int port() const { return port_; }

 private:
  std::string html_;
  int listener_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

}  // namespace merova::testing
