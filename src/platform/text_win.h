// Text and error conversions shared by the Windows layers. Only files of the
// Windows build include this header.
#pragma once

#include "lib/result.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace merova::win {

// UTF-8 to UTF-16 for the wide Win32 calls; ill-formed bytes become U+FFFD.
std::wstring wide(std::string_view utf8);

// Wide text from the system to UTF-8, up to its terminating zero (or
// `length` units); an unpaired surrogate becomes U+FFFD.
std::string narrow(const wchar_t* text);
std::string narrow(std::wstring_view text);

// The system's one-line description of `code` (for example "Access is
// denied."), or "Windows error <code>" when it has none.
std::string error_text(DWORD code);

// `error_text(GetLastError())` as a failure.
Error last_error();

}  // namespace merova::win
