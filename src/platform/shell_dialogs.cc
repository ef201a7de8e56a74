// Native message and confirmation boxes and the About box of the GTK shell.
#include "platform/shell_gtk_internal.h"

#include <memory>
#include <optional>
#include <thread>

namespace merova {
namespace {

// Calls `done` exactly once with the dialog's response, then destroys the
// dialog. A dialog destroyed without an answer (its parent closed) counts
// as dismissed.
void on_answer(GtkWidget* dialog, std::function<void(int)> done) {
  // The state shared by the response handler and the closure's destroy notify. Both call give, and
  // given lets only the first call reach done.
  struct Answer {
    std::function<void(int)> done;
    bool given = false;
    void give(int response) {
      if (given) return;
      given = true;
      if (done) done(response);
    }
  };
  // The closure owns the answer from here on.
  auto* answer = std::make_unique<Answer>(Answer{std::move(done)}).release();
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer data) {
        // The answer is recorded before the dialog goes away. Destroying the dialog later tears
        // down this closure, and its notify then frees the Answer.
        static_cast<Answer*>(data)->give(response);
        gtk_widget_destroy(GTK_WIDGET(d));
      }),
      answer,
      +[](gpointer data, GClosure*) {
        auto* a = static_cast<Answer*>(data);
        // The first of these finds given already set and only frees the Answer; the second passes
        // GTK_RESPONSE_DELETE_EVENT, which accepted() reads as a refusal.
        a->give(GTK_RESPONSE_DELETE_EVENT);
        delete a;
      },
      GConnectFlags(0));
}

// Info and any value outside the three cases fall through to GTK_MESSAGE_INFO.
GtkMessageType message_type(DialogKind kind) {
  switch (kind) {
    case DialogKind::Warning:
      return GTK_MESSAGE_WARNING;
    case DialogKind::Error:
      return GTK_MESSAGE_ERROR;
    case DialogKind::Info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// A modal box over `parent`: one OK button when both labels are empty,
// otherwise reject and accept buttons, accept being the default.
GtkWidget* make_box(GtkWindow* parent, GtkMessageType type, const std::string& title, const std::string& message,
                    const std::string& accept, const std::string& reject) {
  // With single set, GTK supplies the OK button itself and responds with GTK_RESPONSE_OK, which
  // accepted() counts like GTK_RESPONSE_ACCEPT.
  const bool single = accept.empty() && reject.empty();
  // The message goes through "%s", so percent signs in page text are shown as they are and not
  // read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, single ? GTK_BUTTONS_OK : GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!single) {
    // A missing label falls back to a stock one, e.g. accept "_Save" with reject "" gives the
    // buttons _Cancel and _Save.
    gtk_dialog_add_button(GTK_DIALOG(dialog), reject.empty() ? "_Cancel" : reject.c_str(), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), accept.empty() ? "_OK" : accept.c_str(), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  }
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  // Lets tests and assistive tools tell our boxes from other windows.
  gtk_window_set_role(GTK_WINDOW(dialog), "merova-dialog");
  return dialog;
}

// An empty title borrows the parent window's title. With no parent, or a parent without a title,
// the result stays empty.
std::string title_for(const std::string& title, GtkWindow* parent) {
  if (!title.empty() || parent == nullptr) return title;
  const char* own = gtk_window_get_title(parent);
  return own != nullptr ? own : "";
}

bool accepted(int response) { return response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_OK; }

}  // namespace

bool GtkShell::show(const DialogRequest& request) {
  // The local copy keeps the mutex and condition variable alive for this call, however long the
  // wait lasts.
  auto loop = loop_;
  {
    std::lock_guard lock(loop->mu);
    if (loop->ended) return false;
  }
  if (std::this_thread::get_id() == ui_thread_) {
    // Not meant for the UI thread, but a nested loop beats a deadlock.
    GtkWindow* parent = focused_window();
    GtkWidget* box = make_box(parent, message_type(request.kind), title_for(request.title, parent), request.message,
                              request.accept_label, request.reject_label);
    // gtk_dialog_run spins its own loop until a response arrives, so this returns only after the
    // box is answered.
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return accepted(response);
  }

  // Filled on the UI thread under loop->mu. An empty optional means no answer yet, which the wait
  // below tells apart from a refusal.
  struct Wait {
    std::optional<bool> result;
  };
  auto wait = std::make_shared<Wait>();
  // request, wait and loop are captured by value, so the task stays valid even if this thread has
  // stopped waiting.
  post([this, request, wait, loop] {
    GtkWindow* parent = focused_window();
    GtkWidget* box = make_box(parent, message_type(request.kind), title_for(request.title, parent), request.message,
                              request.accept_label, request.reject_label);
    on_answer(box, [wait, loop](int response) {
      {
        std::lock_guard lock(loop->mu);
        wait->result = accepted(response);
      }
      loop->cv.notify_all();
    });
    gtk_widget_show_all(box);
  });
  std::unique_lock lock(loop->mu);
  // Wakes on an answer or when run() marks the loop ended. value_or turns the second case into
  // false.
  loop->cv.wait(lock, [&] { return wait->result.has_value() || loop->ended; });
  return wait->result.value_or(false);
}

void GtkShell::show_page_alert(View& view, const std::string& text) {
  GtkWidget* box =
      make_box(GTK_WINDOW(view.window), GTK_MESSAGE_INFO, title_for("", GTK_WINDOW(view.window)), text, "", "");
  // With no callback the alert's answer is dropped, and on_answer only destroys the box once it is
  // dismissed.
  on_answer(box, nullptr);
  gtk_widget_show_all(box);
}

void GtkShell::show_page_confirm(View& view, const std::string& text, std::function<void(bool)> done) {
  GtkWidget* box = make_box(GTK_WINDOW(view.window), GTK_MESSAGE_QUESTION, title_for("", GTK_WINDOW(view.window)), text,
                            "_OK", "_Cancel");
  // Any response other than OK or accept, including closing the box, reaches done as false.
  on_answer(box, [done = std::move(done)](int response) { done(accepted(response)); });
  gtk_widget_show_all(box);
}

void GtkShell::show_about() {
  GtkWidget* about = gtk_about_dialog_new();
  GtkAboutDialog* a = GTK_ABOUT_DIALOG(about);
  gtk_about_dialog_set_version(a, about_.version.c_str());
  // The author list must end with nullptr, and it is passed only when an author is set.
  const char* authors[] = {about_.author.c_str(), nullptr};
  if (!about_.author.empty()) gtk_about_dialog_set_authors(a, authors);
  gtk_about_dialog_set_comments(a, about_.comments.c_str());
  gtk_about_dialog_set_copyright(a, about_.copyright.c_str());
  if (!about_.website.empty()) {
    gtk_about_dialog_set_website(a, about_.website.c_str());
    gtk_about_dialog_set_website_label(
        a, about_.website_label.empty() ? about_.website.c_str() : about_.website_label.c_str());
  }
  gtk_window_set_transient_for(GTK_WINDOW(about), focused_window());
  gtk_window_set_modal(GTK_WINDOW(about), TRUE);
  gtk_window_set_role(GTK_WINDOW(about), "merova-about");
  // on_answer destroys the About box when it gets a response, such as its close button.
  on_answer(about, nullptr);
  gtk_widget_show_all(about);
}

}  // namespace merova
