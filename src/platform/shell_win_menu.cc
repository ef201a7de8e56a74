// The native menu bar of the WebView2 shell and its shortcuts.
#include "platform/shell_win_internal.h"
#include "platform/text_win.h"

#include <cctype>

namespace merova {
namespace {

// Owns a menu until it is attached to a window.
class MenuHandle {
 public:
  explicit MenuHandle(HMENU menu) : menu_(menu) {}
  ~MenuHandle() {
    if (menu_ != nullptr) DestroyMenu(menu_);
  }
  MenuHandle(const MenuHandle&) = delete;
  MenuHandle& operator=(const MenuHandle&) = delete;
  HMENU get() const { return menu_; }
  // Hands ownership out; the destructor then destroys nothing.
  HMENU release() { return std::exchange(menu_, nullptr); }

 private:
  HMENU menu_;
};

struct Shortcut {
  UINT key = 0;
  BYTE modifiers = 0;
};

// "Ctrl+Shift+P", "Alt+F4", "Ctrl+," into a virtual key and modifiers; a key
// of 0 when the text is not a shortcut this shell knows.
Shortcut parse_shortcut(const std::string& text) {
  // Every part before the last must be a modifier, or the whole text is rejected; the last part
  // names the key. For example, "Ctrl+Shift+P" gives FCONTROL|FSHIFT with key 'P'. Because each
  // search starts one past the part's start, a part is never empty: "Ctrl++" ends with the part
  // "+", which matches no key and gives 0.
  Shortcut out;
  size_t start = 0;
  for (;;) {
    const size_t plus = text.find('+', start + 1);
    std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    if (plus == std::string::npos) {
      // Virtual keys of letters equal their upper-case ASCII codes, and digits equal their own
      // codes.
      if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
        out.key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(part[0])));
      } else if (part.size() >= 2 && (part[0] == 'F' || part[0] == 'f') &&
                 part.find_first_not_of("0123456789", 1) == std::string::npos && part.size() <= 3) {
        const int n = std::stoi(part.substr(1));
        if (n >= 1 && n <= 24) out.key = VK_F1 + static_cast<UINT>(n - 1);
      } else if (part == ",") {
        out.key = VK_OEM_COMMA;
      } else if (part == ".") {
        out.key = VK_OEM_PERIOD;
      } else if (part == "-" || part == "Minus") {
        out.key = VK_OEM_MINUS;
      } else if (part == "=" || part == "Plus") {
        out.key = VK_OEM_PLUS;
      } else if (part == "/") {
        out.key = VK_OEM_2;
      } else if (part == "Delete") {
        out.key = VK_DELETE;
      } else if (part == "Escape") {
        out.key = VK_ESCAPE;
      } else if (part == "Enter") {
        out.key = VK_RETURN;
      } else if (part == "Tab") {
        out.key = VK_TAB;
      } else if (part == "Space") {
        out.key = VK_SPACE;
      }
      return out;
    }
    if (part == "Ctrl" || part == "Control") {
      out.modifiers |= FCONTROL;
    } else if (part == "Shift") {
      out.modifiers |= FSHIFT;
    } else if (part == "Alt") {
      out.modifiers |= FALT;
    } else {
      // An unknown modifier rejects the whole shortcut, returning key 0 and no modifiers.
      return {};
    }
    start = plus + 1;
  }
}

// The editing entries: the page's own keyboard handling does these, so
// their shortcuts are left to it.
bool is_editing(MenuRole role) {
  switch (role) {
    case MenuRole::Undo:
    case MenuRole::Redo:
    case MenuRole::Cut:
    case MenuRole::Copy:
    case MenuRole::Paste:
    case MenuRole::SelectAll:
      return true;
    default:
      return false;
  }
}

BYTE held_modifiers() {
  BYTE held = 0;
  // A negative GetKeyState means the high bit is set, so the key was down when the current message
  // was generated.
  if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
  if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
  if (GetKeyState(VK_MENU) < 0) held |= FALT;
  return held;
}

}  // namespace

