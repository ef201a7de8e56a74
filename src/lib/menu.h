// The application menu: its tree, the About box's content, and what the two
// own entries do when chosen.
//
// The tree is built once at start-up and never changes. The handler runs on
// the UI thread and returns at once; it reaches the outside only through the
// two functions it is given, so the window shell and tests can bind them.
#pragma once

#include "lib/config.h"
#include "lib/menu_model.h"
#include "lib/result.h"

#include <functional>
#include <string_view>
#include <vector>

namespace merova {

inline constexpr std::string_view kMenuCheckUpdates = "menu-check-updates";
inline constexpr std::string_view kMenuPrinter = "menu-printer";
inline constexpr std::string_view kPrinterSettingsEvent = "menu:printer-settings";

// The three menus, top to bottom, with their entries in order.
std::vector<Menu> build_app_menu(const HostConfig& config);

// The About box: version, author, copyright and web site from the
// configuration; the link's label is the site's bare domain.
AboutInfo about_info(const HostConfig& config);

// Sends an event with a payload to every page of every window.
using EmitToPages = std::function<void(std::string_view event, const Json& payload)>;

class MenuEvents {
 public:
  // `start_update_check` must start a manual check elsewhere and return at
  // once (see `manual_check_starter`).
  MenuEvents(std::function<void()> start_update_check, EmitToPages emit)
      : start_update_check_(std::move(start_update_check)), emit_(std::move(emit)) {}

  // Carries out the entry `id` (compared exactly); other ids do nothing. A
  // failure to emit is dropped.
  void handle(std::string_view id) const;

 private:
  std::function<void()> start_update_check_;
  EmitToPages emit_;
};

}  // namespace merova
