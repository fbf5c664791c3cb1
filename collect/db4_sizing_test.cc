/*
 * Tests the packed-number conversions in both directions, the size-figure parse, and the classic
 * decoding of a whole DB02INFDB4 record. The DecimalToPackedText cases use the same numbers as the
 * PackedToText cases, so the classic and NetWeaver paths are held to one text form. The record
 * test writes chosen fields at the offsets found by walking kDb02InfDb4Rows and leaves every other
 * byte zero. This makes the untouched fields check the zero and missing-sign cases.
 */
#include "collect/db4_sizing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "collect/classic_operations.h"

namespace {

// The "-ABC" and "+ABC" cases show that digit half-bytes are not validated: A to F among the
// digits come out as letters.
TEST(PackedToTextTest, WritesSignAndDigits) {
  static const struct {
    std::vector<unsigned char> bytes;
    unsigned decimals;
    const char* text;
  } kCases[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x7C}, 0, "+000000001234567"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x99, 0x9D}, 0, "-000000000000999"},
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F}, 0, "+000000000000000"},
      {{0x12, 0x34, 0x5C}, 1, "+1234.5"},
      {{0x00, 0x00, 0x01, 0x23, 0x45, 0x67, 0x89, 0x0C}, 5, "+0000012345.67890"},
      {{0xAB, 0xCD}, 0, "-ABC"},
      {{0xAB, 0xCE}, 0, "+ABC"},
      // Every sign half-byte: B is minus as D is; a digit is no sign at all.
      {{0x12, 0x3A}, 0, "+123"},
      {{0x12, 0x3B}, 0, "-123"},
      {{0x12, 0x3C}, 0, "+123"},
      {{0x12, 0x3D}, 0, "-123"},
      {{0x12, 0x3E}, 0, "+123"},
      {{0x12, 0x3F}, 0, "+123"},
      {{0x12, 0x30}, 0, ""},
      {{0x12, 0x35}, 0, ""},
      {{0x12, 0x39}, 0, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PackedToText(c.bytes.data(), c.bytes.size(), c.decimals), c.text) << c.text;
  }
  // BytesToHex writes upper-case digits with the high half-byte first.
  const unsigned char bytes[] = {0x0A, 0xFF};
  EXPECT_EQ(BytesToHex(bytes, 2), "0AFF");
}

// The NetWeaver library's decimal text of a field comes out as PackedToText
// writes the field's bytes, so that everything after the call is shared.
TEST(DecimalToPackedTextTest, MatchesWhatThePackedBytesGive) {
  // Each text is the one PackedToText gives for the same field length and decimals, and the
  // eight-byte cases allow 15 digits.
  static const struct {
    const char* decimal;
    std::size_t length;
    unsigned decimals;
    const char* text;
  } kCases[] = {
      {"1234567", 8, 0, "+000000001234567"},
      {"-999", 8, 0, "-000000000000999"},
      {"0", 8, 0, "+000000000000000"},
      {"1234.5", 3, 1, "+1234.5"},
      {"12345.6789", 8, 5, "+0000012345.67890"},
      {"0.12345", 8, 5, "+0000000000.12345"},
      {"999999999999999", 8, 0, "+999999999999999"},
      {"0000000000000000042", 8, 0, "+000000000000042"},
      // Not a number the field can hold: more digits, more decimals, or text.
      {"1000000000000000", 8, 0, ""},
      {"1.123456", 8, 5, ""},
      {"12345", 3, 1, ""},
      {"", 8, 0, ""},
      {"-", 8, 0, ""},
      {".5", 8, 5, ""},
      {"1.2.3", 8, 5, ""},
      {"12A4", 8, 0, ""},
      {"+12", 8, 0, ""},
      {" 12", 8, 0, ""},
  };
  // A failure prints the decimal text, which names the case that failed.
  for (const auto& c : kCases) {
    EXPECT_EQ(DecimalToPackedText(c.decimal, c.length, c.decimals), c.text) << c.decimal;
  }
}