Result<HMENU> WinShell::build_menu_bar() {
  // The bar is held by MenuHandle, so any early return destroys it together with the popups
  // already appended. The actions are gathered locally and replace actions_ only on success.
  MenuHandle bar(CreateMenu());
  if (bar.get() == nullptr) return fail(win::last_error().text);
  std::vector<Action> actions;
  for (const Menu& menu : menus_) {
    HMENU sub = CreatePopupMenu();
    if (sub == nullptr ||
        !AppendMenuW(bar.get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), win::wide(menu.title).c_str())) {
      // The popup is not yet attached to the bar, so it has to be destroyed on its own.
      if (sub != nullptr) DestroyMenu(sub);
      return fail(win::last_error().text);
    }
    for (const MenuEntry& entry : menu.entries) {
      if (entry.role == MenuRole::Separator) {
        AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      Action action{entry.role, entry.id};
      std::string label = entry.text;
      if (!entry.accelerator.empty()) {
        const Shortcut shortcut = parse_shortcut(entry.accelerator);
        // One bad accelerator fails the whole bar.
        if (shortcut.key == 0) {
          return fail("invalid shortcut \"" + entry.accelerator + "\" for menu entry \"" + entry.text + "\"");
        }
        action.key = shortcut.key;
        action.modifiers = shortcut.modifiers;
        // The tab places the shortcut text in the menu's right-aligned column.
        label += "\t" + entry.accelerator;
      }
      // Separators take no id, so ids follow the actions in order: the third action gets 1002, and
      // on_menu's index is the id minus kFirstMenuId.
      const UINT id = kFirstMenuId + static_cast<UINT>(actions.size());
      AppendMenuW(sub, MF_STRING, id, win::wide(label).c_str());
      actions.push_back(std::move(action));
    }
  }
  actions_ = std::move(actions);
  return bar.release();
}

bool WinShell::on_accelerator(View& view, UINT key) {
  const BYTE held = held_modifiers();
  for (size_t i = 0; i < actions_.size(); ++i) {
    const Action& a = actions_[i];
    // The modifiers must match exactly, and the first matching action wins. Editing roles are
    // skipped so that the page handles those keys.
    if (a.key == 0 || a.key != key || a.modifiers != held || is_editing(a.role)) continue;
    // Without a menu bar, only the close shortcut acts; any other match ends the search with
    // false.
    if (GetMenu(view.window) == nullptr && a.role != MenuRole::CloseWindow) return false;
    // Carried out after the key event has been answered.
    post([this, window = view.window, i] {
      if (View* v = find(window)) on_menu(*v, i);
    });
    return true;
  }
  return false;
}

void WinShell::on_menu(View& view, size_t action) {
  if (action >= actions_.size()) return;
  // A copy, so the switch does not keep a reference into actions_.
  const Action a = actions_[action];
  auto edit = [&view](const char* command) {
    // Without a web view, editing commands do nothing. ExecuteScript gets no completion handler,
    // so its result is not seen.
    if (!view.web) return;
    const std::string script = std::string("document.execCommand('") + command + "')";
    view.web->ExecuteScript(win::wide(script).c_str(), nullptr);
  };
  switch (a.role) {
    case MenuRole::About:
      return show_about();
    case MenuRole::Own:
      if (menu_handler_) menu_handler_(a.id);
      return;
    case MenuRole::Separator:
      return;
    case MenuRole::Quit:
      return quit();
    case MenuRole::Undo:
      return edit("undo");
    case MenuRole::Redo:
      return edit("redo");
    case MenuRole::Cut:
      return edit("cut");
    case MenuRole::Copy:
      return edit("copy");
    case MenuRole::Paste:
      return edit("paste");
    case MenuRole::SelectAll:
      return edit("selectAll");
    case MenuRole::Minimize:
      ShowWindow(view.window, SW_MINIMIZE);
      return;
    case MenuRole::Maximize:
      // Toggles between maximized and restored.
      ShowWindow(view.window, IsZoomed(view.window) ? SW_RESTORE : SW_MAXIMIZE);
      return;
    case MenuRole::CloseWindow:
      // Posted rather than handled here, so the window's own close handling runs from its message
      // queue after this returns.
      PostMessageW(view.window, WM_CLOSE, 0, 0);
      return;
  }
}

}  // namespace merova
