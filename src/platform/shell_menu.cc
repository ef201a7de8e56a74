// The native menu bar of the GTK shell, built from the plain menu tree.
#include "platform/shell_gtk_internal.h"

#include <cctype>
#include <memory>

namespace merova {
namespace {

// "&" marks the access key; GTK uses "_" for that and "__" for a literal "_".
std::string mnemonic(const std::string& text) {
  // e.g. "Save &As_x" becomes "Save _As__x" and "R&&D" becomes "R&D". A lone trailing "&" becomes
  // a trailing "_".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
    } else if (c == '&') {
      out += '_';
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// "Ctrl+Shift+Z" -> "<Control><Shift>z"; an empty string when malformed.
std::string gtk_accelerator(const std::string& text) {
  // Every part before the last "+" must be a modifier name spelled as listed. The last part is the
  // key and is lowercased only when it is one character, so "Ctrl+F5" gives "<Control>F5". "Ctrl+"
  // and "Hyper+X" give "".
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = text.find('+', start);
    std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    if (plus == std::string::npos) {
      if (part.size() == 1) part[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
      return part.empty() ? std::string() : out + part;
    }
    if (part == "Ctrl" || part == "Control") {
      out += "<Control>";
    } else if (part == "Shift") {
      out += "<Shift>";
    } else if (part == "Alt") {
      out += "<Alt>";
    } else if (part == "Super" || part == "Meta" || part == "Cmd") {
      out += "<Super>";
    } else {
      return {};
    }
    start = plus + 1;
  }
}

// Everything the activate handler needs to call on_menu for one entry.
struct Action {
  GtkShell* shell;
  GtkWidget* window;
  MenuRole role;
  std::string id;
};

}  // namespace

Result<GtkWidget*> GtkShell::build_menu_bar(GtkWidget* window) {
  GtkAccelGroup* accel = gtk_accel_group_new();
  // The window keeps the accel group alive, so the local reference can be dropped while accel is
  // still used below.
  gtk_window_add_accel_group(GTK_WINDOW(window), accel);
  g_object_unref(accel);
  GtkWidget* bar = gtk_menu_bar_new();
  for (const Menu& menu : menus_) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(mnemonic(menu.title).c_str());
    GtkWidget* sub = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(sub), accel);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), sub);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    for (const MenuEntry& entry : menu.entries) {
      if (entry.role == MenuRole::Separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(sub), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* item = gtk_menu_item_new_with_mnemonic(mnemonic(entry.text).c_str());
      gtk_menu_shell_append(GTK_MENU_SHELL(sub), item);
      if (!entry.accelerator.empty()) {
        guint key = 0;
        GdkModifierType mods{};
        const std::string spec = gtk_accelerator(entry.accelerator);
        if (!spec.empty()) gtk_accelerator_parse(spec.c_str(), &key, &mods);
        // key stays 0 when the text could not be converted or GTK could not parse it. The
        // half-built bar is then destroyed before failing.
        if (key == 0) {
          gtk_widget_destroy(bar);
          return fail("invalid shortcut \"" + entry.accelerator + "\" for menu entry \"" + entry.text + "\"");
        }
        // GTK_ACCEL_VISIBLE shows the shortcut next to the entry text.
        gtk_widget_add_accelerator(item, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
      }
      // The closure owns the action from here on.
      auto* action = std::make_unique<Action>(Action{this, window, entry.role, entry.id}).release();
      g_signal_connect_data(
          item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            auto* a = static_cast<Action*>(data);
            a->shell->on_menu(a->window, a->role, a->id);
          }),
          action, +[](gpointer data, GClosure*) { delete static_cast<Action*>(data); }, GConnectFlags(0));
    }
  }
  return bar;
}

void GtkShell::on_menu(GtkWidget* window, MenuRole role, const std::string& id) {
  // Stays null if the window is not in views_, which makes the edit commands do nothing.
  WebKitWebView* web_view = nullptr;
  for (const auto& v : views_) {
    if (v->window == window) web_view = v->web_view;
  }
  auto edit = [web_view](const char* command) {
    if (web_view != nullptr) webkit_web_view_execute_editing_command(web_view, command);
  };
  switch (role) {
    case MenuRole::About:
      // About ignores the window and uses focused_window() as its parent.
      return show_about();
    case MenuRole::Own:
      if (menu_handler_) menu_handler_(id);
      return;
    case MenuRole::Separator:
      return;
    case MenuRole::Quit:
      // Quit ends the main loop for every window, while CloseWindow closes only this one.
      return quit();
    case MenuRole::Undo:
      return edit(WEBKIT_EDITING_COMMAND_UNDO);
    case MenuRole::Redo:
      return edit(WEBKIT_EDITING_COMMAND_REDO);
    case MenuRole::Cut:
      return edit(WEBKIT_EDITING_COMMAND_CUT);
    case MenuRole::Copy:
      return edit(WEBKIT_EDITING_COMMAND_COPY);
    case MenuRole::Paste:
      return edit(WEBKIT_EDITING_COMMAND_PASTE);
    case MenuRole::SelectAll:
      return edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
    case MenuRole::Minimize:
      return gtk_window_iconify(GTK_WINDOW(window));
    case MenuRole::Maximize:
      // Maximize toggles between the two states.
      if (gtk_window_is_maximized(GTK_WINDOW(window))) return gtk_window_unmaximize(GTK_WINDOW(window));
      return gtk_window_maximize(GTK_WINDOW(window));
    case MenuRole::CloseWindow:
      // Acts like the close button, which by default ends in destroy and so in forget().
      return gtk_window_close(GTK_WINDOW(window));
  }
}

}  // namespace merova
