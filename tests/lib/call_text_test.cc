// Reading call text that nests too deep: refused without being built, still
// answered under its id; and JSON objects that grow past such a member.
#include "lib/call_text.h"
#include "lib/json_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace merova {
namespace {

// deep(3) is "[[[]]]": that many arrays, each nested inside the last.
std::string deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(CallText, ADeepCallIsRefusedAndAnsweredUnderItsScalarId) {
  const std::string d = deep(200000);
  struct Case {
    const char* name;
    std::string text;
    const char* refusal;  // nullptr: read
    Json id;
  };
  // The limit of 64 counts the call's own object, so an object holding deep(63) is read and
  // deep(64) is refused. On refusal, the id is still taken when it is a scalar member of the
  // top-level object, and the last duplicate wins. A deep id, an id inside args, or a top-level
  // array gives null. A NUL byte is refused with its own message while the id before it is still
  // found.
  const Case cases[] = {
      {"a plain call", R"({"id":7,"cmd":"x","args":{"a":[[1]]}})", nullptr, 7},
      {"64 levels, the call's object included", R"({"id":"s","a":)" + deep(63) + "}", nullptr, "s"},
      {"65 levels", R"({"id":"s","a":)" + deep(64) + "}", "call is nested deeper than 64 levels", "s"},
      {"the id nested 200,000 levels", R"({"id":)" + d + R"(,"cmd":"x"})", "call is nested deeper than 64 levels",
       nullptr},
      {"a member after one nested 200,000 levels", R"({"id":"a","args":{"a":)" + d + R"(,"b":1}})",
       "call is nested deeper than 64 levels", "a"},
      {"the id after a deep member", R"({"args":)" + d + R"(,"id":4})", "call is nested deeper than 64 levels", 4},
      {"the last of two ids counts", R"({"id":)" + d + R"(,"id":3})", "call is nested deeper than 64 levels", 3},
      {"an id inside the arguments is not the call's", R"({"args":{"id":5,"x":)" + d + "}}",
       "call is nested deeper than 64 levels", nullptr},
      {"a deep array, not an object", R"([{"id":1},)" + d + "]", "call is nested deeper than 64 levels", nullptr},
      {"deep and never closed", R"({"id":2,"a":)" + std::string(200000, '['), "call is nested deeper than 64 levels",
       nullptr},
      {"the reader stops at a NUL byte", std::string(R"({"id":6})") + '\0' + "x", "call text holds a NUL byte", 6},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    const CallRead read = read_call(text);
    EXPECT_EQ(read.id, c.id) << c.name;
    if (c.refusal == nullptr) {
      EXPECT_TRUE(read.checked.ok()) << c.name << ": " << read.checked.error();
      EXPECT_TRUE(read.call.is_object()) << c.name;
    } else {
      ASSERT_FALSE(read.checked.ok()) << c.name;
      EXPECT_EQ(read.checked.error(), c.refusal) << c.name;
      // A refused call is never built into a Json value, so it is left discarded.
      EXPECT_TRUE(read.call.is_discarded()) << c.name;
    }
  }
}

TEST(CallText, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    int limit;
    bool deeper;
  };
  // Brackets inside strings are not counted. In the escaped case, \" keeps the first string open
  // and "\\" is one complete backslash, so only the trailing [] reaches depth 2, which is more
  // than 1. A bare scalar has depth 0, which is not deeper than 0.
  const Case cases[] = {
      {"[]", 1, false},
      {"[[]]", 1, true},
      {R"({"a":{"b":[]}})", 3, false},
      {R"({"a":{"b":[]}})", 2, true},
      {R"(["[[[[", "{{"])", 1, false},
      {R"(["\"[[", "\\", []])", 1, true},  // an escaped quote does not end the string
      {"1", 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper) << c.text << " " << c.limit;
}

// An object keeps its members in a vector; growing it must not copy a deep
// member (a copy recurses once per level).
TEST(JsonObjects, GrowPastAMemberNestedDeepWithoutCopyingIt) {
  // One member nested 200,000 levels comes first, then keys a to z with values 0 to 25, for 27
  // members in insertion order.
  std::string text = R"({"deep":)" + deep(200000);
  for (char key = 'a'; key <= 'z'; ++key) text += std::string(",\"") + key + "\":" + std::to_string(key - 'a');
  text += "}";
  Json doc = Json::parse(text);
  ASSERT_EQ(doc.size(), 27u);
  EXPECT_EQ(doc.begin().key(), "deep");
  int n = 0;
  for (auto it = std::next(doc.begin()); it != doc.end(); ++it, ++n) {
    EXPECT_EQ(it.key(), std::string(1, static_cast<char>('a' + n)));
    EXPECT_EQ(it.value(), n);
  }
  // Adding a member and then erasing one shifts the member vector past the deep value. The order
  // must survive, with "b" now right after "deep".
  doc["extra"] = true;
  doc.erase("a");
  EXPECT_EQ(doc.size(), 27u);
  EXPECT_EQ(std::next(doc.begin()).key(), "b");
  EXPECT_TRUE(doc["extra"].get<bool>());
}

}  // namespace
}  // namespace merova
