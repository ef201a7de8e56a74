// The running program and starting other programs, on Windows.
#include "platform/process.h"

#include "platform/stderr_tail.h"

#include "platform/text_win.h"

#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace merova {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  HANDLE* out() { return &h_; }
  void reset() {
    // CreateFileW reports failure with INVALID_HANDLE_VALUE and other calls with null; both count
    // as empty and are never closed.
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_;
};

// One argument quoted the way CommandLineToArgvW and the C runtime read it
// back: backslashes count only before a quote.
std::wstring quoted(const std::wstring& arg) {
  // Example: `x\"` (x, backslash, quote) becomes `"x\\\""`, with 2*1+1 backslashes before the
  // quote, and `C:\my dir\` becomes `"C:\my dir\\"` so its last backslash cannot escape the
  // closing quote. An empty argument becomes `""`.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      out.append(backslashes * 2 + 1, L'\\');
    else
      out.append(backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

std::wstring command_tail(const std::vector<std::string>& args) {
  std::wstring tail;
  for (const auto& a : args) {
    if (!tail.empty()) tail += L' ';
    tail += quoted(win::wide(a));
  }
  return tail;
}

bool has_nul(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a.find('\0') != std::string::npos) return true;
  }
  return false;
}

}  // namespace

Result<CommandLine> running_command_line() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW returns the buffer size when it truncated, so only an n below the size is
    // a full path; the buffer doubles from MAX_PATH until the path fits.
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return win::last_error();
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  CommandLine line;
  line.program = std::filesystem::path(exe);
  int count = 0;
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> argv(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!argv) return win::last_error();
  // Entry 0 is the program name and is skipped.
  for (int i = 1; i < count; ++i) line.args.push_back(win::narrow(argv.get()[i]));
  return line;
}

Status start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
  // A NUL would cut the wide command line short, so such arguments are refused before anything
  // starts.
  if (has_nul(args)) return fail(win::error_text(ERROR_INVALID_PARAMETER));
  const std::wstring tail = command_tail(args);
  // The shell starts it in a normal window, elevating it when its manifest
  // asks; the host does not wait.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", program.c_str(), tail.empty() ? nullptr : tail.c_str(), nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success; smaller values are error codes, and 0 means
  // the system ran out of memory or resources.
  if (result > 32) return ok_status();
  if (result == ERROR_BAD_FORMAT || result == SE_ERR_NOASSOC) return fail("invalid updater binary format");
  // The other small values are Win32 error codes (file or path not found,
  // access denied, out of memory).
  return fail(win::error_text(result == 0 ? ERROR_OUTOFMEMORY : static_cast<DWORD>(result)));
}

Result<ProgramExit> run_and_wait(const std::filesystem::path& program, const std::vector<std::string>& args) {
  if (has_nul(args)) return fail(win::error_text(ERROR_INVALID_PARAMETER));
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle read_end, write_end;
  if (!CreatePipe(read_end.out(), write_end.out(), &inherit, 0)) return win::last_error();
  // Only the write end stays inheritable, so the child never holds the read end.
  SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  Handle null_in(
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
  Handle null_out(
      CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));

  std::wstring line = quoted(program.native());
  const std::wstring tail = command_tail(args);
  if (!tail.empty()) line += L' ' + tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_in.get();
  startup.hStdOutput = null_out.get();
  startup.hStdError = write_end.get();
  // CreateProcessW may write into the command line, which is why it gets line.data(). With
  // inheritance on, every inheritable handle of the host goes to the child, including the NUL
  // handles and the pipe's write end.
  PROCESS_INFORMATION info{};
  // By its path as given: the application name keeps it from any search.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &startup, &info)) {
    return win::last_error();
  }
  Handle process(info.hProcess), thread(info.hThread);
  // With the host's write end closed, ReadFile fails or reads 0 bytes once the child's copy is
  // gone, which ends the loop.
  write_end.reset();

  StderrTail err;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(read_end.get(), buf, sizeof buf, &n, nullptr) && n > 0) {
    err.append(buf, n);
  }
  WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  if (!GetExitCodeProcess(process.get(), &code)) return win::last_error();
  // Windows has no signals, so status is the raw exit code.
  return ProgramExit{static_cast<int>(code), err.last_line()};
}

// Copies of this program come from its NSIS installer.
std::string installer_kind() { return "nsis"; }

void use_binary_standard_streams() {
  // _O_BINARY stops the C runtime turning "\n" into "\r\n" on output and back on input.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

void end_process(int code) {
  std::fflush(nullptr);
  // std::_Exit skips atexit handlers, static destructors and stream flushing, so the streams are
  // flushed first.
  std::_Exit(code);
}

}  // namespace merova
