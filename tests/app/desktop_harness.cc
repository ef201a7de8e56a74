/*
 * Starts the desktop program and WebKitWebDriver as child processes with a merged environment,
 * talks to the driver over HTTP through libcurl, and serves one fixed page from a loopback socket
 * for the tests. Desktop ties these together: it picks two loopback ports, points the program's
 * WebKit inspector server at one and the driver at both, then waits for the driver, a session and
 * the page bridge in that order. The first step that fails is recorded in failure_. Child reaps
 * each process through running(), and later calls and wait_exit read the status it caches in
 * status_. WebDriver keeps the session id that every session-relative call puts into its path.
 */
#include "desktop_harness.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

extern char** environ;

namespace merova::testing {
namespace {

using namespace std::chrono_literals;

// Returns pointers into items, ending with nullptr as argv and envp require; items must outlive
// the result and must not be resized while it is used.
std::vector<char*> c_strings(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (auto& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// The inherited environment is copied into a sorted map so an extra_env entry replaces a variable
// of the same name instead of adding a second copy; for example XDG_DATA_HOME=/r/data wins over an
// inherited XDG_DATA_HOME.
Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv(*e);
    const auto eq = kv.find('=');
    if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& kv : extra_env) {
    const auto eq = kv.find('=');
    env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  std::vector<std::string> env_items;
  for (const auto& [k, v] : env) env_items.push_back(k + "=" + v);
  // argv is const, so this copy supplies the mutable char* that posix_spawnp takes.
  std::vector<std::string> args = argv;
  auto c_args = c_strings(args);
  auto c_env = c_strings(env_items);
  // posix_spawnp searches PATH for the program; on failure pid_ becomes -1, which makes running()
  // false and leaves the destructor nothing to do.
  if (posix_spawnp(&pid_, c_args[0], nullptr, nullptr, c_args.data(), c_env.data()) != 0) pid_ = -1;
}

Child::~Child() {
  // SIGTERM comes first, with five seconds to exit. wait_exit's optional holds a value even for
  // exit status 0, so only a child still running after that gets SIGKILL and a blocking waitpid to
  // reap it.
  if (pid_ > 0 && running()) {
    kill(pid_, SIGTERM);
    if (!wait_exit(5s)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
}

bool Child::running() {
  // Once status_ is set the child has already been reaped, so its pid is not waited on again.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // A normal exit stores the exit code, and a death by signal stores the negated signal number,
  // e.g. -15 after SIGTERM.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return false;
}

std::optional<int> Child::wait_exit(std::chrono::seconds limit) {
  // The result is status_, which running() fills when it reaps the child; it stays empty while the
  // child runs.
  eventually([this] { return !running(); }, limit);
  return status_;
}

// The zeroed port lets the kernel pick one on bind, and getsockname reads it back; the socket is
// closed so the child process can bind that port itself.
int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

// --- WebDriver ------------------------------------------------------------

Result<Json> WebDriver::request(const std::string& method, const std::string& path, const Json& body) {
  // Each call uses its own easy handle and header list, and both are released after the transfer.
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return fail("curl_easy_init failed");
  std::string response;
  const std::string url = base_ + path;
  // A null body sends nothing, so GET and DELETE go out without a payload.
  const std::string payload = body.is_null() ? std::string() : body.dump();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 90L);
  // Any proxy set in the environment is bypassed for every host, so loopback requests reach the
  // driver directly.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  if (method == "POST") {
    // libcurl does not copy POSTFIELDS, so payload has to live until curl_easy_perform returns,
    // which it does as a local here.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(payload.size()));
  }
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
  // The unary plus turns the captureless lambda into the plain function pointer libcurl needs;
  // returning size * n tells it every byte was taken.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) -> size_t {
        static_cast<std::string*>(out)->append(data, size * n);
        return size * n;
      });
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
  // With exceptions turned off, a body that is not JSON comes back discarded and is reported
  // together with the raw text.
  Json parsed = Json::parse(response, nullptr, false);
  if (parsed.is_discarded()) return fail("not JSON: " + response);
  return parsed;
}

Status WebDriver::start_session() {
  // Empty capabilities are sent. The driver's reply carries the id under value.sessionId, and a
  // reply without it is returned whole as the error text.
  auto r = request("POST", "/session", Json{{"capabilities", Json::object()}});
  if (!r) return fail(r.error());
  const Json& value = (*r)["value"];
  if (!value.contains("sessionId")) return fail(r->dump());
  session_ = value["sessionId"].get<std::string>();
  return ok_status();
}

void WebDriver::end_session() {
  // The DELETE result is ignored, and clearing session_ makes a second call send nothing.
  if (!session_.empty()) (void)request("DELETE", "/session/" + session_);
  session_.clear();
}

// A transport failure comes back as an {"error": ...} object in place of the value. Callers that
// expect a string, array or boolean therefore treat it as a miss; for example, handle() then
// returns an empty string.
Json WebDriver::session_call(const std::string& method, const std::string& path, const Json& body) {
  auto r = request(method, "/session/" + session_ + path, body);
  if (!r) return Json{{"error", r.error()}};
  return (*r)["value"];
}

Json WebDriver::execute(const std::string& script, const Json& args) {
  return session_call("POST", "/execute/sync", Json{{"script", script}, {"args", args}});
}

// Scripts sent to /execute/async get a completion callback as their last argument and finish when
// they call it.
Json WebDriver::execute_async(const std::string& script, const Json& args) {
  return session_call("POST", "/execute/async", Json{{"script", script}, {"args", args}});
}

std::vector<std::string> WebDriver::handles() {
  Json v = session_call("GET", "/window/handles");
  std::vector<std::string> out;
  if (v.is_array()) {
    for (const auto& h : v) out.push_back(h.get<std::string>());
  }
  return out;
}

std::string WebDriver::handle() {
  Json v = session_call("GET", "/window");
  return v.is_string() ? v.get<std::string>() : std::string();
}

void WebDriver::switch_to(const std::string& handle) { session_call("POST", "/window", Json{{"handle", handle}}); }

std::string WebDriver::url() {
  Json v = session_call("GET", "/url");
  return v.is_string() ? v.get<std::string>() : std::string();
}

void WebDriver::navigate(const std::string& url) { session_call("POST", "/url", Json{{"url", url}}); }

void WebDriver::close_window() { session_call("DELETE", "/window"); }

// --- Desktop --------------------------------------------------------------

Desktop::Desktop(std::filesystem::path root) : root_(std::move(root)) {
  // mkdtemp fills in the XXXXXX in place; only a root created here is removed by the destructor.
  if (root_.empty()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "merova-desktop-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      failure_ = "mkdtemp failed";
      return;
    }
    root_ = tmpl;
    own_root_ = true;
  }
  std::filesystem::create_directories(root_ / "data");
  std::filesystem::create_directories(root_ / "cache");
  // The program's WebKit inspector server listens on the first port, and WebKitWebDriver connects
  // to it as its target while serving WebDriver on the second.
  const int inspector = free_loopback_port();
  const int driver_port = free_loopback_port();
  // --record-external names the file that opened() reads, and the XDG variables keep the program's
  // data and cache under root_.
  app_ = std::make_unique<Child>(
      std::vector<std::string>{MEROVA_DESKTOP_BIN, "--automation", "--record-external=" + (root_ / "opened").string()},
      std::vector<std::string>{"WEBKIT_INSPECTOR_SERVER=127.0.0.1:" + std::to_string(inspector),
                               "XDG_DATA_HOME=" + (root_ / "data").string(),
                               "XDG_CACHE_HOME=" + (root_ / "cache").string()});
  webdriver_ =
      std::make_unique<Child>(std::vector<std::string>{"WebKitWebDriver", "--port=" + std::to_string(driver_port),
                                                       "--target=127.0.0.1:" + std::to_string(inspector)},
                              std::vector<std::string>{});
  driver_ = std::make_unique<WebDriver>(driver_port);
  // The driver counts as up once GET /status returns JSON.
  const bool driver_up = eventually([this] { return driver_->request("GET", "/status").ok(); });
  if (!driver_up) {
    failure_ = "WebKitWebDriver did not come up";
    return;
  }
  Status session = fail("no attempt");
  // Session attempts repeat until one succeeds, but the loop stops early once the program has
  // exited. session then keeps "no attempt" or the last error, e.g. failure_ becomes "no WebDriver
  // session: no attempt".
  eventually([&] {
    if (!app_->running()) return true;
    session = driver_->start_session();
    return session.ok();
  });
  if (!session) {
    failure_ = "no WebDriver session: " + session.error();
    return;
  }
  // started_ becomes true only after the page bridge has appeared, and failure_ then stays empty.
  started_ = wait_for_bridge();
  if (!started_) failure_ = "the main page did not load";
}

