// The window shell: top-level windows with a web view on the app's own URL
// scheme, the page<->host call channel, the built-in page behaviours, the
// native menu bar, About box and dialogs, and the UI event loop.
//
// Pages live at merova://localhost/<path> and are answered from an asset
// table; unknown paths get "index.html". Every page of the app's origin gets,
// before its own scripts run:
//
//   window.__MEROVA__ = {
//     invoke(cmd, args?) -> Promise   // resolves with the JSON result,
//                                     // rejects with the error text itself
//     listen(event, handler) -> unsubscribe function
//   }
//
// Pages of any other origin get no bridge and no answer to anything they
// send: the host side of the channel exists only in an isolated script world
// that is set up in top-level pages of the app's origin alone.
//
// Thread safety: everything runs on the UI thread (the one that called
// `make_shell` and `run`), except `emit`, `post` and `dialogs().show`,
// which may be called from any thread.
#pragma once

#include "lib/dispatcher.h"
#include "lib/menu_model.h"
#include "lib/result.h"
#include "platform/dialogs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace merova {

struct AssetTable;

inline constexpr std::string_view kAppScheme = "merova";
inline constexpr std::string_view kAppOrigin = "merova://localhost";

struct WindowSpec {
  std::string label;
  std::string title;
  std::string path;  // page of the app, relative to the origin ("index.html")
  int width = 0;     // inner size in logical pixels
  int height = 0;
  int min_width = 0;  // 0: no minimum
  int min_height = 0;
  bool centered = true;
  bool with_menu = false;  // carries the menu bar set by `set_menu`
};

// Receives one page call. Returns false to decline it (the shell then
// answers "Command {name} not found"); otherwise `reply` is called exactly
// once, from any thread. The handler takes `args` over (a record may be
// large) and overwrites their texts when the call is done.
using CallHandler = std::function<bool(std::string_view name, Json args, Reply reply)>;

// Hands a URL to the operating system's default handler. Only URLs with the
// schemes "http:", "https:", "mailto:" and "tel:" ever reach it.
using ExternalOpener = std::function<Status(const std::string& url)>;

// Called on the UI thread with the identifier of a chosen Own menu entry.
using MenuHandler = std::function<void(const std::string& id)>;

struct ShellOptions {
  const AssetTable* assets = nullptr;  // must outlive the shell
  std::filesystem::path data_dir;      // persistent Web Storage lives below it
  // Test builds only: let WebKitWebDriver drive every window.
  bool automation = false;
  // Called on the UI thread whenever a window's page has finished loading.
  std::function<void(const std::string& label)> page_loaded = {};
  // The name the desktop shows for the program.
  std::string application_name = {};
  // The program's identity towards the desktop: the window's WM_CLASS (both
  // parts) and Wayland app id, so that docks group the window under the
  // desktop entry of this name (its StartupWMClass).
  std::string application_id = {};
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Start-up, in this order, before the first window is created.
  // The call channel: every page call goes to `handler`.
  virtual void prepare_call_channel(CallHandler handler) = 0;
  // External-link opener: qualifying link clicks go to `opener`.
  virtual void add_link_opener(ExternalOpener opener) = 0;
  // Native `window.alert` and `window.confirm`.
  virtual void add_native_dialogs() = 0;
  // The menu bar of windows created `with_menu`, its About box and the
  // handler of its Own entries. Built when such a window is created.
  virtual void set_menu(std::vector<Menu> menus, AboutInfo about, MenuHandler handler) = 0;

  // Creates and shows a window loading `spec.path`; fails with the shell's
  // text when the window or its menu bar cannot be built, or when a window
  // with that label is open.
  virtual Status create_window(const WindowSpec& spec) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  // Raises and focuses a window; fails when none has that label.
  virtual Status focus_window(std::string_view label) = 0;
  // Runs `script` in the window's page without waiting for it; fails when
  // none has that label.
  virtual Status evaluate(std::string_view label, const std::string& script) = 0;

  // Delivers a host event to every app page of every window. Any thread.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  // Runs `task` on the UI thread soon. Any thread; dropped after the loop
  // has ended.
  virtual void post(std::function<void()> task) = 0;

  // Native modal boxes for worker threads; they wait while the UI runs. A
  // box without a title takes the title of the window it belongs to.
  virtual Dialogs& dialogs() = 0;
  // Shows the About box over the focused window.
  virtual void show_about() = 0;

  // Runs the UI loop until the last window has closed or `quit` is called.
  // Returns 0. Dialog requests still waiting are then answered "not
  // accepted" and later ones are refused the same way.
  virtual int run() = 0;
  virtual void quit() = 0;
};

// The GTK 3 + WebKitGTK shell. Fails with the toolkit's reason when there is
// no display.
Result<std::unique_ptr<Shell>> make_gtk_shell(ShellOptions options);

// The system's shell: GTK 3 + WebKitGTK on Linux (make_gtk_shell); on
// Windows one Win32 window per WebView2 view, failing with a text for the
// user when the WebView2 Runtime or its loader is missing.
Result<std::unique_ptr<Shell>> make_shell(ShellOptions options);

// Tells the user why the program cannot go on: a line on standard error,
// and on Windows, where a windowed program has no console, a message box.
void report_fatal(const std::string& text);

// Whether `url` may be handed to the default handler: its scheme is one of
// "http:", "https:", "mailto:", "tel:" (case-insensitive).
bool is_external_scheme(std::string_view url);

}  // namespace merova
