#include "platform/folders.h"

#include <glib.h>

#include <cstdlib>
#include <string>

namespace merova::folders {
namespace {

constexpr const char* kAppIdentifier = "tech.vantrel.merova.desktop";

std::filesystem::path home_dir() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  return g_get_home_dir();
}

}  // namespace

std::filesystem::path app_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG path is invalid by the convention and is ignored.
  std::filesystem::path base = (xdg != nullptr && *xdg == '/') ? std::filesystem::path(xdg)
                                                                 : home_dir() / ".local" / "share";
  return base / kAppIdentifier;
}

std::filesystem::path downloads_dir() {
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

}  // namespace merova::folders
