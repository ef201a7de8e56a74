// One update check: when to ask the user, what to tell them, how a required
// release is enforced, and the outcome text the check ends with.
//
// A check with a date is automatic (silent unless there is something to
// install, and it asks about an ordinary release at most once per date); one
// without is manual (always reports in a dialog). Checks keep no state of
// their own; any number may run at once on worker threads, each with its own
// dialogs. Never call a check on the UI thread: dialogs block until answered.
#pragma once

#include "lib/config.h"
#include "platform/dialogs.h"
#include "update/updater.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace merova {

// The UpdateCheckOutcome texts.
namespace outcome {
inline constexpr const char* kUnavailable = "unavailable";
inline constexpr const char* kUpToDate = "up-to-date";
inline constexpr const char* kCheckFailed = "check-failed";
inline constexpr const char* kSkippedPromptedToday = "skipped-prompted-today";
inline constexpr const char* kDeclined = "declined";
inline constexpr const char* kInstalling = "installing";
inline constexpr const char* kForcedDeclinedExit = "forced-declined-exit";
inline constexpr const char* kForcedInstalling = "forced-installing";
}  // namespace outcome

// Everything a check reaches outside itself. Shared by concurrent checks, so
// every function must be thread-safe.
struct UpdateEnvironment {
  UpdaterSettings settings;
  Dialogs* dialogs = nullptr;
  // Asks the application to exit with the code (a declined required update).
  std::function<void(int)> request_exit;
  // Restarts the application; used only when an install step returns
  // successfully instead of ending the process.
  std::function<void()> restart;
  InstallHooks install;
  // One diagnostic line, without its line end.
  std::function<void(const std::string&)> log;
  // Where the prompt file lives; an empty path skips the daily limit's file.
  std::function<std::filesystem::path()> app_data_dir;
  // How this copy was installed, asked at each check (not at start-up);
  // unset: `settings.bundle_type` holds.
  std::function<std::string()> installer_kind;
};

// The product's environment: settings from the compiled-in configuration and
// this installation, logging to standard error, the prompt file in the
// application data directory. `request_exit` defaults to ending the process
// at once and `restart` to starting this program again and then ending; a
// front end with a window replaces `request_exit` with its own exit request.
UpdateEnvironment make_update_environment(const HostConfig& config, Dialogs& dialogs);

// Runs one check. `today` present: automatic, absent: manual. Returns the
// outcome text; never fails. May not return at all when an install starts or
// the application restarts.
std::string run_update_check(const UpdateEnvironment& env, const std::optional<std::string>& today);

}  // namespace merova
