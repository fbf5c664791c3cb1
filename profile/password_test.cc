#include "profile/password.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "profile/password_key_data.h"

namespace {

using namespace std::literals;

// A key with bytes across the whole range 0..255, for stored forms built by
// hand. The decoder does not care whether a form is printable.
PasswordKey HandKey() {
  PasswordKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) {
    key.bytes[i] = static_cast<unsigned char>(0x9D + 53 * i);
  }
  return key;
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The check digit of a clear text, worked out here on its own: the last
// decimal digit of the sum of the codes of its ASCII letters and digits (of
// every byte but the zero byte, when `count_everything`).
char CheckDigitOf(std::string_view clear_text, bool count_everything = false) {
  unsigned sum = 0;
  for (char c : clear_text) {
    if (IsAsciiLetterOrDigit(c) || (count_everything && c != '\0')) {
      sum += static_cast<unsigned char>(c);
    }
  }
  return static_cast<char>('0' + sum % 10);
}

// Builds a stored form by hand from four decoded header characters and a
// clear text of 20 bytes (zero bytes allowed). A header that starts with '*'
// gets the check digit of the clear text. The clear text is laid into the
// body as clear[2j] = body[j], clear[2j + 1] = body[19 - j], and body byte i
// is combined with key byte offset + i.
std::string HandForm(std::string header, std::size_t offset, std::string_view clear_text,
                     const PasswordKey& key) {
  EXPECT_EQ(header.size(), 4u);
  EXPECT_EQ(clear_text.size(), 20u);
  if (header[0] == '*') header[0] = CheckDigitOf(clear_text);
  char body[20];
  for (std::size_t j = 0; j < 10; ++j) {
    body[j] = clear_text[2 * j];
    body[19 - j] = clear_text[2 * j + 1];
  }
  std::string stored;
  for (std::size_t i = 0; i < 4; ++i) {
    stored += static_cast<char>(header[i] ^ key.bytes[i]);
  }
  for (std::size_t i = 0; i < 20; ++i) {
    stored += static_cast<char>(body[i] ^ key.bytes[offset + i]);
  }
  return stored;
}

bool IsStorable(std::string_view stored) {
  for (char c : stored) {
    if (c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

// Keys for the encoder. Bytes from 0x01 to 0x1F keep every printable
// character printable except two; bytes from 0x40 to 0x5F turn the capitals
// into control characters, so only lower-case letters and digits get through.
PasswordKey ZeroKey() { return PasswordKey{}; }
PasswordKey LowKey() {
  PasswordKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) {
    key.bytes[i] = static_cast<unsigned char>(0x1F - i % 0x1F);
  }
  return key;
}
// Header bytes from 0x10 to 0x19 turn one digit each into a blank: here
// check digit 5, key offset 0 and 4th digit 9 cannot be written.
PasswordKey BlankProneHeaderKey() {
  PasswordKey key = LowKey();
  key.bytes[0] = 0x15;
  key.bytes[1] = 0x10;
  key.bytes[3] = 0x19;
  return key;
}
PasswordKey CapitalHostileKey() {
  PasswordKey key;
  key.bytes = {0x05, 0x0A, 0x0C, 0x03};
  for (std::size_t i = 4; i < key.bytes.size(); ++i) {
    key.bytes[i] = static_cast<unsigned char>(0x40 + (i * 5) % 0x20);
  }
  return key;
}

constexpr std::string_view kFirstClear = "Secret7abcdefghijklm";

TEST(DecodeProfilePasswordTest, HandBuiltForms) {
  static const struct {
    const char* name;
    const char* header;  // '*' first: the check digit of the clear text
    std::size_t offset;
    std::string_view clear_text;  // 20 bytes
    bool form_ok;
    bool check_ok;
    const char* clear;
  } kCases[] = {
      {"seven characters at offset 3", "*370", 3, kFirstClear, true, true, "Secret7"},
      {"length 5 takes the first five", "*252", 2, kFirstClear, true, true, "Secre"},
      {"length 0 gives an empty password", "*905", 9, kFirstClear, true, true, ""},
      {"length 9 with a full clear text", "*091", 0, "NineCharsZYXWVUTSRQP"sv, true, true,
       "NineChars"},
      {"punctuation in the password", "*750", 7, "p@s$!wxyzWXYZ0123456"sv, true, true, "p@s$!"},
      {"zero byte in the body is left out", "*641", 6, "ab\0cdefghijklmnopqrs"sv, true, true,
       "abcd"},
      {"clear text shorter than the length", "*190", 1, "abc\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv,
       true, true, "abc"},
      {"all body bytes zero", "*090", 0, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv, true, true,
       ""},
      // A header that is no digit: the form is invalid, yet it is decoded
      // with the character counted as 0.
      {"letter as 4th digit", "*37x", 3, kFirstClear, false, true, "Secret7"},
      {"letter as key offset counts as 0", "*Q70", 0, kFirstClear, false, true, "Secret7"},
      {"blank as length counts as 0", "*3 0", 3, kFirstClear, false, true, ""},
      {"letter as check digit never matches", "C370", 3, kFirstClear, false, false, "Secret7"},
  };
  const PasswordKey key = HandKey();
  for (const auto& c : kCases) {
    const DecodedPassword decoded =
        DecodeProfilePassword(HandForm(c.header, c.offset, c.clear_text, key), key);
    EXPECT_EQ(decoded.form_ok, c.form_ok) << c.name;
    EXPECT_EQ(decoded.check_ok, c.check_ok) << c.name;
    EXPECT_EQ(decoded.clear.view(), c.clear) << c.name;
  }
}

TEST(DecodeProfilePasswordTest, OnlyTwentyFourCharactersPassTheFormCheck) {
  const PasswordKey key = HandKey();
  const std::string valid = HandForm("*370", 3, kFirstClear, key);
  static const struct {
    const char* name;
    std::size_t keep;    // characters of the valid form kept
    const char* append;  // then appended
    bool form_ok;
    const char* clear_text;  // what the decoder should see of the body
  } kCases[] = {
      {"24 characters", 24, "", true, "Secret7abcdefghijklm"},
      // Only the first 24 characters are decoded.
      {"25 characters (a trailing blank)", 24, " ", false, "Secret7abcdefghijklm"},
      {"60 characters", 24, "123456789012345678901234567890123456", false, "Secret7abcdefghijklm"},
      // The last stored character is body byte 19, clear character 1.
      {"23 characters", 23, "", false, "Scret7abcdefghijklm"},
      // Body bytes 0 to 9 are clear characters 0, 2, ..., 18.
      {"14 characters", 14, "", false, "Sce7bdfhjl"},
      // Without the length digit the password is empty.
      {"3 characters", 3, "", false, ""},
      {"empty", 0, "", false, ""},
  };
  for (const auto& c : kCases) {
    const std::string stored = valid.substr(0, c.keep) + c.append;
    const DecodedPassword decoded = DecodeProfilePassword(stored, key);
    EXPECT_EQ(decoded.form_ok, c.form_ok) << c.name;
    // The check digit is the one of the whole clear text; without a 1st
    // header character nothing matches.
    EXPECT_EQ(decoded.check_ok,
              c.keep >= 1 && CheckDigitOf(c.clear_text) == CheckDigitOf(kFirstClear))
        << c.name;
    EXPECT_EQ(decoded.clear.view(), std::string_view(c.clear_text).substr(0, c.keep >= 3 ? 7 : 0))
        << c.name;
  }
}

TEST(DecodeProfilePasswordTest, CheckDigitIsTheLastDigitOfTheChecksum) {
  const PasswordKey key = HandKey();
  const std::size_t offset = 5;
  const std::string valid = HandForm("*580", offset, kFirstClear, key);
  ASSERT_TRUE(DecodeProfilePassword(valid, key).check_ok);
  for (std::size_t i = 0; i < 20; ++i) {
    const char old_char = static_cast<char>(valid[4 + i] ^ key.bytes[offset + i]);
    // 'q' and 'r' differ by one, so one of them moves the last digit.
    const char moved = (('q' - old_char) % 10 != 0) ? 'q' : 'r';
    // Ten codes apart: the sum changes but its last digit stays.
    const char kept = static_cast<char>(old_char < 'a' ? old_char + 10 : old_char - 10);
    std::string stored = valid;
    stored[4 + i] = static_cast<char>(moved ^ key.bytes[offset + i]);
    const DecodedPassword decoded = DecodeProfilePassword(stored, key);
    EXPECT_TRUE(decoded.form_ok) << "body " << i;
    EXPECT_FALSE(decoded.check_ok) << "body " << i << " -> " << moved;
    if (IsAsciiLetterOrDigit(kept)) {
      stored[4 + i] = static_cast<char>(kept ^ key.bytes[offset + i]);
      EXPECT_TRUE(DecodeProfilePassword(stored, key).check_ok) << "body " << i << " -> " << kept;
    }
  }
}

TEST(DecodeProfilePasswordTest, OnlyLettersAndDigitsEnterTheChecksum) {
  const PasswordKey key = HandKey();
  static const struct {
    const char* name;
    std::string_view clear_text;
  } kCases[] = {
      {"filler of tildes", "Pass12~~~~~~~~~~~~~~"sv},
      {"filler of mixed punctuation", "Pass12ab!#-+~{}|:;,."sv},
      {"punctuation in the password", "a~b~c~d~efghijklmnop"sv},
      {"bytes above 0x7E", "Pass12\xe9\xe9\xfc\xfdxyz0123456"sv},
  };
  for (const auto& c : kCases) {
    const char letters_and_digits = CheckDigitOf(c.clear_text);
    const char every_byte = CheckDigitOf(c.clear_text, true);
    ASSERT_NE(letters_and_digits, every_byte) << c.name;
    std::string header = "?460";
    header[0] = letters_and_digits;
    EXPECT_TRUE(DecodeProfilePassword(HandForm(header, 4, c.clear_text, key), key).check_ok)
        << c.name;
    header[0] = every_byte;
    EXPECT_FALSE(DecodeProfilePassword(HandForm(header, 4, c.clear_text, key), key).check_ok)
        << c.name;
  }
}

TEST(PasswordChecksumTest, SumsTheCodesOfLettersAndDigits) {
  static const struct {
    std::string_view text;
    unsigned sum;
  } kCases[] = {
      {""sv, 0},
      {"0"sv, '0'},
      {"9aZ"sv, '9' + 'a' + 'Z'},
      {"a b-c~"sv, 'a' + 'b' + 'c'},
      {"x\0y"sv, 'x' + 'y'},
      {"\x80\xff/:@[`{"sv, 0},  // the neighbours of the digits and letters
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PasswordChecksum(c.text), c.sum) << '"' << c.text << '"';
  }
}

TEST(EncodeProfilePasswordTest, RoundTripsEveryLength) {
  static const struct {
    const char* key_name;
    PasswordKey (*key)();
    const char* password;  // its prefixes of 0 to 9 characters
  } kCases[] = {
      {"build key", AssemblePasswordKey, "Kestrel42"},
      {"build key", AssemblePasswordKey, "p@$$w0rd!"},
      {"build key", AssemblePasswordKey, "~{|}^_`[]"},
      {"build key", AssemblePasswordKey, "ZZZZZZZZZ"},
      {"zero key", ZeroKey, "Kestrel42"},
      {"zero key", ZeroKey, "!\"#%&'()*"},
      {"low key", LowKey, "Kestrel42"},
      {"low key", LowKey, "?<>/\\=-.,"},
      {"blank-prone header key", BlankProneHeaderKey, "Kestrel42"},
      {"blank-prone header key", BlankProneHeaderKey, "p@$$w0rd!"},
      {"capital-hostile key", CapitalHostileKey, "kestrel42"},
      {"capital-hostile key", CapitalHostileKey, "098765432"},
  };
  static const std::uint32_t kSeeds[] = {0, 1, 7, 12345, 0xFFFFFFFF};
  for (const auto& c : kCases) {
    const PasswordKey key = c.key();
    for (std::size_t n = 0; n <= 9; ++n) {
      const std::string clear = std::string(c.password).substr(0, n);
      for (std::uint32_t seed : kSeeds) {
        SCOPED_TRACE(std::string(c.key_name) + ", \"" + clear + "\", seed " + std::to_string(seed));
        std::string why;
        const std::optional<std::string> stored = EncodeProfilePassword(clear, key, seed, &why);
        ASSERT_TRUE(stored.has_value()) << why;
        EXPECT_EQ(stored->size(), kStoredPasswordLength);
        EXPECT_TRUE(IsStorable(*stored)) << *stored;
        const DecodedPassword decoded = DecodeProfilePassword(*stored, key);
        EXPECT_TRUE(decoded.form_ok);
        EXPECT_TRUE(decoded.check_ok);
        EXPECT_EQ(decoded.clear.view(), clear);
      }
    }
  }
}

TEST(EncodeProfilePasswordTest, InnerBlanksRoundTrip) {
  static const char* const kPasswords[] = {"a b", "pass word", "a  b   c"};
  const PasswordKey key = AssemblePasswordKey();
  for (const char* password : kPasswords) {
    const std::optional<std::string> stored = EncodeProfilePassword(password, key, 3, nullptr);
    ASSERT_TRUE(stored.has_value()) << '"' << password << '"';
    EXPECT_TRUE(IsStorable(*stored)) << '"' << password << '"';
    EXPECT_EQ(DecodeProfilePassword(*stored, key).clear.view(), password);
  }
}

TEST(EncodeProfilePasswordTest, SeedDecidesTheForm) {
  const PasswordKey key = AssemblePasswordKey();
  std::set<std::string> forms;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const std::optional<std::string> first = EncodeProfilePassword("Secret7", key, seed, nullptr);
    const std::optional<std::string> again = EncodeProfilePassword("Secret7", key, seed, nullptr);
    ASSERT_TRUE(first.has_value() && again.has_value()) << "seed " << seed;
    EXPECT_EQ(*first, *again) << "seed " << seed;
    forms.insert(*first);
  }
  // The filler alone has dozens of choices at each of 13 positions.
  EXPECT_GE(forms.size(), 15u);
}

// The refusals both encoders give alike.
constexpr char kUnprintable[] =
    "the password holds a control character, DEL or a byte above 0x7E; "
    "only printable ASCII characters are allowed";
constexpr char kBlankAtEnd[] =
    "the password begins or ends with a blank; blanks are allowed only "
    "inside it";
constexpr char kNoForm[] =
    "this key admits no stored form of printable characters for this "
    "password";

PasswordKey UnprintableLengthKey() {
  PasswordKey key = AssemblePasswordKey();
  key.bytes[2] = 0x80;
  return key;
}

TEST(EncodeProfilePasswordTest, Refusals) {
  static const struct {
    const char* name;
    std::string_view clear;
    PasswordKey (*key)();
    const char* why;
  } kCases[] = {
      {"ten characters", "abcdefghij"sv, AssemblePasswordKey,
       "the password has 10 characters; a stored form holds at most 9"},
      {"24 characters", "Secret7abcdefghijklm1234"sv, AssemblePasswordKey,
       "the password has 24 characters; a stored form holds at most 9"},
      {"tab", "ab\tcd"sv, AssemblePasswordKey, kUnprintable},
      {"carriage return", "abcd\r"sv, AssemblePasswordKey, kUnprintable},
      {"zero byte", "ab\0cd"sv, AssemblePasswordKey, kUnprintable},
      {"DEL", "ab\x7f"sv, AssemblePasswordKey, kUnprintable},
      {"byte 0x80 and above", "caf\xc3\xa9"sv, AssemblePasswordKey, kUnprintable},
      {"leading blank", " abc"sv, AssemblePasswordKey, kBlankAtEnd},
      {"trailing blank", "abc "sv, AssemblePasswordKey, kBlankAtEnd},
      {"only a blank", " "sv, AssemblePasswordKey, kBlankAtEnd},
      {"length digit not printable with this key", "abc"sv, UnprintableLengthKey, kNoForm},
      {"capitals not printable with this key", "ABC"sv, CapitalHostileKey, kNoForm},
  };
  for (const auto& c : kCases) {
    const PasswordKey key = c.key();
    std::string why;
    EXPECT_FALSE(EncodeProfilePassword(c.clear, key, 1, &why).has_value()) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_FALSE(EncodeProfilePassword(c.clear, key, 1, nullptr).has_value()) << c.name;
  }
}

// The long form.

// Builds a long stored form by hand: the marker, five decoded header
// characters ('*' first: the check digit of the clear text) and a clear text
// of 48 bytes laid into the body as clear[2j] = body[j], clear[2j + 1] =
// body[47 - j]; body byte i is combined with key byte (offset + i) mod 32.
std::string HandLongForm(std::string header, std::size_t offset, std::string_view clear_text,
                         const PasswordKey& key) {
  EXPECT_EQ(header.size(), 5u);
  EXPECT_EQ(clear_text.size(), 48u);
  if (header[0] == '*') header[0] = CheckDigitOf(clear_text);
  char body[48];
  for (std::size_t j = 0; j < 24; ++j) {
    body[j] = clear_text[2 * j];
    body[47 - j] = clear_text[2 * j + 1];
  }
  std::string stored = "~";
  for (std::size_t i = 0; i < 5; ++i) {
    stored += static_cast<char>(header[i] ^ key.bytes[i]);
  }
  for (std::size_t i = 0; i < 48; ++i) {
    stored += static_cast<char>(body[i] ^ key.bytes[(offset + i) % 32]);
  }
  return stored;
}

// Forty characters of password and eight of filler.
constexpr std::string_view kForty = "Tr0ub4dor&3 correct-horse-battery-staple";
constexpr std::string_view kLongClear = "Tr0ub4dor&3 correct-horse-battery-stapleABCDefgh";

TEST(DecodeProfilePasswordTest, HandBuiltLongForms) {
  static const struct {
    const char* name;
    const char* header;  // '*' first: the check digit of the clear text
    std::size_t offset;
    std::string_view clear_text;  // 48 bytes
    bool form_ok;
    bool check_ok;
    std::string_view clear;
  } kCases[] = {
      // Body 23 onwards reads key bytes 0 onwards again.
      {"40 characters at offset 9, the key used cyclically", "*9400", 9, kLongClear, true, true,
       kForty},
      {"40 characters at offset 0", "*0403", 0, kLongClear, true, true, kForty},
      {"length 10", "*3106", 3, kLongClear, true, true, kForty.substr(0, 10)},
      {"length 09: the long form holds short passwords too", "*5092", 5, kLongClear, true, true,
       kForty.substr(0, 9)},
      {"length 00 gives an empty password", "*7008", 7, kLongClear, true, true, ""},
      {"zero bytes in the body are left out", "*2121", 2,
       "a\0b\0c\0defghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS"sv, true, true, "abcdefghijkl"},
      {"clear text shorter than the length", "*8354", 8,
       "short\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"sv,
       true, true, "short"},
      // More than 40: the form is invalid, and at most 40 characters are kept.
      {"length 41", "*9410", 9, kLongClear, false, true, kForty},
      {"length 99", "*9990", 9, kLongClear, false, true, kForty},
      {"letter as tens digit counts as 0", "*9x50", 9, kLongClear, false, true,
       kForty.substr(0, 5)},
      {"letter as key offset counts as 0", "*Q400", 0, kLongClear, false, true, kForty},
      {"blank as free digit", "*940 ", 9, kLongClear, false, true, kForty},
      {"letter as check digit never matches", "C9400", 9, kLongClear, false, false, kForty},
  };
  const PasswordKey key = HandKey();
  for (const auto& c : kCases) {
    const std::string stored = HandLongForm(c.header, c.offset, c.clear_text, key);
    ASSERT_EQ(stored.size(), 54u) << c.name;
    const DecodedPassword decoded = DecodeProfilePassword(stored, key);
    EXPECT_EQ(decoded.form_ok, c.form_ok) << c.name;
    EXPECT_EQ(decoded.check_ok, c.check_ok) << c.name;
    EXPECT_EQ(decoded.clear.view(), c.clear) << c.name;
  }
}

// A key whose first byte turns the check digit of kFirstClear into the
// marker, so that a valid short form begins with "~".
PasswordKey MarkerKey() {
  PasswordKey key = HandKey();
  key.bytes[0] = static_cast<unsigned char>('~' ^ CheckDigitOf(kFirstClear));
  return key;
}

TEST(DecodeProfilePasswordTest, TwentyFourCharactersAreAlwaysTheShortForm) {
  const PasswordKey key = MarkerKey();
  const std::string short_form = HandForm("*370", 3, kFirstClear, key);
  ASSERT_EQ(short_form.front(), '~');
  const DecodedPassword decoded = DecodeProfilePassword(short_form, key);
  EXPECT_TRUE(decoded.form_ok);
  EXPECT_TRUE(decoded.check_ok);
  EXPECT_EQ(decoded.clear.view(), "Secret7");
}

TEST(DecodeProfilePasswordTest, OnlyFiftyFourCharactersWithTheMarkerPassAsTheLongForm) {
  const PasswordKey key = HandKey();
  const std::string valid = HandLongForm("*9400", 9, kLongClear, key);
  std::string clear_text_without_1(kLongClear);
  clear_text_without_1.erase(1, 1);
  static const struct {
    const char* name;
    std::size_t keep;    // characters of the valid form kept
    const char* append;  // then appended
    bool form_ok;
    std::string_view clear_text;  // what the decoder should see of the body
  } kCases[] = {
      {"54 characters", 54, "", true, kLongClear},
      // Only the first 54 characters are decoded.
      {"55 characters (a trailing blank)", 54, " ", false, kLongClear},
      {"60 characters", 54, "123456", false, kLongClear},
      // The last stored character is body byte 47, clear character 1.
      {"53 characters", 53, "", false, clear_text_without_1},
      // The marker and the header: no body, so the password is empty.
      {"6 characters", 6, "", false, ""},
      {"the marker alone", 1, "", false, ""},
  };
  for (const auto& c : kCases) {
    const std::string stored = valid.substr(0, c.keep) + c.append;
    const DecodedPassword decoded = DecodeProfilePassword(stored, key);
    EXPECT_EQ(decoded.form_ok, c.form_ok) << c.name;
    EXPECT_EQ(decoded.check_ok,
              c.keep >= 2 && CheckDigitOf(c.clear_text) == CheckDigitOf(kLongClear))
        << c.name;
    EXPECT_EQ(decoded.clear.view(),
              c.clear_text.substr(0, std::min<std::size_t>(40, c.clear_text.size())))
        << c.name;
  }
  // Without its marker a value of 54 characters is the short form of its
  // first 24, which fails its form check.
  for (char replacement : {'!', '}', 'A'}) {
    std::string unmarked = valid;
    unmarked[0] = replacement;
    const DecodedPassword as_short = DecodeProfilePassword(unmarked.substr(0, 24), key);
    const DecodedPassword decoded = DecodeProfilePassword(unmarked, key);
    EXPECT_FALSE(decoded.form_ok) << replacement;
    EXPECT_EQ(decoded.check_ok, as_short.check_ok) << replacement;
    EXPECT_EQ(decoded.clear.view(), as_short.clear.view()) << replacement;
  }
}

TEST(DecodeProfilePasswordTest, EveryLongBodyCharacterFeedsTheCheckDigit) {
  const PasswordKey key = HandKey();
  const std::size_t offset = 9;
  const std::string valid = HandLongForm("*9400", offset, kLongClear, key);
  ASSERT_TRUE(DecodeProfilePassword(valid, key).check_ok);
  for (std::size_t i = 0; i < 48; ++i) {
    const unsigned char key_byte = key.bytes[(offset + i) % 32];
    const char old_char = static_cast<char>(valid[6 + i] ^ key_byte);
    // 'q' and 'r' differ by one, so one of them moves the last digit.
    const char moved = (('q' - old_char) % 10 != 0) ? 'q' : 'r';
    std::string stored = valid;
    stored[6 + i] = static_cast<char>(moved ^ key_byte);
    const DecodedPassword decoded = DecodeProfilePassword(stored, key);
    EXPECT_TRUE(decoded.form_ok) << "body " << i;
    EXPECT_FALSE(decoded.check_ok) << "body " << i << " -> " << moved;
  }
}

TEST(EncodeLongProfilePasswordTest, RoundTripsEveryLength) {
  static const struct {
    const char* key_name;
    PasswordKey (*key)();
    std::string_view password;  // its prefixes of 0 to 40 characters
  } kCases[] = {
      {"build key", AssemblePasswordKey, kForty},
      {"build key", AssemblePasswordKey, "~{|}^_`[]!\"#%&'()*+,-./:;<=>?@\\$ZZZZZZZZ"},
      {"zero key", ZeroKey, "no_blanks!{at}the[end]-nor~inside=ok#40!"},
      {"low key", LowKey, kForty},
      {"capital-hostile key", CapitalHostileKey, "kestrel42 lower case and digits 09876543"},
  };
  static const std::uint32_t kSeeds[] = {0, 1, 7, 12345, 0xFFFFFFFF};
  for (const auto& c : kCases) {
    const PasswordKey key = c.key();
    for (std::size_t n = 0; n <= c.password.size(); ++n) {
      const std::string clear(c.password.substr(0, n));
      if (clear.ends_with(' ')) continue;  // refused, see Refusals
      for (std::uint32_t seed : kSeeds) {
        SCOPED_TRACE(std::string(c.key_name) + ", \"" + clear + "\", seed " + std::to_string(seed));
        std::string why;
        const std::optional<std::string> stored = EncodeLongProfilePassword(clear, key, seed, &why);
        ASSERT_TRUE(stored.has_value()) << why;
        EXPECT_EQ(stored->size(), kLongStoredPasswordLength);
        EXPECT_EQ(stored->front(), '~');
        EXPECT_TRUE(IsStorable(*stored)) << *stored;
        EXPECT_EQ(EncodeLongProfilePassword(clear, key, seed, nullptr), stored);
        const DecodedPassword decoded = DecodeProfilePassword(*stored, key);
        EXPECT_TRUE(decoded.form_ok);
        EXPECT_TRUE(decoded.check_ok);
        EXPECT_EQ(decoded.clear.view(), clear);
      }
    }
  }
}

// The tens digit of the length is the 3rd header digit and cannot be 4 here.
PasswordKey NoFortiesKey() {
  PasswordKey key = LowKey();
  key.bytes[2] = static_cast<unsigned char>('4' ^ ' ');
  return key;
}

TEST(EncodeLongProfilePasswordTest, Refusals) {
  const std::string forty_one = std::string(kForty) + "!";
  static const struct {
    const char* name;
    std::string clear;
    PasswordKey (*key)();
    const char* why;
  } kCases[] = {
      {"41 characters", forty_one, AssemblePasswordKey,
       "the password has 41 characters; a stored form holds at most 40"},
      {"60 characters", std::string(60, 'a'), AssemblePasswordKey,
       "the password has 60 characters; a stored form holds at most 40"},
      {"tab", "abcdefghij\tklmnop", AssemblePasswordKey, kUnprintable},
      {"byte 0x80 and above", "abcdefghij caf\xc3\xa9", AssemblePasswordKey, kUnprintable},
      {"trailing blank", "abcdefghijklmnop ", AssemblePasswordKey, kBlankAtEnd},
      {"length 40 not storable with this key", forty_one.substr(0, 40), NoFortiesKey, kNoForm},
      {"capitals not printable with this key", "abcdefghijK", CapitalHostileKey, kNoForm},
  };
  for (const auto& c : kCases) {
    const PasswordKey key = c.key();
    std::string why;
    EXPECT_FALSE(EncodeLongProfilePassword(c.clear, key, 1, &why).has_value()) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  // The tens digit 3 is storable with that key.
  EXPECT_TRUE(EncodeLongProfilePassword(forty_one.substr(0, 39), NoFortiesKey(), 1, nullptr));
}

TEST(StoredFormForTest, ShortFormUpToNineCharactersLongFormFromTen) {
  static const struct {
    std::size_t length;  // a prefix of kForty, or more
    std::size_t stored;  // 0: refused
  } kCases[] = {{2, 24}, {9, 24}, {10, 54}, {21, 54}, {40, 54}, {41, 0}};
  const PasswordKey key = AssemblePasswordKey();
  const std::string password = std::string(kForty) + "x";
  for (const auto& c : kCases) {
    const std::string clear = password.substr(0, c.length);
    std::string why;
    const std::optional<std::string> stored = StoredFormFor(clear, key, 3, &why);
    if (c.stored == 0) {
      EXPECT_FALSE(stored.has_value()) << c.length;
      EXPECT_EQ(why, "the password has 41 characters; a stored form holds at most 40");
      continue;
    }
    ASSERT_TRUE(stored.has_value()) << c.length << ": " << why;
    EXPECT_EQ(stored->size(), c.stored) << c.length;
    EXPECT_EQ(DecodeProfilePassword(*stored, key).clear.view(), clear) << c.length;
  }
}

TEST(AssemblePasswordKeyTest, BuildKeyStoresEveryLengthDigit) {
  const PasswordKey key = AssemblePasswordKey();
  for (int n = 0; n <= 9; ++n) {
    const int stored = ('0' + n) ^ key.bytes[2];
    EXPECT_TRUE(stored >= 0x21 && stored <= 0x7E) << "length digit " << n;
  }
}

TEST(AssemblePasswordKeyTest, BuildKeyStoresEveryLongFormLengthDigit) {
  const PasswordKey key = AssemblePasswordKey();
  for (int n = 0; n <= 40; ++n) {
    const int tens = ('0' + n / 10) ^ key.bytes[2];
    const int units = ('0' + n % 10) ^ key.bytes[3];
    EXPECT_TRUE(tens >= 0x21 && tens <= 0x7E && units >= 0x21 && units <= 0x7E) << "length " << n;
  }
}

// The development key, the default of every build that is given no key at
// configure time: 0605010c0f03181d1b19050b0f1f080308140304110b1c1703141c190a120707.
constexpr unsigned char kDevelopmentKey[32] = {
    0x06, 0x05, 0x01, 0x0c, 0x0f, 0x03, 0x18, 0x1d, 0x1b, 0x19, 0x05, 0x0b, 0x0f, 0x1f, 0x08, 0x03,
    0x08, 0x14, 0x03, 0x04, 0x11, 0x0b, 0x1c, 0x17, 0x03, 0x14, 0x1c, 0x19, 0x0a, 0x12, 0x07, 0x07};

// Its text: every third byte (positions 1, 4, ... 31; the key has no zero
// byte) replaced by the decoy key byte + (107 + 17 * position) modulo 256,
// worked out by hand: 0x05 + 124 = 0x81 at 1, 0x0f + 175 = 0xbe at 4, ...
constexpr unsigned char kDevelopmentText[32] = {
    0x06, 0x81, 0x01, 0x0c, 0xbe, 0x03, 0x18, 0xff, 0x1b, 0x19, 0x1a, 0x0b, 0x0f, 0x67, 0x08, 0x03,
    0x83, 0x14, 0x03, 0xb2, 0x11, 0x0b, 0xfd, 0x17, 0x03, 0x28, 0x1c, 0x19, 0x51, 0x12, 0x07, 0x81};

// Its patches: the key bytes at those positions.
constexpr PasswordKeyPatch kDevelopmentPatches[] = {{1, 0x05},  {4, 0x0f},  {7, 0x1d},  {10, 0x05},
                                                    {13, 0x1f}, {16, 0x08}, {19, 0x04}, {22, 0x1c},
                                                    {25, 0x14}, {28, 0x0a}, {31, 0x07}};

TEST(AssemblePasswordKeyTest, TextHidesTheKeyBehindPatches) {
  const PasswordKey key = AssemblePasswordKey();
#ifdef KESTRELON_DEVELOPMENT_KEY_BUILD
  // The generated text and patches and the assembled key, byte for byte.
  ASSERT_EQ(std::size(kPasswordKeyPatches), std::size(kDevelopmentPatches));
  for (std::size_t i = 0; i < std::size(kDevelopmentPatches); ++i) {
    EXPECT_EQ(kPasswordKeyPatches[i].position, kDevelopmentPatches[i].position) << "patch " << i;
    EXPECT_EQ(kPasswordKeyPatches[i].value, kDevelopmentPatches[i].value) << "patch " << i;
  }
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_EQ(kPasswordKeyText[i], kDevelopmentText[i]) << "position " << i;
    EXPECT_EQ(key.bytes[i], kDevelopmentKey[i]) << "position " << i;
  }
#else
  // A key given at configure time is not written here: the assembled key is
  // held against the generated text and patches instead.
  for (const PasswordKeyPatch& patch : kPasswordKeyPatches) {
    ASSERT_LT(patch.position, 32u);
    EXPECT_EQ(patch.value, key.bytes[patch.position]) << "position " << int{patch.position};
  }
#endif
  // Whatever the key: at least ten decoys, each differing from its key byte,
  // and no zero byte that would end the text early.
  std::set<std::size_t> patched;
  for (const PasswordKeyPatch& patch : kPasswordKeyPatches) {
    ASSERT_LT(patch.position, 32u);
    patched.insert(patch.position);
  }
  EXPECT_GE(patched.size(), 10u);
  for (std::size_t i = 0; i < 32; ++i) {
    EXPECT_NE(kPasswordKeyText[i], 0) << "position " << i;
    if (patched.count(i) != 0) {
      EXPECT_NE(kPasswordKeyText[i], key.bytes[i]) << "position " << i;
    } else {
      EXPECT_EQ(kPasswordKeyText[i], key.bytes[i]) << "position " << i;
    }
  }
}

}  // namespace