Desktop::~Desktop() {
  // The session is ended while the driver still runs. Then both children are stopped through their
  // Child destructors, the driver first.
  if (driver_) driver_->end_session();
  webdriver_.reset();
  app_.reset();
  if (own_root_) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing inside a destructor.
    std::filesystem::remove_all(root_, ec);
  }
}

bool Desktop::wait_for_bridge() {
  // Both a complete document and the bridge object are required; the is_boolean check also rejects
  // the error object that session_call returns on failure.
  return eventually([this] {
    Json ready = driver_->execute("return document.readyState === 'complete' && typeof window.__MEROVA__ === 'object'");
    return ready.is_boolean() && ready.get<bool>();
  });
}

std::vector<std::string> Desktop::opened() const {
  std::vector<std::string> out;
  // A missing file yields an empty list; each line holds one URL.
  std::ifstream in(root_ / "opened");
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// --- StaticPageServer -----------------------------------------------------

StaticPageServer::StaticPageServer(std::string html) : html_(std::move(html)) {
  // The zeroed address gives port 0, so the kernel chooses the port, and port_ is read back after
  // listen.
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(listener_, reinterpret_cast<sockaddr*>(&addr), len);
  listen(listener_, 8);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // The 100 ms poll timeout lets a stop request end the loop within about that long, even when no
  // client connects.
  thread_ = std::jthread([this](std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int conn = accept(listener_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string request;
      char buf[2048];
      // Reading stops at the blank line that ends the headers, after two seconds of silence, or at
      // end of stream; the request is never parsed, since every request gets the same page.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{conn, POLLIN, 0};
        if (poll(&c, 1, 2000) <= 0) break;
        const ssize_t n = read(conn, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      // Content-Length together with Connection: close tells the client where the body ends before
      // the socket is closed.
      const std::string response =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
          std::to_string(html_.size()) + "\r\n\r\n" + html_;
      (void)!write(conn, response.data(), response.size());
      close(conn);
    }
  });
}

StaticPageServer::~StaticPageServer() {
  // The thread is stopped and joined before the listener is closed, because its loop polls and
  // accepts on that socket.
  thread_.request_stop();
  thread_.join();
  close(listener_);
}

}  // namespace merova::testing
