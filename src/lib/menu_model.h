// The application menu as plain data, and what choosing an entry does.
//
// The shell turns the tree into a native menu bar once at start-up. Standard
// entries are carried out by the shell itself; only entries with an
// identifier reach `MenuEvents`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace merova {

enum class MenuRole {
  About,  // shows the About box
  Own,    // reaches the menu-event handler with `id`
  Separator,
  Quit,
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  Minimize,
  Maximize,
  CloseWindow,
};

struct MenuEntry {
  MenuRole role;
  std::string text;         // "&" marks the access key of the next letter
  std::string id;           // Own entries only
  std::string accelerator;  // e.g. "Ctrl+Z"; empty: none
};

struct Menu {
  std::string title;
  std::vector<MenuEntry> entries;
};

struct AboutInfo {
  std::string version;
  std::string author;
  std::string comments;
  std::string copyright;
  std::string website;
  std::string website_label;
};

}  // namespace merova
