// Windows, the UI loop and posted work of the WebView2 shell.
#include "platform/shell_pages.h"
#include "platform/shell_win_environment.h"
#include "platform/shell_win_internal.h"
#include "platform/text_win.h"

#include <algorithm>
#include <cstdio>

namespace merova {
namespace {

// Class of every app window; its user data holds the window's View, which window_proc reads on
// each message.
constexpr const wchar_t* kWindowClass = L"MerovaWindow";
// Class of the message-only window whose procedure drains the posted-task queue on the UI thread.
constexpr const wchar_t* kPostedClass = L"MerovaPosted";

HINSTANCE instance() { return GetModuleHandleW(nullptr); }

// Registers both classes; a class that is already registered is accepted, so a repeated call does
// not fail.
Status register_classes() {
  WNDCLASSEXW window{};
  window.cbSize = sizeof(window);
  window.lpfnWndProc = &WinShell::window_proc;
  window.hInstance = instance();
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Win32 takes a system colour as a brush when given the colour index plus one.
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  // The program's icon resource, when the build has one.
  window.hIcon = LoadIconW(instance(), MAKEINTRESOURCEW(1));
  window.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return win::last_error();
  WNDCLASSEXW posted{};
  posted.cbSize = sizeof(posted);
  posted.lpfnWndProc = &WinShell::posted_proc;
  posted.hInstance = instance();
  posted.lpszClassName = kPostedClass;
  if (RegisterClassExW(&posted) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return win::last_error();
  return ok_status();
}

// Outer window size for an inner size in logical pixels at `dpi`.
SIZE outer_size(int width, int height, bool menu, UINT dpi) {
  // Scales the logical size to device pixels, then adds frame, caption and, if asked, menu bar;
  // e.g. 800 logical pixels at dpi 144 become MulDiv(800, 144, 96) = 1200 before the frame is
  // added.
  RECT r{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, menu ? TRUE : FALSE, 0, dpi);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

// Order matters: COM is started in a single-threaded apartment before the WebView2 environment is
// made, DPI awareness is set before any window exists, and the classes are registered before the
// WinShell constructor creates its posted window.
Result<std::unique_ptr<Shell>> make_shell(ShellOptions options) {
  if (options.assets == nullptr) return fail("no asset table to serve");
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(com)) return fail("cannot start COM: " + hresult_text(com));
  // Its result is not checked: if the call fails, the shell goes on with whatever awareness the
  // process already has.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  if (auto registered = register_classes(); !registered) return fail(registered.error());
  auto environment = create_environment(options.data_dir / "webview");
  if (!environment) return fail(environment.error());
  auto shell = std::make_unique<WinShell>(std::move(options), std::move(*environment));
  return std::unique_ptr<Shell>(std::move(shell));
}

// Writes the line to stderr for a console, then shows it in an error box that asks to come to the
// foreground.
void report_fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  // A windowed program has no console to show the line: say it in a box.
  MessageBoxW(nullptr, win::wide(text).c_str(), L"Merova ERP", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// The posted window is message-only (HWND_MESSAGE), so it is never shown. It stores `this` so
// posted_proc can reach the shell.
WinShell::WinShell(ShellOptions options, Com<ICoreWebView2Environment> environment)
    : options_(std::move(options)), environment_(std::move(environment)) {
  posted_window_ = CreateWindowExW(0, kPostedClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance(), nullptr);
  SetWindowLongPtrW(posted_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Under the lock, marks the loop ended and drops queued tasks, so later post() calls from worker
// threads add nothing; then wakes every waiter on the condition variable.
WinShell::~WinShell() {
  {
    std::lock_guard lock(loop_->mu);
    loop_->ended = true;
    loop_->tasks.clear();
  }
  loop_->cv.notify_all();
  while (!views_.empty()) DestroyWindow(views_.back()->window);
  if (posted_window_ != nullptr) DestroyWindow(posted_window_);
}

// Stored only; each page message reaches it through PageSide::calls.
void WinShell::prepare_call_channel(CallHandler handler) { call_handler_ = std::move(handler); }

// The flag also decides, in install_scripts, whether web views attached from now on get the link
// script.
void WinShell::add_link_opener(ExternalOpener opener) {
  opener_ = std::move(opener);
  link_opener_ = true;
}

// Takes effect for web views attached after this call, whose documents then get the dialog script.
void WinShell::add_native_dialogs() { native_dialogs_ = true; }

// Stored only; create_window builds a separate menu bar from menus_ for each window that asks for
// one.
void WinShell::set_menu(std::vector<Menu> menus, AboutInfo about, MenuHandler handler) {
  menus_ = std::move(menus);
  about_ = std::move(about);
  menu_handler_ = std::move(handler);
}

// Labels are unique: a second window with an open label is refused, which lets find(label) return
// at most one view.
Status WinShell::create_window(const WindowSpec& spec) {
  if (find(spec.label) != nullptr) return fail("a window labelled " + spec.label + " is already open");
  HMENU menu = nullptr;
  if (spec.with_menu && !menus_.empty()) {
    auto bar = build_menu_bar();
    if (!bar) return fail(bar.error());
    menu = *bar;
  }
  // Centred on the primary monitor's work area.
  const UINT dpi = GetDpiForSystem();
  // Uses the system DPI, since the window does not exist yet to have its own.
  const SIZE size = outer_size(spec.width, spec.height, menu != nullptr, dpi);
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (spec.centered) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& work = info.rcWork;
    // A window larger than the work area is clamped to its top-left corner by the max with 0; e.g.
    // a work area 1920 wide and a window 1216 wide give x = left + 352.
    x = work.left + std::max(0L, (work.right - work.left - size.cx) / 2);
    y = work.top + std::max(0L, (work.bottom - work.top - size.cy) / 2);
  }
  // The View is owned by views_ through a unique_ptr; its address goes to CreateWindowExW as the
  // creation parameter that window_proc stores.
  auto view = std::make_unique<View>();
  view->shell = this;
  view->label = spec.label;
  view->min_size = {spec.min_width, spec.min_height};
  // The window procedure finds its view from the first message on.
  HWND window = CreateWindowExW(0, kWindowClass, win::wide(spec.title).c_str(), WS_OVERLAPPEDWINDOW, x, y, size.cx,
                                size.cy, nullptr, menu, instance(), view.get());
  if (window == nullptr) {
    // The error is read before DestroyMenu, which could replace the thread's last error.
    const Error why = win::last_error();
    if (menu != nullptr) DestroyMenu(menu);
    return fail(why.text);
  }
  view->window = window;
  // The reference stays valid after the move: moving the unique_ptr does not move the View it
  // owns.
  View& v = *view;
  views_.push_back(std::move(view));

  // The handler captures the HWND, not the View, and looks the view up again, since the view may
  // have been erased by then.
  auto created =
      make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
          IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
          [this, window](HRESULT hr, ICoreWebView2Controller* controller) {
            // The window may have closed while the web view was being made.
            if (View* target = find(window)) attach_web_view(*target, hr, controller);
            return S_OK;
          });
  const std::string url = app_page_url(spec.path);
  // Queued in view.waiting because the web view does not exist yet; it runs at the end of
  // attach_web_view, after the scripts and the scheme handler are installed, so the first page
  // already gets them.
  with_web_view(v, [url](ICoreWebView2* web) { web->Navigate(win::wide(url).c_str()); });
  const HRESULT hr = environment_->CreateCoreWebView2Controller(window, created.get());
  if (FAILED(hr)) {
    // WM_DESTROY then removes the view, and quits the loop if it was the only window.
    DestroyWindow(window);
    return fail("cannot create the web view: " + hresult_text(hr));
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return ok_status();
}

// Finishes one window's web view after asynchronous creation; on any failure it destroys the
// window, which removes the view through forget().
void WinShell::attach_web_view(View& view, HRESULT hr, ICoreWebView2Controller* controller) {
  if (FAILED(hr) || controller == nullptr) {
    message_box(view.window, win::wide("The window's web view could not be created: " + hresult_text(hr)),
                L"Merova ERP", MB_OK | MB_ICONERROR);
    DestroyWindow(view.window);
    return;
  }
  // COM in-parameters are borrowed: the added reference is what lets the view keep the controller
  // past this callback.
  controller->AddRef();
  view.controller = Com<ICoreWebView2Controller>(controller);
  if (FAILED(controller->get_CoreWebView2(view.web.out())) || !view.web) {
    DestroyWindow(view.window);
    return;
  }
  ICoreWebView2* web = view.web.get();
  Com<ICoreWebView2Settings> settings;
  if (SUCCEEDED(web->get_Settings(settings.out())) && settings) {
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    // Set only when the runtime offers ICoreWebView2Settings8; older runtimes skip it.
    if (auto eight = settings.as<ICoreWebView2Settings8>(IID_ICoreWebView2Settings8)) {
      eight->put_IsReputationCheckingRequired(FALSE);
    }
  }
  // Scripts and the app-scheme handler come before the queued Navigate runs below, so no app page
  // loads without them.
  install_scripts(web);
  if (auto served = serve_app_scheme(web); !served) {
    message_box(view.window, win::wide(served.error()), L"Merova ERP", MB_OK | MB_ICONERROR);
    DestroyWindow(view.window);
    return;
  }
  // One token is reused and overwritten by each registration; none of these handlers is removed by
  // token here.
  EventRegistrationToken token{};
  HWND window = view.window;
  web->add_WebMessageReceived(make_handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                                           ICoreWebView2WebMessageReceivedEventArgs*>(
                                  IID_ICoreWebView2WebMessageReceivedEventHandler,
                                  [this, window](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
                                    if (View* v = find(window)) on_page_message(*v, args);
                                    return S_OK;
                                  })
                                  .get(),
                              &token);
  // window.close() in the page closes the window.
  web->add_WindowCloseRequested(make_handler<ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>(
                                    IID_ICoreWebView2WindowCloseRequestedEventHandler,
                                    [window](ICoreWebView2*, IUnknown*) {
                                      // Posted rather than handled at once: WM_CLOSE arrives
                                      // through the message loop, where default handling destroys
                                      // the window.
                                      PostMessageW(window, WM_CLOSE, 0, 0);
                                      return S_OK;
                                    })
                                    .get(),
                                &token);
  // No pop-up windows of the browser's own.
  web->add_NewWindowRequested(make_handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                                           ICoreWebView2NewWindowRequestedEventArgs*>(
                                  IID_ICoreWebView2NewWindowRequestedEventHandler,
                                  [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
                                    // Marked handled without supplying a window, so the browser
                                    // opens nothing; external links go through the link-opener
                                    // script instead.
                                    args->put_Handled(TRUE);
                                    return S_OK;
                                  })
                                  .get(),
                              &token);
  // The arguments are not inspected, so the callback gets the window's label after every
  // navigation, whether it succeeded or not.
  if (options_.page_loaded) {
    web->add_NavigationCompleted(make_handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                                              ICoreWebView2NavigationCompletedEventArgs*>(
                                     IID_ICoreWebView2NavigationCompletedEventHandler,
                                     [this, window](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
                                       if (View* v = find(window)) options_.page_loaded(v->label);
                                       return S_OK;
                                     })
                                     .get(),
                                 &token);
  }
  // Menu shortcuts typed while the page has the focus.
  controller->add_AcceleratorKeyPressed(
      make_handler<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                   ICoreWebView2AcceleratorKeyPressedEventArgs*>(
          IID_ICoreWebView2AcceleratorKeyPressedEventHandler,
          [this, window](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            COREWEBVIEW2_KEY_EVENT_KIND kind{};
            UINT key = 0;
            args->get_KeyEventKind(&kind);
            args->get_VirtualKey(&key);
            const bool down =
                kind == COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || kind == COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
            View* v = find(window);
            // Only key-down events are checked; when on_accelerator takes the key, Handled keeps
            // it from reaching the page.
            if (down && v != nullptr && on_accelerator(*v, key)) args->put_Handled(TRUE);
            return S_OK;
          })
          .get(),
      &token);

  // The web view fills the client area from the start; WM_SIZE keeps it that way afterwards.
  RECT bounds{};
  GetClientRect(view.window, &bounds);
  controller->put_Bounds(bounds);
  controller->put_IsVisible(TRUE);
  controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  // Moved out and cleared, since a moved-from vector's contents are unspecified; with view.web now
  // set, later with_web_view calls run at once instead of queueing.
  auto waiting = std::move(view.waiting);
  view.waiting.clear();
  for (auto& work : waiting) work(web);
}

// Runs `work` now if the web view exists, otherwise queues it for attach_web_view; queued work is
// dropped with the view if the window closes first.
void WinShell::with_web_view(View& view, std::function<void(ICoreWebView2*)> work) {
  if (view.web) return work(view.web.get());
  view.waiting.push_back(std::move(work));
}

LRESULT CALLBACK WinShell::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE carries the View pointer given to CreateWindowExW.
  if (message == WM_NCCREATE) {
    // From here on the view knows its window, before CreateWindowExW returns.
    auto* created = static_cast<View*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    created->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE (WM_GETMINMAXINFO comes first) and those after forget()
  // cleared the pointer get default handling.
  if (view == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return view->shell->on_window_message(*view, message, wparam, lparam);
}

LRESULT WinShell::on_window_message(View& view, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = view.window;
  switch (message) {
    case WM_SIZE:
      if (view.controller) {
        RECT bounds{};
        GetClientRect(window, &bounds);
        view.controller->put_Bounds(bounds);
      }
      return 0;
    case WM_MOVE:
    case WM_MOVING:
      // Tells the web view its window moved; break still lets DefWindowProcW handle the move.
      if (view.controller) view.controller->NotifyParentWindowPositionChanged();
      break;
    case WM_ACTIVATE:
      // Whenever the window becomes active, focus goes back into the page.
      if (LOWORD(wparam) != WA_INACTIVE && view.controller) {
        view.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
      }
      break;
    case WM_GETMINMAXINFO:
      // The minimum is kept in logical pixels and converted with the window's current DPI each
      // time, so it follows moves between monitors.
      if (view.min_size.cx > 0 || view.min_size.cy > 0) {
        const SIZE min =
            outer_size(view.min_size.cx, view.min_size.cy, GetMenu(window) != nullptr, GetDpiForWindow(window));
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {min.cx, min.cy};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // Applies the rectangle the system suggests for the new DPI.
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_COMMAND:
      // A high word of 0 marks a menu command; ids from kFirstMenuId up map to indexes, so
      // kFirstMenuId + 3 becomes 3.
      if (HIWORD(wparam) == 0 && LOWORD(wparam) >= kFirstMenuId) {
        on_menu(view, LOWORD(wparam) - kFirstMenuId);
        return 0;
      }
      break;
    case WM_DESTROY:
      forget(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Clears the user data first so later messages to the dying window reach DefWindowProcW, not the
// freed View; the controller is closed before its view is erased, and the last window ends the
// loop.
void WinShell::forget(HWND window) {
  auto it = std::find_if(views_.begin(), views_.end(), [window](const auto& v) { return v->window == window; });
  if (it == views_.end()) return;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if ((*it)->controller) (*it)->controller->Close();
  views_.erase(it);
  if (views_.empty()) quit();
}

WinShell::View* WinShell::find(std::string_view label) const {
  for (const auto& v : views_) {
    if (v->label == label) return v.get();
  }
  return nullptr;
}

WinShell::View* WinShell::find(HWND window) const {
  for (const auto& v : views_) {
    if (v->window == window) return v.get();
  }
  return nullptr;
}

bool WinShell::has_window(std::string_view label) const { return find(label) != nullptr; }

// A minimised window is restored before it is brought forward.
Status WinShell::focus_window(std::string_view label) {
  View* v = find(label);
  if (v == nullptr) return fail("no window labelled " + std::string(label));
  if (IsIconic(v->window)) ShowWindow(v->window, SW_RESTORE);
  SetForegroundWindow(v->window);
  return ok_status();
}

// The script's result is ignored; before the web view exists the script waits in the view's queue.
Status WinShell::evaluate(std::string_view label, const std::string& script) {
  View* v = find(label);
  if (v == nullptr) return fail("no window labelled " + std::string(label));
  with_web_view(*v, [text = win::wide(script)](ICoreWebView2* web) { web->ExecuteScript(text.c_str(), nullptr); });
  return ok_status();
}

// Prefers the active window if it is one of ours, then the window labelled "main", then the first
// one, else null.
HWND WinShell::focused_window() const {
  HWND active = GetActiveWindow();
  if (find(active) != nullptr) return active;
  if (View* main = find("main")) return main->window;
  return views_.empty() ? nullptr : views_.front()->window;
}

void WinShell::emit(std::string_view event, const Json& payload) {
  const Json message{{"event", std::string(event)}, {"payload", payload}};
  // Serialised on the caller's thread; invalid UTF-8 is replaced instead of throwing.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Delivery runs on the UI thread through post(), which walks views_ there.
  post([this, text = std::move(text)] {
    for (const auto& v : views_) post_to_page(v->label, "merova:event", text);
  });
}

// Safe to call from any thread; after the loop has ended the task is dropped silently.
void WinShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(loop_->mu);
    if (loop_->ended) return;
    loop_->tasks.push_back(std::move(task));
  }
  // One message per task, but run_posted drains the whole queue, so some messages find it empty.
  PostMessageW(posted_window_, kPostedMessage, 0, 0);
}

LRESULT CALLBACK WinShell::posted_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kPostedMessage) {
    if (auto* shell = reinterpret_cast<WinShell*>(GetWindowLongPtrW(window, GWLP_USERDATA))) shell->run_posted();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void WinShell::run_posted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(loop_->mu);
      // The lock is released before the task runs, so a task may call post() without deadlocking.
      if (loop_->tasks.empty()) return;
      task = std::move(loop_->tasks.front());
      loop_->tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A failing task must not unwind through the message loop.
    }
  }
}

int WinShell::run() {
  // With no window, no WM_QUIT would ever come, so the loop is skipped.
  if (!views_.empty()) {
    MSG msg;
    // GetMessageW returns -1 on error and 0 on WM_QUIT; testing > 0 ends the loop on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  {
    std::lock_guard lock(loop_->mu);
    loop_->ended = true;
    loop_->tasks.clear();
  }
  // Threads waiting for a dialog get "not accepted".
  loop_->cv.notify_all();
  return 0;
}

void WinShell::quit() { PostQuitMessage(0); }

}  // namespace merova