TEST(SizeFigureTest, AcceptsOnlyPositiveDecimalDigits) {
  EXPECT_EQ(SizeFigure("+000000001234567"), 1234567u);
  // Fifteen nines are the largest value an eight-byte packed field holds, and they fit in 64 bits.
  EXPECT_EQ(SizeFigure("+999999999999999"), 999999999999999u);  // 64-bit, not wrapped
  EXPECT_EQ(SizeFigure("-000000000000999"), std::nullopt);
  EXPECT_EQ(SizeFigure("+00000000000A999"), std::nullopt);
  EXPECT_EQ(SizeFigure("+"), std::nullopt);
  EXPECT_EQ(SizeFigure(""), std::nullopt);
}

}  // namespace

namespace {

TEST(DecodeDb4InfoTest, EveryFieldInItsPlace) {
  unsigned char raw[kDb02InfDb4Length] = {};
  // Offsets are the running sum of row lengths, in row order, matching how the classic record is
  // laid out. A name that matches no row leaves length 0, so the assertion catches a misspelled
  // field.
  auto put = [&raw](std::string_view name, const std::vector<unsigned char>& bytes) {
    FieldPlace place{0, 0};
    std::size_t offset = 0;
    for (const RfcTypeElement& row : kDb02InfDb4Rows) {
      if (name == row.name) place = {offset, row.length};
      offset += row.length;
    }
    ASSERT_EQ(bytes.size(), place.length) << name;
    std::memcpy(raw + place.offset, bytes.data(), bytes.size());
  };
  auto text = [](std::string_view value) {
    return std::vector<unsigned char>(value.begin(), value.end());
  };
  // Copies the integer's own bytes, so the record holds it in the host's byte order, as
  // DecodeDb4Info expects.
  auto integer = [](std::int32_t value) {
    std::vector<unsigned char> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
  };
  // The bytes after the zero byte are ignored, so DBSYS decodes to "DB4".
  put("DBSYS", text(std::string("DB4\0xxxxxx", 10)));  // ends at the zero byte
  put("FS_A_DATE", text("20240115"));
  put("FS_A_TIME", text("083000"));
  put("SYSID", text("PRD     "));
  put("TAB_CNT", integer(70000));
  put("VIE_MIS_DD", integer(-3));
  put("TAB_SIZE", {0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x56, 0x7C});
  // The last half-byte is 5, a digit, so this field decodes to empty text.
  put("IDX_SIZE", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x25, 0xF5});  // a digit as sign
  // Five decimals over digits "000000008712345" leave 10 whole digits: "+0000000087.12345".
  put("SYS_ASP_P", {0x00, 0x00, 0x00, 0x00, 0x87, 0x12, 0x34, 0x5C});
  // Six bytes hold 11 digits. One decimal gives "0001234567.8", and the sign half-byte D makes the
  // text negative.
  put("ASP_TOT_S", {0x00, 0x01, 0x23, 0x45, 0x67, 0x8D});

  Db4InfoRecord info = DecodeDb4Info(raw);
  EXPECT_EQ(info.DBSYS, "DB4");
  EXPECT_EQ(info.FS_A_DATE, "20240115");
  EXPECT_EQ(info.FS_A_TIME, "083000");
  EXPECT_EQ(info.SYSID, "PRD     ");
  EXPECT_EQ(info.TAB_CNT, 70000);
  EXPECT_EQ(info.CST_CNT, 0);
  EXPECT_EQ(info.VIE_MIS_DD, -3);
  EXPECT_EQ(info.TAB_SIZE, "+000000001234567");
  // Untouched fields are all zero bytes, and their last half-byte 0 is a digit, so they decode to
  // empty text.
  EXPECT_EQ(info.CST_SIZE, "");  // zero bytes: no packed number
  EXPECT_EQ(info.IDX_SIZE, "");
  EXPECT_EQ(info.SYS_ASP_P, "+0000000087.12345");
  EXPECT_EQ(info.SYS_ASP_S, "");
  EXPECT_EQ(info.ASP_TOT_S, "-0001234567.8");
}

}  // namespace
