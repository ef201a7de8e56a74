/*
 * Works out the user's folders on XDG desktops from environment variables, falling back to the
 * home folder and to GLib. home_dir feeds both app_data_dir and downloads_dir. private_temp_dir
 * tries the runtime folder first, then a folder named after the effective user id under temp_dir,
 * and last a uniquely named folder beside it, which is kept in a static guarded by a mutex and
 * shared by later calls from any thread.
 */
#include "platform/folders.h"

#include "platform/files.h"

#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace merova::folders {
namespace {

constexpr const char* kAppIdentifier = "tech.vantrel.merova.desktop";

// A HOME that is set and non-empty wins; an unset or empty one falls through to GLib's answer.
std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  return g_get_home_dir();
}

}  // namespace

std::filesystem::path app_data_dir() {
  // For example, XDG_DATA_HOME="/data" gives /data/<identifier>, while an unset value or "data"
  // gives $HOME/.local/share/<identifier>.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG path is invalid by the convention and is ignored.
  std::filesystem::path base =
      (xdg != nullptr && *xdg == '/') ? std::filesystem::path(xdg) : home_dir() / ".local" / "share";
  return base / kAppIdentifier;
}

std::filesystem::path downloads_dir() {
  // Reloaded on each call, so an edit of the user's folder settings made after start-up is seen.
  g_reload_user_special_dirs_cache();
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir != nullptr && *dir != '\0') return dir;
  return home_dir() / "Downloads";
}

std::filesystem::path temp_dir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && *tmp != '\0') return tmp;
  return "/tmp";
}

bool is_runtime_dir(const std::filesystem::path& dir) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime != nullptr && *runtime == '/' && dir == std::filesystem::path(runtime);
}

Result<std::filesystem::path> private_temp_dir() {
  // The runtime folder is used only when it is absolute and passes is_private_dir; otherwise the
  // folder under temp_dir is tried.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime == '/' && is_private_dir(runtime)) return std::filesystem::path(runtime);
  const std::filesystem::path base = temp_dir();
  // For example, euid 1000 under /tmp gives /tmp/merova-1000.
  const std::filesystem::path own = base / ("merova-" + std::to_string(::geteuid()));
  if (make_private_dir_at(own)) return own;
  // The usual name is taken by somebody else: a folder of our own beside it.
  static std::mutex mu;
  static std::optional<std::filesystem::path> fallback;
  std::lock_guard lock(mu);
  // The cached folder is checked again on every call, and a new one is made when the check fails.
  if (fallback && is_private_dir(*fallback)) return *fallback;
  auto made = make_private_dir(base, "merova-" + std::to_string(::geteuid()) + "-");
  if (!made) return fail("Could not create a private folder in " + base.string() + ": " + made.error());
  fallback = *made;
  return *made;
}

}  // namespace merova::folders
