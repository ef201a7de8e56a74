/*
 * Implements the updater in three steps. set_up validates the settings and fills in the feed URL's
 * placeholders. check fetches the feed over HTTPS and, when the offered version is newer, picks
 * the asset for this platform. download_and_install fetches that asset and verifies its minisign
 * signature before writing anything. Other builds then write an owner-only executable into a
 * private temporary directory and start it detached, while deb builds hand the package to the
 * configured package installer and wait. A DirGuard removes the temporary directory unless
 * released, and no Updater field changes once set_up returns.
 */
#include "update/updater.h"

#include "lib/paths.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/http.h"
#include "platform/system_info.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

namespace merova {
namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes just past the inserted text, so a replacement that itself contains `from`
  // is not expanded again; e.g. replacing "a" with "aa" in "a" yields "aa" and stops.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

bool is_https(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "https";
}

// The last path segment of `url` when it is a plain file name.
std::string installer_file_name(std::string_view url) {
  // Any query or fragment is dropped first, so ".../setup-1.2.exe?sig=x" gives "setup-1.2.exe"; a
  // name that is empty, "." or "..", or holds any other character (".../dir/", ".../a%20b.exe")
  // falls back to "installer".
  url = url.substr(0, url.find_first_of("?#"));
  const size_t slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  const bool plain = !name.empty() && name != "." && name != ".." && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
  });
  return plain ? std::string(name) : "installer";
}

std::string package_file_name(std::string_view url) {
  std::string name = installer_file_name(url);
  // The name is kept only when it ends in ".deb": ".../app_1.2.deb" stays, while ".../download" or
  // the "installer" fallback becomes "update.deb".
  return name.ends_with(".deb") ? name : "update.deb";
}

