// The GTK shell's class, shared by its implementation files (windows and
// loop, call channel, dialogs, menu bar). Not for use outside src/platform.
#pragma once

#include "platform/shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merova {

// Owns one reference of a GObject.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* p) : p_(p) {}  // adopts a reference
  ~GRef() { reset(); }
  // Moving hands the reference over and leaves the source empty, so only one GRef ever unrefs it.
  GRef(GRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  GRef& operator=(GRef&& o) noexcept {
    if (this != &o) {
      // Drops the reference held before taking over. The self check stops x = std::move(x) from
      // unreffing the object it keeps.
      reset();
      p_ = o.p_;
      o.p_ = nullptr;
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  void reset() {
    if (p_ != nullptr) g_object_unref(p_);
    p_ = nullptr;
  }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// Dialogs is a private base, reachable only through dialogs(), which returns the shell itself.
class GtkShell final : public Shell, private Dialogs {
 public:
  explicit GtkShell(ShellOptions options);
  ~GtkShell() override;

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
    // A back pointer for the static GTK callbacks that receive only the View.
    GtkShell* shell = nullptr;
    std::string label;
    GtkWidget* window = nullptr;  // owned by GTK (toplevel)
    WebKitWebView* web_view = nullptr;
    // One per view; the script message signal on it carries this View as data.
    GRef<WebKitUserContentManager> content;
  };

  // Carries out a chosen menu entry of `window` (shell_menu.cc).
  void on_menu(GtkWidget* window, MenuRole role, const std::string& id);

 private:
  // Dialogs, for worker threads.
  bool show(const DialogRequest& request) override;

  // shell_gtk.cc
  void register_scheme();
  WebKitWebView* new_web_view(View& view);
  View* find(std::string_view label) const;
  GtkWindow* focused_window() const;
  void forget(View* view);
  void enable_automation();
  static void serve(WebKitURISchemeRequest* request, gpointer self);

  // shell_bridge.cc
  void on_message(View& view, JSCValue* message, WebKitScriptMessageReply* reply);
  static gboolean on_message_signal(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer view);
  void install_scripts(WebKitUserContentManager* content) const;

  // shell_dialogs.cc
  void show_page_alert(View& view, const std::string& text);
  void show_page_confirm(View& view, const std::string& text, std::function<void(bool)> done);

  // shell_menu.cc
  Result<GtkWidget*> build_menu_bar(GtkWidget* window);

  ShellOptions options_;
  // Captured when the shell is built, so the shell must be built on the thread that later calls
  // run(). show() compares against it.
  const std::thread::id ui_thread_ = std::this_thread::get_id();
  GRef<WebKitWebContext> context_;
  GRef<WebKitSettings> settings_;
  CallHandler call_handler_;
  ExternalOpener opener_;
  bool link_opener_ = false;
  bool native_dialogs_ = false;
  std::vector<Menu> menus_;
  AboutInfo about_;
  MenuHandler menu_handler_;
  // unique_ptr keeps each View at a fixed address while GTK signals hold it as data.
  std::vector<std::unique_ptr<View>> views_;
  bool automation_view_claimed_ = false;
  // Counts automation windows so each gets a fresh label.
  int automation_windows_ = 0;

  // Loop state, shared with threads that post work or wait for dialogs.
  struct LoopState {
    std::mutex mu;
    std::condition_variable cv;
    // running is true only while run() is in progress. Once ended is set it is never cleared; from
    // then on post() drops tasks and show() returns false.
    bool running = false;
    bool ended = false;
  };
  // Shared, so a waiting thread's copy keeps the mutex and condition variable alive.
  std::shared_ptr<LoopState> loop_ = std::make_shared<LoopState>();
};

}  // namespace merova
