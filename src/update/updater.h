// The updater machinery: set up from the build's settings, check the release
// feed, download, verify and start the installer.
//
// Network access is HTTPS only. Nothing downloaded is written to disk or run
// before its minisign signature has been verified against the configured
// public key. Thread-safe: an `Updater` is immutable after set-up and each
// operation uses its own connection.
#pragma once

#include "lib/result.h"
#include "platform/process.h"
#include "update/manifest.h"
#include "update/minisign.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace merova {

struct UpdaterSettings {
  std::string feed_url;         // may hold {{current_version}}, {{target}}, {{arch}}, {{bundle_type}}
  std::string public_key;       // base64 of the minisign public-key file
  std::string ca_file;          // extra trust anchors; empty: system store only
  std::string current_version;  // the running version
  std::string bundle_type = "unknown";
  std::string ca_pem;  // extra trust anchors compiled in (PEM text); empty: none
};

struct Release {
  std::string version;  // the offered version as the feed states it
  Manifest manifest;
  ReleaseAsset asset;
};

// How the install step reaches the running process.
struct InstallHooks {
  std::function<Result<CommandLine>()> command_line = running_command_line;
  // Ends the host once the installer runs; the default never returns.
  std::function<void(int)> end_process = [](int code) { merova::end_process(code); };
  // A verified .deb goes to the system's package installer behind the
  // desktop's privilege prompt; the package's path is the last argument.
  // apt-get (not dpkg) so that new dependencies come from the system's
  // repositories; --no-remove: an update never removes other packages.
  std::vector<std::string> package_installer = {"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "--yes",
                                                "--no-remove"};
};

// The marker argument that tells an installer it is updating a running copy.
inline constexpr const char* kUpdateMarker = "--update";

class Updater {
 public:
  // Checks the settings without network access. Fails with "Updater does not
  // have any endpoints set.", "The configured updater endpoint must use a
  // secure protocol like `https`.", "Updater does not have a public key
  // set.", the public key's decoding error, or the unsupported
  // architecture / operating system texts.
  static Result<Updater> set_up(const UpdaterSettings& settings);

  // Fetches and reads the feed. nullopt: nothing newer. Fails with the
  // transport error, "Could not fetch a valid release JSON from the remote"
  // for a status outside 200-299 (204 is nothing newer), or a manifest error.
  Result<std::optional<Release>> check() const;

  // Downloads the installer, verifies it, writes it executable into a new
  // temporary directory and starts it detached with the arguments
  // `--update -- <running program> <its arguments>`, then ends the process
  // through `hooks.end_process(0)`. Returns only when that hook returns, or
  // with the error of the step that failed (nothing is left on disk then).
  //
  // A copy installed from the Debian package ("deb") instead hands the
  // verified package to `hooks.package_installer` and waits for it; success
  // returns normally (the caller restarts the program) and the package file
  // is removed either way. Fails with "Failed to install package: " and the
  // installer's last error line, or its exit status.
  Status download_and_install(const Release& release, const InstallHooks& hooks) const;

  // The feed URL with its placeholders filled in.
  const std::string& feed_url() const { return feed_url_; }

 private:
  Updater() = default;
  Status hand_to_package_installer(const Release& release, const std::string& bytes, const InstallHooks& hooks) const;
  std::string feed_url_;
  std::string ca_file_;
  std::string ca_pem_;
  std::string bundle_type_;
  MinisignPublicKey key_;
  SemVer current_;
  std::vector<std::string> platform_keys_;
};

// Replaces each `{{name}}` and `%7B%7Bname%7D%7D` placeholder in `url`.
std::string expand_feed_url(std::string url, const std::string& current_version, const std::string& target,
                            const std::string& arch, const std::string& bundle_type);

}  // namespace merova
