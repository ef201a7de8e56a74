/*
 * Checks that preview_navigation_script wraps any path in one double-quoted
 * window.location.replace call with a leading slash, so input quotes, backslashes or newlines
 * cannot end the literal early.
 */
#include "app/window_commands.h"

#include <gtest/gtest.h>

namespace merova {
namespace {

TEST(PreviewNavigationScript, KeepsEveryPathInsideOneStringLiteral) {
  struct Case {
    std::string path;
    std::string script;
  };
  // Single quotes are dropped ("it's" becomes "its"), double quotes and backslashes gain a
  // backslash, and a real newline becomes the two characters \n. Non-ASCII bytes pass through
  // unchanged, and an empty path gives "/".
  const Case cases[] = {
      {"print/bulk-preview", R"(window.location.replace("/print/bulk-preview"))"},
      {"", R"(window.location.replace("/"))"},
      {"it's", R"(window.location.replace("/its"))"},
      {"a');alert(1);('", R"(window.location.replace("/a);alert(1);("))"},
      {"x\\", R"(window.location.replace("/x\\"))"},
      {"q\");alert(1)//", R"(window.location.replace("/q\");alert(1)//"))"},
      {"line\nbreak", R"(window.location.replace("/line\nbreak"))"},
      {"r\xc3\xa9sum\xc3\xa9", "window.location.replace(\"/r\xc3\xa9sum\xc3\xa9\")"},
  };
  // Streaming the path into the failure message shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(preview_navigation_script(c.path), c.script) << c.path;
}

}  // namespace
}  // namespace merova
