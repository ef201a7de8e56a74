#include "platform/text_win.h"

#include "lib/utf16.h"

#include <memory>

namespace merova::win {

// wchar_t is UTF-16 on Windows, so the portable conversions apply as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring wide(std::string_view utf8) {
  const std::u16string units = utf16::from_utf8(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string narrow(std::wstring_view text) {
  return utf16::to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::string narrow(const wchar_t* text) { return text == nullptr ? std::string() : narrow(std::wstring_view(text)); }

std::string error_text(DWORD code) {
  constexpr DWORD kFlags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* raw = nullptr;
  // English as elsewhere in the host's texts; a system without English
  // messages gives its own language.
  DWORD n = FormatMessageW(kFlags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  if (n == 0) n = FormatMessageW(kFlags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
  std::unique_ptr<wchar_t, decltype(&LocalFree)> owned(raw, &LocalFree);
  if (n == 0 || raw == nullptr) return "Windows error " + std::to_string(code);
  std::string text = narrow(std::wstring_view(raw, n));
  // One line: the system's texts end in CR LF and may hold more lines.
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}

Error last_error() { return fail(error_text(GetLastError())); }

}  // namespace merova::win
