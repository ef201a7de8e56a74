// Host directories on Windows: the known folders of the signed-in user.
#include "platform/folders.h"

#include "platform/files.h"
#include "platform/text_win.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdlib>
#include <memory>

namespace merova::folders {
namespace {

constexpr const wchar_t* kAppIdentifier = L"tech.vantrel.merova.desktop";

struct CoTaskFree {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

// The known folder, or the environment's idea of it when the shell cannot
// say (a profile being set up, a stripped-down system).
std::filesystem::path known_folder(REFKNOWNFOLDERID id, const wchar_t* env, const wchar_t* under_env) {
  wchar_t* raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw);
  std::unique_ptr<wchar_t, CoTaskFree> owned(raw);
  if (SUCCEEDED(hr) && raw != nullptr && *raw != L'\0') return std::filesystem::path(raw);
  const wchar_t* value = _wgetenv(env);
  std::filesystem::path base = value != nullptr ? std::filesystem::path(value) : std::filesystem::path(L".");
  return under_env != nullptr ? base / under_env : base;
}

}  // namespace

std::filesystem::path app_data_dir() {
  return known_folder(FOLDERID_RoamingAppData, L"APPDATA", nullptr) / kAppIdentifier;
}

std::filesystem::path downloads_dir() { return known_folder(FOLDERID_Downloads, L"USERPROFILE", L"Downloads"); }

std::filesystem::path temp_dir() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) return std::filesystem::path(L".");
  std::filesystem::path dir(std::wstring(buffer, n));
  // GetTempPathW ends the folder with a separator; the host joins names itself.
  return dir.has_filename() ? dir : dir.parent_path();
}

// The user's temporary folder lies in the profile, which only the user (and
// the administrators) can open: it is private as it is, and it belongs to the
// session, so the host never removes it.
bool is_runtime_dir(const std::filesystem::path& dir) { return dir == temp_dir(); }

Result<std::filesystem::path> private_temp_dir() {
  const std::filesystem::path dir = temp_dir();
  if (auto made = make_directories(dir); !made) return fail(made.error());
  return dir;
}

}  // namespace merova::folders
