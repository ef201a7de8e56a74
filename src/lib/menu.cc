/*
 * Builds the fixed menu tree and the About box content from the configuration, and sends the ids
 * of the two own entries to the callbacks that MenuEvents holds. The helpers standard, own and
 * separator each fill a MenuEntry with only the fields its role uses and leave the other fields
 * empty. bare_domain turns the configured web site into the label of the About box link.
 */
#include "lib/menu.h"

namespace merova {
namespace {

MenuEntry standard(MenuRole role, std::string text, std::string accelerator = "") {
  return {role, std::move(text), "", std::move(accelerator)};
}
MenuEntry own(std::string text, std::string_view id) { return {MenuRole::Own, std::move(text), std::string(id), ""}; }
MenuEntry separator() { return {MenuRole::Separator, "", "", ""}; }

// "https://www.example.com:8443/x" -> "example.com".
std::string bare_domain(std::string_view url) {
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find_first_of("/?#"));
  if (size_t at = url.rfind('@'); at != std::string_view::npos) url.remove_prefix(at + 1);
  if (!url.empty() && url.front() == '[') {
    // An IPv6 literal keeps its brackets, "[::1]:80" -> "[::1]", because the colon search below
    // would cut it inside the address. A '[' with no ']' gives an empty label, since npos + 1
    // wraps to 0.
    url = url.substr(0, url.find(']') + 1);
  } else {
    url = url.substr(0, url.find(':'));
  }
  if (url.starts_with("www.")) url.remove_prefix(4);
  return std::string(url);
}

}  // namespace

std::vector<Menu> build_app_menu(const HostConfig& config) {
  // The menus and their entries appear in the order written here; only the two own entries carry
  // an id.
  return {
      {config.product_name,
       {standard(MenuRole::About, config.product_name), own("Check for Updates\u2026", kMenuCheckUpdates), separator(),
        own("Printer Settings\u2026", kMenuPrinter), separator(), standard(MenuRole::Quit, "&Exit")}},
      {"Edit",
       {standard(MenuRole::Undo, "Undo", "Ctrl+Z"), standard(MenuRole::Redo, "Redo", "Ctrl+Y"), separator(),
        standard(MenuRole::Cut, "Cu&t", "Ctrl+X"), standard(MenuRole::Copy, "&Copy", "Ctrl+C"),
        standard(MenuRole::Paste, "&Paste", "Ctrl+V"), standard(MenuRole::SelectAll, "Select &All", "Ctrl+A")}},
      {"Window",
       {standard(MenuRole::Minimize, "&Minimize", "Ctrl+M"), standard(MenuRole::Maximize, "Ma&ximize"), separator(),
        standard(MenuRole::CloseWindow, "Close", "Alt+F4")}},
  };
}

AboutInfo about_info(const HostConfig& config) {
  // The comments line is fixed text; the link label is derived from the same website string.
  return {config.version,         config.about.author,  "Sales, purchase, inventory and POS for your business.",
          config.about.copyright, config.about.website, bare_domain(config.about.website)};
}

void MenuEvents::handle(std::string_view id) const {
  try {
    // Each callback is checked before the call, so an empty one makes its entry do nothing.
    if (id == kMenuCheckUpdates) {
      if (start_update_check_) start_update_check_();
    } else if (id == kMenuPrinter) {
      if (emit_) emit_(kPrinterSettingsEvent, Json(nullptr));
    }
  } catch (...) {
    // The UI thread never sees a failure from here.
  }
}

}  // namespace merova
