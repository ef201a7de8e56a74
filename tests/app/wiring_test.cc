#include "app/wiring.h"

#include "doubles/idle_shell.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace merova {
namespace {

// Each front end's context as its main function builds it; the expected set
// is the command table less what that front end leaves out.
TEST(Wiring, EachFrontEndBindsEveryCommandOfTheTable) {
  struct Case {
    const char* front_end;
    bool with_shell;
    std::set<std::string> left_out;
  };
  const Case cases[] = {
      {"merova-desktop", true, {}},
      {"merova-bridge", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.front_end);
    test::IdleShell shell;
    HostContext context;
    if (c.with_shell) context.shell = &shell;
    context.updater = std::make_unique<UpdateEnvironment>();
    WorkerPool pool;
    Dispatcher dispatcher(pool);
    ASSERT_TRUE(register_commands(dispatcher, context));
    for (const auto& command : command_table()) {
      const std::string name(command.name);
      EXPECT_EQ(dispatcher.serves(name), !c.left_out.contains(name)) << name;
    }
  }
}

}  // namespace
}  // namespace merova
