/*
 * Runs one update check. It sets up the updater, checks the feed, then branches on whether a
 * release exists and whether its manifest marks it critical. Dialogs, logging, exit, restart and
 * the prompt-file directory all come through UpdateEnvironment, and each path returns one outcome
 * text. make_update_environment fills that environment with the process's real hooks.
 */
#include "update/update_check.h"

#include "platform/folders.h"
#include "update/prompt_file.h"

#include <cstdio>

namespace merova {
namespace {

// The product name in these texts is fixed, not a configuration value.
DialogRequest ok_box(DialogKind kind, std::string title, std::string message) {
  return {kind, std::move(title), std::move(message), "", ""};
}

class Check {
 public:
  // Holds references to env and today, so a Check must not outlive the call that created it.
  Check(const UpdateEnvironment& env, const std::optional<std::string>& today) : env_(env), today_(today) {}

  std::string run() {
    const bool manual = !today_;
    UpdaterSettings settings = env_.settings;
    // The installer kind is read at each check and overrides the configured bundle type in this
    // local copy only; env_.settings itself is unchanged.
    if (env_.installer_kind) settings.bundle_type = env_.installer_kind();
    auto updater = Updater::set_up(settings);
    if (!updater) {
      log("updater unavailable: " + updater.error());
      if (manual) {
        show(ok_box(DialogKind::Error, "Update check unavailable", "Updates aren't available for this installation."));
      }
      // For automatic checks only the log records why the check failed.
      return outcome::kUnavailable;
    }
    auto found = updater->check();
    if (!found) {
      log("check failed: " + found.error());
      if (manual)
        show(ok_box(DialogKind::Error, "Update check failed", "Couldn't check for updates: " + found.error()));
      return outcome::kCheckFailed;
    }
    // A successful check with no release means the installed version is current.
    if (!*found) {
      if (manual) {
        show(ok_box(DialogKind::Info, "You're up to date",
                    "Merova ERP v" + env_.settings.current_version + " is the latest version."));
      }
      return outcome::kUpToDate;
    }
    const Release& release = **found;
    // A critical release bypasses the daily limit and the Later choice, so it is asked on every
    // check.
    if (is_critical(release.manifest)) return required(*updater, release);
    return ordinary(*updater, release);
  }

 private:
  std::string required(const Updater& updater, const Release& release) {
    // show returns false when there are no dialogs, so in that case a required update leads
    // straight to request_exit.
    const bool accepted = show({DialogKind::Warning, "Update required",
                                "A required update (v" + release.version +
                                    ") must be installed to keep using Merova ERP.\n\nThe app will update and restart.",
                                "Update now", "Quit"});
    if (accepted) {
      install(updater, release);
      return outcome::kForcedInstalling;
    }
    if (env_.request_exit) env_.request_exit(0);
    return outcome::kForcedDeclinedExit;
  }

  std::string ordinary(const Updater& updater, const Release& release) {
    if (today_) {
      // A missing app_data_dir hook or an empty path disables the per-date limit, so every
      // automatic check may prompt.
      const auto dir = env_.app_data_dir ? env_.app_data_dir() : std::filesystem::path();
      if (!dir.empty()) {
        const auto file = dir / kPromptFileName;
        // A file holding today's date followed by a line end still matches, because white space is
        // trimmed.
        if (prompted_on(file, *today_)) return outcome::kSkippedPromptedToday;
        // Recorded before asking: a dismissed or abandoned prompt still counts.
        record_prompt(file, *today_);
      }
    }
    const bool accepted = show({DialogKind::Info, "Update available",
                                "Version " + release.version + " is available.\n\nUpdate now? The app will restart.",
                                "Update now", "Later"});
    if (!accepted) return outcome::kDeclined;
    install(updater, release);
    return outcome::kInstalling;
  }

  void install(const Updater& updater, const Release& release) {
    auto installed = updater.download_and_install(release, env_.install);
    // If restart returns, the caller still reports the installing outcome.
    if (installed) {
      log("installed " + release.version + "; relaunching");
      if (env_.restart) env_.restart();
      return;
    }
    log("download/install failed: " + installed.error());
    // An install failure is shown even in automatic checks, because the user has accepted a prompt
    // by this point.
    show(ok_box(DialogKind::Error, "Update failed", "The update could not be installed: " + installed.error()));
  }

  bool show(const DialogRequest& request) { return env_.dialogs != nullptr && env_.dialogs->show(request); }

  void log(const std::string& text) {
    if (env_.log) env_.log("[update] " + text);
  }

  const UpdateEnvironment& env_;
  const std::optional<std::string>& today_;
};

}  // namespace

UpdateEnvironment make_update_environment(const HostConfig& config, Dialogs& dialogs) {
  UpdateEnvironment env;
  env.settings = {config.updater.feed_url, config.updater.public_key, "", config.version, "unknown",
                  config.updater.ca_pem};
  // Wrapped in a lambda so the installer kind is read at each check rather than once here.
  env.installer_kind = [] { return installer_kind(); };
  env.dialogs = &dialogs;
  env.request_exit = [](int code) { end_process(code); };
  env.restart = [] {
    auto self = running_command_line();
    // When this program cannot be started again, the old version keeps running.
    if (self && start_detached(self->program, self->args)) end_process(0);
  };
  env.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  env.app_data_dir = [] { return folders::app_data_dir(); };
  return env;
}

std::string run_update_check(const UpdateEnvironment& env, const std::optional<std::string>& today) {
  // The Check is a temporary, so its references to env and today stay valid for the whole run.
  return Check(env, today).run();
}

}  // namespace merova
