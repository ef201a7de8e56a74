// The WebView2 browser environment of the Windows shell.
#pragma once

#include "platform/shell_win_internal.h"

#include <filesystem>
#include <string_view>

namespace merova {

// What the user is told when the machine has no WebView2 Runtime.
inline constexpr std::string_view kRuntimeMissing =
    "The Microsoft Edge WebView2 Runtime is not installed on this computer, and Merova ERP needs it to show its "
    "window. Windows 11 includes it; on Windows 10 install the Evergreen WebView2 Runtime from "
    "https://developer.microsoft.com/microsoft-edge/webview2/ and start Merova ERP again.";

// The browser version whose interfaces this build uses (the SDK's).
inline constexpr const wchar_t* kTargetBrowserVersion = L"131.0.2903.40";

// Loads WebView2Loader.dll from the program's folder, checks for the
// runtime and creates the environment with the app's scheme registered,
// keeping the browser's data below `user_data`. Runs this thread's message
// loop until the environment is ready.
Result<Com<ICoreWebView2Environment>> create_environment(const std::filesystem::path& user_data);

}  // namespace merova
