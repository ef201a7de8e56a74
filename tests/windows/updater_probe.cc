// updater_probe <feed-url> <ca-file> <public-key-base64> <program> [args...]:
// the updater's Windows path as the host runs it, against a real feed:
// checks the feed as an NSIS-installed copy of version 0.1.2, downloads,
// verifies, writes and starts the offered installer in update mode for
// <program> <args>. Prints one JSON line: {"version", "asset", "installed":
// true, "exit_code"} or {"error"}; the process-ending hook only records its
// code here.
#include "platform/process.h"
#include "update/updater.h"

#include <cstdio>
#include <optional>

using namespace merova;

namespace {

void print(const Json& out) {
  std::printf("%s\n", out.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: updater_probe <feed-url> <ca-file> <public-key-base64> <program> [args...]\n");
    return 2;
  }
  UpdaterSettings settings;
  settings.feed_url = argv[1];
  settings.ca_file = argv[2];
  settings.public_key = argv[3];
  settings.current_version = "0.1.2";
  settings.bundle_type = installer_kind();
  auto updater = Updater::set_up(settings);
  if (!updater) return print({{"error", updater.error()}}), 0;
  auto found = updater->check();
  if (!found) return print({{"error", found.error()}}), 0;
  if (!found->has_value()) return print({{"error", "nothing newer offered"}}), 0;
  const Release& release = **found;
  Json out{{"version", release.version}, {"asset", release.asset.url}};
  std::optional<int> exit_code;
  InstallHooks hooks;
  hooks.command_line = [argc, argv]() -> Result<CommandLine> {
    CommandLine line;
    line.program = std::filesystem::path(argv[4]);
    for (int i = 5; i < argc; ++i) line.args.emplace_back(argv[i]);
    return line;
  };
  hooks.end_process = [&exit_code](int code) { exit_code = code; };
  if (auto installed = updater->download_and_install(release, hooks); !installed) {
    out["error"] = installed.error();
  } else {
    out["installed"] = true;
  }
  if (exit_code) out["exit_code"] = *exit_code;
  print(out);
  return 0;
}
