#include "lib/utf8.h"
#include "lib/utf16.h"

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

TEST(Utf16, ConvertsBothWaysAndReplacesWhatCannotBeText) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // Worked out from the code charts: U+20B9 is one unit, U+1F600 the pair
  // D83D DE00, Devanagari NA and MA are U+0928 and U+092E.
  const Case round_trips[] = {
      {"", u""},
      {"Receipt-1", u"Receipt-1"},
      {"\u20b9 \u0928\u092e", {0x20B9, 0x20, 0x0928, 0x092E}},
      {"\U0001F600", {0xD83D, 0xDE00}},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : round_trips) {
    EXPECT_EQ(utf16::from_utf8(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(utf16::to_utf8(c.utf16), c.utf8) << c.utf8;
    EXPECT_TRUE(utf16::is_valid(c.utf16)) << c.utf8;
  }
  // Ill-formed UTF-8 bytes become U+FFFD one by one.
  EXPECT_EQ(utf16::from_utf8("a\xFF"
                             "b"),
            (std::u16string{u'a', 0xFFFD, u'b'}));
  // Unpaired surrogates: lenient on the way in from the system.
  const std::pair<std::u16string, std::string> lenient[] = {
      {{0xD83D, u'a'},
       "\uFFFD"
       "a"},
      {{0xDE00}, "\uFFFD"},
      {{u'x', 0xD83D}, "x\uFFFD"},
  };
  for (const auto& [units, text] : lenient) {
    EXPECT_EQ(utf16::to_utf8(units), text);
    EXPECT_FALSE(utf16::is_valid(units));
  }
}

}  // namespace
}  // namespace merova
