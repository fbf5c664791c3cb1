// Tests of the code page between landscape bytes and UTF-16 texts, compiled
// in rather than loaded, so that they run on every host: Latin-1 on POSIX
// hosts, the ANSI code page of a Western Windows (the Wine prefix's) there.
#include "rfcsim/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace rfcsim {
namespace {

TEST(CodePageTest, BytesAndCharactersBothWays) {
  static const struct {
    std::string bytes;
    std::u16string text;
  } kCases[] = {
      {"", u""},
      {"DB400 ", u"DB400 "},
      {std::string("DB4\0\0", 5), std::u16string(u"DB4\0\0", 5)},  // zero bytes stay
      {"h\xE9te", u"h\u00E9te"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(WidenText(c.bytes), c.text) << c.bytes;
    EXPECT_EQ(NarrowText(c.text), c.bytes) << c.bytes;
  }
}

TEST(CodePageTest, CharactersTheCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(NarrowText(u"a\u4E2Db"), "a?b");
  // One "?" a UTF-16 unit, as Windows converts: two for a surrogate pair.
  EXPECT_EQ(NarrowText(u"a\U0001F600b"), "a??b");
  EXPECT_EQ(NarrowText(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b");
}

}  // namespace
}  // namespace rfcsim
