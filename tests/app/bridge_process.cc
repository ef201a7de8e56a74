/*
 * Starts the bridge binary with posix_spawn under a minimal environment rooted at `home`, with its
 * standard input and output on pipes and its error output on /dev/null. A writer thread feeds the
 * whole input and then closes the pipe, while this thread reads output until end of file. The
 * child is then reaped and its output split into lines.
 */
#include "bridge_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace merova::testing {

BridgeRun run_bridge(const std::string& input, const std::filesystem::path& home,
                     const std::vector<std::string>& extra_args) {
  namespace fs = std::filesystem;
  BridgeRun run;
  for (const char* sub : {"data", "tmp", "run", "Downloads"}) fs::create_directories(home / sub);
  // The runtime folder is limited to its owner, as XDG_RUNTIME_DIR is expected to be.
  fs::permissions(home / "run", fs::perms::owner_all);
  std::vector<std::string> env = {
      "HOME=" + home.string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_RUNTIME_DIR=" + (home / "run").string(),
      "TMPDIR=" + (home / "tmp").string(),
      "PATH=/usr/bin:/bin",
  };
  std::vector<std::string> argv = {MEROVA_BRIDGE_BIN};
  argv.insert(argv.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> c_env, c_argv;
  for (auto& e : env) c_env.push_back(e.data());
  c_env.push_back(nullptr);
  for (auto& a : argv) c_argv.push_back(a.data());
  c_argv.push_back(nullptr);

  int to_child[2], from_child[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child, which gets only the two ends
  // duplicated onto 0 and 1; a failure here returns a run with status -1 and no lines.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, c_argv[0], &actions, nullptr, c_argv.data(), c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends so the read loop sees end of file once the child exits and
  // its output closes.
  close(to_child[0]);
  close(from_child[1]);
  if (spawned != 0) {
    close(to_child[1]);
    close(from_child[0]);
    return run;
  }
  // With SIGPIPE ignored, a child that exits before reading all input makes write fail and ends
  // the writer, instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  // Writing on its own thread lets the answers be drained at the same time; writing everything
  // first could block once both pipes are full.
  std::thread writer([fd = to_child[1], &input] {
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  });
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(from_child[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(from_child[0]);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is recorded as the negative signal number, e.g. -9 for SIGKILL.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  std::size_t start = 0;
  for (std::size_t nl = out.find('\n'); nl != std::string::npos; nl = out.find('\n', start)) {
    run.lines.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  // A last line without a trailing newline is kept.
  if (start < out.size()) run.lines.push_back(out.substr(start));
  return run;
}

}  // namespace merova::testing
