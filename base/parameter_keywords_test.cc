/*
 * Checks the keyword reader by passing each parameter text with its upper-cased copy, as the
 * program does. The cases cover flags matched as bare substrings, values taken in their typed
 * case, the three-character channel window, override values cut at a comma or blank, and bounded
 * numbers.
 */
#include "base/parameter_keywords.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

TEST(ReadKeywordsTest, KeywordsAreSubstringsOfTheUpperCasedParameters) {
  // The flag columns follow this order. "#,storages,gigabyte" sets storage because ",STORAGES"
  // holds ",STORAGE", while "giga byte" matches nothing.
  static const struct {
    const char* parameters;
    bool gigabyte, syslog, console, as_typed, storage;
  } kCases[] = {
      {"", false, false, false, false, false},
      {"gigabytes", true, false, false, false, false},
      {"GigaByte,SysLog", true, true, false, false, false},
      {"SYSLOG", false, false, false, false, false},  // the comma belongs to the keyword
      {"#", false, false, true, false, false},
      {"a@b", false, false, true, true, false},
      {"$", false, false, true, false, false},
      {"100%", false, false, true, false, false},
      {"giga byte", false, false, false, false, false},
      {"x,Storage", false, false, false, false, true},
      {"STORAGE", false, false, false, false, false},
      {"#,storages,gigabyte", true, false, true, false, true},
  };
  for (const auto& c : kCases) {
    ParameterKeywords keywords = ReadKeywords(c.parameters, UpperCase(c.parameters));
    EXPECT_EQ(keywords.gigabyte, c.gigabyte) << c.parameters;
    EXPECT_EQ(keywords.syslog, c.syslog) << c.parameters;
    EXPECT_EQ(keywords.console_report, c.console) << c.parameters;
    EXPECT_EQ(keywords.profile_as_typed, c.as_typed) << c.parameters;
    EXPECT_EQ(keywords.storage, c.storage) << c.parameters;
  }
}

TEST(ReadKeywordsTest, ValuesComeFromTheTextAsTyped) {
  // The keys are matched in the copy, but "SapAlt" keeps its case from the text. The "ch=2"
  // matches after a blank, since "CH=" needs no leading comma.
  const char* text = "x,host=SapAlt,no=07 ch=2";
  ParameterKeywords keywords = ReadKeywords(text, UpperCase(text));
  EXPECT_EQ(keywords.host, "SapAlt");
  EXPECT_EQ(keywords.system_number, "07");
  EXPECT_EQ(keywords.channel, 2);
  ParameterKeywords none = ReadKeywords("plain", "PLAIN");
  EXPECT_EQ(none.host, std::nullopt);
  EXPECT_EQ(none.system_number, std::nullopt);
  EXPECT_EQ(none.channel, std::nullopt);
  // A selector without digits selects channel 0, which no channel has.
  EXPECT_EQ(ReadKeywords("CH=x", "CH=X").channel, 0);
}

// "CH=0123" gives 12 because only three characters are read, "CH= 4" skips the blank, and "CH=1,2"
// stops at the comma.
TEST(SelectedChannelTest, ReadsUpToThreeCharactersBeforeAComma) {
  static const struct {
    const char* text;
    long channel;
  } kCases[] = {
      {"CH=2,x", 2}, {"x ch=3", 3}, {"CH=0123", 12}, {"CH= 4", 4},
      {"CH=x", 0},   {"CH=", 0},    {"CH=1,2", 1},   {"no selector", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SelectedChannel(c.text, UpperCase(c.text)), c.channel) << c.text;
  }
}

TEST(OverrideValueTest, TakesTheTextUpToCommaOrBlank) {
  static const struct {
    const char* parameters;
    const char* key;
    // The case "x,HOST=" gives an empty string, not nullopt, because the key is present. "HOST=a"
    // lacks the leading comma, so it gives nullopt.
    std::optional<std::string> value;
  } kCases[] = {
      {"x,HOST=sapqas01,NO=01", ",HOST=", "sapqas01"},
      {"x,HOST=sapqas01,NO=01", ",NO=", "01"},
      {"x,host=MixedCase y", ",HOST=", "MixedCase"},
      {"x,HOST=", ",HOST=", ""},
      {"HOST=a", ",HOST=", std::nullopt},
  };
  for (const auto& c : kCases) {
    std::string keys = c.parameters;
    // The copy is made with std::toupper; for these ASCII texts it matches UpperCase.
    for (char& ch : keys) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(OverrideValue(c.parameters, keys, c.key), c.value) << c.parameters;
  }
}

TEST(OverrideValueTest, TextOfAnotherLengthThanTheKeysGivesNoValue) {
  // The key is present in the keys, but the lengths differ, so the result is the empty string
  // rather than nullopt.
  EXPECT_EQ(OverrideValue("#", "#,HOST=SAPALT", ",HOST="), "");
  EXPECT_EQ(OverrideValue("(No Parameters)", "#,NO=07", ",NO="), "");
}

// With bounds 1 to 3600, leading zeros are accepted even for twenty digits, while signs, blanks,
// trailing characters and values beyond int all give nullopt.
TEST(BoundedWholeNumberTest, DecimalDigitsWithinTheBoundsOnly) {
  static const struct {
    const char* text;
    std::optional<int> number;
  } kCases[] = {
      {"1", 1},
      {"3600", 3600},
      {"0005", 5},
      {"00000000000000000012", 12},
      {"0", std::nullopt},
      {"3601", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BoundedWholeNumber(c.text, 1, 3600), c.number) << c.text;
  }
}

}  // namespace