// Writes the bytes, then sets the mode to exactly owner read, write and execute, so the file can
// be started while group and others get no access.
Status write_executable(const std::filesystem::path& file, const std::string& bytes) {
  if (auto written =
          write_file_replacing(file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      !written) {
    return written;
  }
  std::error_code ec;
  std::filesystem::permissions(file, std::filesystem::perms::owner_all, ec);
  // A write failure is returned as is; a permissions failure is reported with the system's message
  // and leaves the written file for the caller's DirGuard to remove.
  if (ec) return fail(ec.message());
  return ok_status();
}

// Removes a directory on every path unless released.
class DirGuard {
 public:
  explicit DirGuard(std::filesystem::path dir) : dir_(std::move(dir)) {}
  // Removal errors are swallowed through the error_code because a destructor cannot report them;
  // after release the path is empty and nothing is removed.
  ~DirGuard() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  DirGuard(const DirGuard&) = delete;
  DirGuard& operator=(const DirGuard&) = delete;
  void release() { dir_.clear(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace

std::string expand_feed_url(std::string url, const std::string& current_version, const std::string& target,
                            const std::string& arch, const std::string& bundle_type) {
  const std::pair<const char*, const std::string*> vars[] = {
      {"current_version", &current_version}, {"target", &target}, {"arch", &arch}, {"bundle_type", &bundle_type}};
  for (const auto& [name, value] : vars) {
    replace_all(url, std::string("{{") + name + "}}", *value);
    replace_all(url, std::string("%7B%7B") + name + "%7D%7D", *value);
  }
  return url;
}

Result<Updater> Updater::set_up(const UpdaterSettings& settings) {
  // The checks run in a fixed order and the first failure is returned: feed URL present and HTTPS,
  // key present and decodable, architecture known, OS known, running version parseable.
  if (settings.feed_url.empty()) return fail("Updater does not have any endpoints set.");
  if (!is_https(settings.feed_url)) {
    return fail("The configured updater endpoint must use a secure protocol like `https`.");
  }
  if (settings.public_key.empty()) return fail("Updater does not have a public key set.");
  auto key = decode_minisign_public_key(settings.public_key);
  if (!key) return fail(key.error());
  const std::string target(system_info::os_name());
  const std::string arch(system_info::cpu_arch());
  if (arch.empty()) {
    return fail("Unsupported application architecture, expected one of `x86`, `x86_64`, `arm` or `aarch64`.");
  }
  if (target.empty()) return fail("Unsupported OS, expected one of `linux`, `darwin` or `windows`.");
  auto current = parse_semver(settings.current_version);
  if (!current) return fail("invalid running version: " + current.error());

  Updater u;
  // The URL receives the version text as configured, including any leading "v", while comparisons
  // use the parsed current_.
  u.feed_url_ = expand_feed_url(settings.feed_url, settings.current_version, target, arch, settings.bundle_type);
  u.ca_file_ = settings.ca_file;
  u.ca_pem_ = settings.ca_pem;
  u.bundle_type_ = settings.bundle_type;
  u.key_ = *key;
  u.current_ = std::move(*current);
  u.platform_keys_ = platform_keys(target, arch, settings.bundle_type);
  return u;
}

Result<std::optional<Release>> Updater::check() const {
  auto response = https_get({feed_url_, "application/json", ca_file_, ca_pem_});
  if (!response) return fail(response.error());
  // A 204 is tested before the 2xx range, so it means nothing newer rather than an empty manifest
  // to parse.
  if (response->status == 204) return std::optional<Release>{};
  if (response->status < 200 || response->status > 299) {
    return fail("Could not fetch a valid release JSON from the remote");
  }
  auto manifest = parse_manifest(response->body);
  if (!manifest) return fail(manifest.error());
  // An offered version equal to or older than the running one gives nullopt, so a platform asset
  // is required only when there is an update; e.g. feed 1.2.0 against running 1.2.0 returns
  // nullopt.
  if (compare_semver(manifest->version, current_) <= 0) return std::optional<Release>{};
  auto asset = pick_asset(*manifest, platform_keys_);
  if (!asset) return fail(asset.error());
  Release release{manifest->version.text, std::move(*manifest), std::move(*asset)};
  return std::optional<Release>{std::move(release)};
}

Status Updater::download_and_install(const Release& release, const InstallHooks& hooks) const {
  auto response = https_get({release.asset.url, "application/octet-stream", ca_file_, ca_pem_});
  if (!response) return fail(response.error());
  if (response->status < 200 || response->status > 299) {
    return fail("Download request failed with status: " + std::to_string(response->status));
  }
  const std::string& bytes = response->body;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The signature covers the whole body and is checked before any byte reaches the disk; a failure
  // returns the verifier's status unchanged.
  if (auto verified = verify_minisign(key_, release.asset.signature, data); !verified) return verified;

  if (bundle_type_ == "deb") return hand_to_package_installer(release, bytes, hooks);

  // The command line is read before the temporary directory is made, so a failure here leaves
  // nothing to clean up.
  auto command_line = hooks.command_line();
  if (!command_line) return fail(command_line.error());
  auto dir = make_private_dir(folders::temp_dir(), "merova-update-");
  if (!dir) return fail("failed to create temporary directory: " + dir.error());
  DirGuard guard(*dir);
  const auto installer = *dir / installer_file_name(release.asset.url);
  if (auto written = write_executable(installer, bytes); !written) return written;

  // The installer receives the marker, a "--" separator, then the running program and its own
  // arguments, e.g. {"--update", "--", "/opt/app/app", "--flag"}.
  std::vector<std::string> args{kUpdateMarker, "--", utf8_of(command_line->program)};
  args.insert(args.end(), command_line->args.begin(), command_line->args.end());
  if (auto started = start_detached(installer, args); !started) return started;
  // The guard is released only after a successful start, since it would otherwise delete the file
  // the detached process runs from; on any earlier failure it still removes the directory.
  guard.release();  // the installer runs from there now
  hooks.end_process(0);
  return ok_status();
}

Status Updater::hand_to_package_installer(const Release& release, const std::string& bytes,
                                          const InstallHooks& hooks) const {
  // This check also protects the front() call below, which needs at least one element.
  if (hooks.package_installer.empty()) return fail("Failed to install package: no package installer");
  auto dir = make_private_dir(folders::temp_dir(), "merova-update-");
  if (!dir) return fail("failed to create temporary directory: " + dir.error());
  // The package installer runs as root and reads the file from this private
  // directory, so no other user can swap it between verification and install.
  DirGuard guard(*dir);
  const auto package = *dir / package_file_name(release.asset.url);
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (auto written = write_file_replacing(package, data); !written) return written;
  // Every element after the first becomes an argument, with the package path appended; with the
  // default hooks this runs pkexec on apt-get install --yes --no-remove <path>.
  std::vector<std::string> args(hooks.package_installer.begin() + 1, hooks.package_installer.end());
  args.push_back(utf8_of(package));
  auto ran = run_and_wait(hooks.package_installer.front(), args);
  if (!ran) return fail("Failed to install package: " + hooks.package_installer.front() + ": " + ran.error());
  // Only exit status 0 counts as installed; the guard is never released here, so the package and
  // its directory are removed on every return.
  if (ran->status == 0) return ok_status();
  // pkexec: 126 the user dismissed the prompt, 127 not authorised.
  if (ran->status == 126 || ran->status == 127) {
    return fail("Failed to install package: the administrator's authorisation was not given");
  }
  // The installer's last error line is preferred; without one the bare exit status is reported,
  // e.g. "the installer ended with status 1".
  const std::string why =
      ran->last_error.empty() ? "the installer ended with status " + std::to_string(ran->status) : ran->last_error;
  return fail("Failed to install package: " + why);
}

}  // namespace merova
