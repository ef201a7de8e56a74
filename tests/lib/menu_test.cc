/*
 * Tests the application menu built from a `HostConfig`, the About data taken from it, and
 * `MenuEvents`, which turns a chosen entry id into either an update check or an emitted page
 * event. `describe` flattens the built menus into one text line per entry, so the whole layout can
 * be compared as a single string.
 */
#include "lib/menu.h"

#include <gtest/gtest.h>

#include <sstream>

namespace merova {
namespace {

HostConfig config() {
  HostConfig c{};
  c.product_name = "Merova ERP";
  c.version = "0.1.2";
  c.about = {"Vantrel Technologies", "Copyright 2026 Vantrel Technologies", "https://www.vantrel.example:8443/erp"};
  return c;
}

// One line per entry: "<menu> | <role> | <text> | <id> | <shortcut>".
std::string describe(const std::vector<Menu>& menus) {
  std::ostringstream out;
  for (const auto& m : menus) {
    for (const auto& e : m.entries) {
      // The role is printed as its integer value, so the expected text does not depend on how the
      // enum would print. Separators have empty text, id and shortcut.
      out << m.title << " | " << static_cast<int>(e.role) << " | " << e.text << " | " << e.id << " | " << e.accelerator
          << "\n";
    }
  }
  return out.str();
}

TEST(AppMenu, HasTheThreeMenusInOrder) {
  auto R = [](MenuRole r) { return std::to_string(static_cast<int>(r)); };
  // Three menus in order: the product menu (About, update check, printer settings, Quit), Edit and
  // Window. Only the two entries the app handles itself carry an id.
  const std::string expected =
      "Merova ERP | " + R(MenuRole::About) + " | Merova ERP |  | \n" + "Merova ERP | " + R(MenuRole::Own) +
      " | Check for Updates\u2026 | menu-check-updates | \n" + "Merova ERP | " + R(MenuRole::Separator) +
      " |  |  | \n" + "Merova ERP | " + R(MenuRole::Own) + " | Printer Settings\u2026 | menu-printer | \n" +
      "Merova ERP | " + R(MenuRole::Separator) + " |  |  | \n" + "Merova ERP | " + R(MenuRole::Quit) +
      " | &Exit |  | \n" + "Edit | " + R(MenuRole::Undo) + " | Undo |  | Ctrl+Z\n" + "Edit | " + R(MenuRole::Redo) +
      " | Redo |  | Ctrl+Y\n" + "Edit | " + R(MenuRole::Separator) + " |  |  | \n" + "Edit | " + R(MenuRole::Cut) +
      " | Cu&t |  | Ctrl+X\n" + "Edit | " + R(MenuRole::Copy) + " | &Copy |  | Ctrl+C\n" + "Edit | " +
      R(MenuRole::Paste) + " | &Paste |  | Ctrl+V\n" + "Edit | " + R(MenuRole::SelectAll) +
      " | Select &All |  | Ctrl+A\n" + "Window | " + R(MenuRole::Minimize) + " | &Minimize |  | Ctrl+M\n" +
      "Window | " + R(MenuRole::Maximize) + " | Ma&ximize |  | \n" + "Window | " + R(MenuRole::Separator) +
      " |  |  | \n" + "Window | " + R(MenuRole::CloseWindow) + " | Close |  | Alt+F4\n";
  EXPECT_EQ(describe(build_app_menu(config())), expected);
}

TEST(AppMenu, AboutBoxComesFromTheConfiguration) {
  const AboutInfo about = about_info(config());
  EXPECT_EQ(about.version, "0.1.2");
  EXPECT_EQ(about.author, "Vantrel Technologies");
  // The comments line is fixed text that does not come from the configuration.
  EXPECT_EQ(about.comments, "Sales, purchase, inventory and POS for your business.");
  EXPECT_EQ(about.copyright, "Copyright 2026 Vantrel Technologies");
  EXPECT_EQ(about.website, "https://www.vantrel.example:8443/erp");
  EXPECT_EQ(about.website_label, "vantrel.example");
}

// Ids must match exactly. Each of the two "menu-printer" choices emits one event and each
// "menu-check-updates" runs one check, giving 2 and 2. Differences in case or spacing, an empty id
// and "about" do nothing.
TEST(AppMenu, OwnEntriesEmitOrStartAChecksEachTimeTheyAreChosen) {
  int checks = 0;
  std::vector<std::pair<std::string, Json>> emitted;
  MenuEvents events([&] { ++checks; },
                    [&](std::string_view event, const Json& payload) { emitted.emplace_back(event, payload); });
  for (const char* id : {"menu-printer", "menu-printer", "menu-check-updates", "menu-check-updates", "Menu-Printer",
                         "menu-printer ", "", "about"}) {
    events.handle(id);
  }
  EXPECT_EQ(checks, 2);
  ASSERT_EQ(emitted.size(), 2u);
  for (const auto& [event, payload] : emitted) {
    EXPECT_EQ(event, "menu:printer-settings");
    EXPECT_TRUE(payload.is_null());
  }

  // A shell that cannot emit: the failure stays here.
  MenuEvents failing([] { throw std::runtime_error("no runtime"); },
                     [](std::string_view, const Json&) { throw std::runtime_error("no pages"); });
  // `handle` must absorb exceptions from both callbacks and not pass them to the caller.
  EXPECT_NO_THROW(failing.handle("menu-printer"));
  EXPECT_NO_THROW(failing.handle("menu-check-updates"));
}

}  // namespace
}  // namespace merova
