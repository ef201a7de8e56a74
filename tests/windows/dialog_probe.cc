// dialog_probe <program> [args...]: starts the program, waits for its first
// message box, reads the box's title and text, answers it with OK and waits
// for the program to end. Prints one JSON line: {"title", "text", "status"},
// with "timeout" set instead when no box or no end came within a minute.
// A test tool: it lets tests see a windowed program's dialog under Wine
// without a person at the display.
#include <windows.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring text_of(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

struct Search {
  DWORD pid;
  HWND box = nullptr;
};

BOOL CALLBACK find_box(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == search->pid && IsWindowVisible(window) && class_of(window) == L"#32770") {
    search->box = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK collect_static(HWND child, LPARAM data) {
  auto* text = reinterpret_cast<std::wstring*>(data);
  if (_wcsicmp(class_of(child).c_str(), L"Static") == 0) {
    const std::wstring part = text_of(child);
    if (!part.empty()) *text += (text->empty() ? L"" : L"\n") + part;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialog_probe <program> [args...]\n");
    return 2;
  }
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  for (int i = 2; i < argc; ++i) command += L" \"" + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("%s\n", nlohmann::json{{"error", "cannot start the program"}}.dump().c_str());
    return 1;
  }
  nlohmann::json out;
  Search search{process.dwProcessId};
  for (int i = 0; i < 600 && search.box == nullptr; ++i) {
    if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
    EnumWindows(&find_box, reinterpret_cast<LPARAM>(&search));
  }
  if (search.box != nullptr) {
    std::wstring text;
    EnumChildWindows(search.box, &collect_static, reinterpret_cast<LPARAM>(&text));
    out["title"] = utf8(text_of(search.box));
    out["text"] = utf8(text);
    PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  }
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    out["status"] = status;
  } else {
    out["timeout"] = true;
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
