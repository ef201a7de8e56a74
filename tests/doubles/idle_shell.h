// A `Shell` with no display: it has no windows, refuses to create one and
// runs no loop. For wiring tests that need a shell to bind the window
// commands but never show anything.
#pragma once

#include "platform/dialogs_headless.h"
#include "platform/shell.h"

namespace merova::test {

class IdleShell final : public Shell {
 public:
  void prepare_call_channel(CallHandler) override {}
  void add_link_opener(ExternalOpener) override {}
  void add_native_dialogs() override {}
  void set_menu(std::vector<Menu>, AboutInfo, MenuHandler) override {}
  Status create_window(const WindowSpec&) override { return fail("no display"); }
  bool has_window(std::string_view) const override { return false; }
  Status focus_window(std::string_view) override { return fail("no window"); }
  Status evaluate(std::string_view, const std::string&) override { return fail("no window"); }
  void emit(std::string_view, const Json&) override {}
  void post(std::function<void()>) override {}
  Dialogs& dialogs() override { return dialogs_; }
  void show_about() override {}
  int run() override { return 0; }
  void quit() override {}

 private:
  HeadlessDialogs dialogs_;
};

}  // namespace merova::test
