// Handing files and links to the user's default application through the
// Windows shell (ShellExecuteExW), without waiting for it.
#include "platform/opener.h"

#include "platform/text_win.h"

#include <objbase.h>
#include <shellapi.h>

namespace merova {
namespace {

// The shell's handlers may be COM objects: the calling thread gets an
// apartment for the call, as the shell asks.
class ComApartment {
 public:
  ComApartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  HRESULT hr_;
};

// The file-name extension whose handler opens `content_type`; empty when the
// shell should go by the file's own name.
const wchar_t* class_of(const std::string& content_type) {
  if (content_type == "application/pdf") return L".pdf";
  return nullptr;
}

Status shell_open(const std::string& target, const wchar_t* file_class) {
  if (target.find('\0') != std::string::npos) return fail(win::error_text(ERROR_INVALID_NAME));
  ComApartment apartment;
  const std::wstring file = win::wide(target);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // No asynchronous hand-over: the call may return before a DDE handler has
  // the file otherwise, and this thread does not pump messages.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (file_class != nullptr) {
    info.fMask |= SEE_MASK_CLASSNAME;
    info.lpClass = file_class;
  }
  if (!ShellExecuteExW(&info)) return win::last_error();
  return ok_status();
}

class ShellOpener final : public Opener {
 public:
  Status open_uri(const std::string& target) override { return shell_open(target, nullptr); }
  Status open_file_as(const std::string& path, const std::string& content_type) override {
    return shell_open(path, class_of(content_type));
  }
};

}  // namespace

std::unique_ptr<Opener> make_system_opener() { return std::make_unique<ShellOpener>(); }

}  // namespace merova
