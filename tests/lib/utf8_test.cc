#include "lib/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace merova {
namespace {

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"₹ नमस्ते 😀", "₹ नमस्ते 😀"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong "/"
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"cut \xE2\x82", "cut \uFFFD\uFFFD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8::sanitize(in), out) << in;
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOfValidTextOnly) {
  EXPECT_EQ(utf8::trim_white_space("\u2003 a b\u00a0\n"), "a b");
  EXPECT_EQ(utf8::trim_white_space("\u200b"), "\u200b");  // zero-width space is not white space
  for (const char* bad : {"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"}) {
    EXPECT_FALSE(utf8::is_valid(bad)) << bad;
  }
  EXPECT_TRUE(utf8::is_valid("2026-12-16 \u20b9 \U0001F600"));
}

TEST(Utf8, BlankMeansOnlyWhiteSpace) {
  const std::string cases[] = {"", "   ", "\t\n", "\u00a0\u3000 "};
  for (const auto& blank : cases) EXPECT_TRUE(utf8::is_blank(blank)) << blank;
  EXPECT_FALSE(utf8::is_blank(" x "));
  EXPECT_FALSE(utf8::is_blank(" \xFF "));  // ill-formed bytes are not blank
}

}  // namespace
}  // namespace merova
