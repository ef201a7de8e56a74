// The WebView2 shell's class and its COM helpers, shared by its
// implementation files (windows and loop, call channel and asset serving,
// dialogs, menu bar). Not for use outside src/platform.
#pragma once

#include "platform/shell.h"

// clang-format off
#include <windows.h>
#include <objbase.h>
// clang-format on

// MinGW and the SDK's MIDL header: it includes "EventToken.h" by that name
// (the build adds a folder with that file) and wants no more than this.
#include "WebView2.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace merova {

// Owns one reference of a COM object.
template <class T>
class Com {
 public:
  Com() = default;
  explicit Com(T* p) : p_(p) {}  // adopts a reference
  ~Com() { reset(); }
  Com(const Com& o) : p_(o.p_) {
    if (p_ != nullptr) p_->AddRef();
  }
  Com& operator=(Com o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  void reset() {
    if (p_ != nullptr) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** out() {
    reset();
    return &p_;
  }
  // Another interface of the same object, or empty.
  template <class U>
  Com<U> as(REFIID iid) const {
    Com<U> other;
    if (p_ != nullptr) p_->QueryInterface(iid, reinterpret_cast<void**>(other.out()));
    return other;
  }

 private:
  T* p_ = nullptr;
};

// A COM handler object whose Invoke runs `fn`; the handler interfaces of
// WebView2 differ only in Invoke's parameters.
template <class I, class... A>
class ComHandler final : public I {
 public:
  ComHandler(REFIID iid, std::function<HRESULT(A...)> fn) : iid_(iid), fn_(std::move(fn)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == iid_) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;  // COM's own lifetime rule
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(A... args) override {
    try {
      return fn_(args...);
    } catch (...) {
      return E_FAIL;  // nothing may unwind into the web view
    }
  }

 private:
  IID iid_;
  std::function<HRESULT(A...)> fn_;
  std::atomic<ULONG> refs_{1};
};

template <class I, class... A>
Com<I> make_handler(REFIID iid, std::type_identity_t<std::function<HRESULT(A...)>> fn) {
  return Com<I>(std::make_unique<ComHandler<I, A...>>(iid, std::move(fn)).release());
}

// The text of a failed HRESULT.
std::string hresult_text(HRESULT hr);

class WinShell final : public Shell, private Dialogs {
 public:
  WinShell(ShellOptions options, Com<ICoreWebView2Environment> environment);
  ~WinShell() override;

  void prepare_call_channel(CallHandler handler) override;
  void add_link_opener(ExternalOpener opener) override;
  void add_native_dialogs() override;
  void set_menu(std::vector<Menu> menus, AboutInfo about, MenuHandler handler) override;
  Status create_window(const WindowSpec& spec) override;
  bool has_window(std::string_view label) const override;
  Status focus_window(std::string_view label) override;
  Status evaluate(std::string_view label, const std::string& script) override;
  void emit(std::string_view event, const Json& payload) override;
  void post(std::function<void()> task) override;
  Dialogs& dialogs() override { return *this; }
  void show_about() override;
  int run() override;
  void quit() override;

  // One open window.
  struct View {
    WinShell* shell = nullptr;
    std::string label;
    HWND window = nullptr;
    SIZE min_size{};  // inner size in logical pixels; 0: none
    Com<ICoreWebView2Controller> controller;
    Com<ICoreWebView2> web;
    // Work for the web view that arrived before it existed.
    std::vector<std::function<void(ICoreWebView2*)>> waiting;
  };

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK posted_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool show(const DialogRequest& request) override;

  // shell_win.cc
  LRESULT on_window_message(View& view, UINT message, WPARAM wparam, LPARAM lparam);
  void attach_web_view(View& view, HRESULT hr, ICoreWebView2Controller* controller);
  void with_web_view(View& view, std::function<void(ICoreWebView2*)> work);
  View* find(std::string_view label) const;
  View* find(HWND window) const;
  HWND focused_window() const;
  void forget(HWND window);
  void run_posted();

  // shell_win_bridge.cc
  void install_scripts(ICoreWebView2* web) const;
  Status serve_app_scheme(ICoreWebView2* web);
  void on_page_message(View& view, ICoreWebView2WebMessageReceivedEventArgs* args);
  void post_to_page(const std::string& label, const char* type, const std::string& text);

  // shell_win_dialogs.cc
  int message_box(HWND owner, const std::wstring& text, const std::wstring& title, UINT flags) const;
  void show_page_alert(View& view, const std::string& text);
  void show_page_confirm(View& view, const std::string& text, std::function<void(bool)> done);

  // shell_win_menu.cc
  Result<HMENU> build_menu_bar();
  void on_menu(View& view, size_t action);
  bool on_accelerator(View& view, UINT key);

  ShellOptions options_;
  const std::thread::id ui_thread_ = std::this_thread::get_id();
  Com<ICoreWebView2Environment> environment_;
  HWND posted_window_ = nullptr;  // receives the wake-ups of `post`
  CallHandler call_handler_;
  ExternalOpener opener_;
  bool link_opener_ = false;
  bool native_dialogs_ = false;
  std::vector<Menu> menus_;
  AboutInfo about_;
  MenuHandler menu_handler_;
  // Menu commands by their Win32 id (index + kFirstMenuId).
  struct Action {
    MenuRole role;
    std::string id;
    UINT key = 0;        // virtual key of the shortcut; 0: none
    BYTE modifiers = 0;  // FCONTROL | FSHIFT | FALT
  };
  std::vector<Action> actions_;
  std::vector<std::unique_ptr<View>> views_;

  // Loop state, shared with threads that post work or wait for dialogs.
  struct LoopState {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::function<void()>> tasks;
    bool ended = false;
  };
  std::shared_ptr<LoopState> loop_ = std::make_shared<LoopState>();
};

inline constexpr UINT kFirstMenuId = 1000;
inline constexpr UINT kPostedMessage = WM_APP + 1;

}  // namespace merova
