/*
 * Checks, against fixed cases, the steps behind the storage figures: reading the packed ASP share,
 * the zone offset, the UTC moment of a local date and time, and whole hours between moments, then
 * building all figures from one DB4 record. Each table case streams its input into the failure
 * message, so a failing case names itself.
 */
#include "collect/storage_figures.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::hours;
using std::chrono::seconds;
using std::chrono::sys_days;
using std::chrono::sys_seconds;

// Values from 0 to 100 are accepted. Digits past the second decimal are dropped, so 87.12999 gives
// 8712, and "+42" gives 4200. Anything above 100, any negative value except minus zero, and any
// non-digit fails.
TEST(AspHundredthsTest, AShareFrom0To100CutToTwoDecimals) {
  static const struct {
    const char* packed;
    std::optional<std::uint32_t> hundredths;
  } kCases[] = {
      {"+0000000087.12999", 8712},  // cut, not rounded
      {"+0000000000.00000", 0},
      {"-0000000000.00000", 0},  // minus zero is zero
      {"+0000000100.00000", 10000},
      {"+0000000099.99999", 9999},
      {"+0000000005.5", 550},
      {"+42", 4200},
      {"+0000000100.00001", std::nullopt},
      {"+0000000101.00000", std::nullopt},
      {"+9999999999.00000", std::nullopt},
      {"-0000000000.00001", std::nullopt},
      {"-0000000012.00000", std::nullopt},
      {"+00000000A7.12345", std::nullopt},
      {"+0000000087.1234A", std::nullopt},
      {"", std::nullopt},  // bytes that are no packed number
      {"+", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(AspHundredths(c.packed), c.hundredths) << c.packed;
  EXPECT_EQ(AspText(8712), "87.12");
  EXPECT_EQ(AspText(5), "0.05");
  EXPECT_EQ(AspText(10000), "100.00");
}

// Blanks may pad either end and a sign is taken. "X" adds 3600 seconds, so -18000 becomes -14400.
// Beyond 50400 either way, a blank inside the digits or no digit fails.
TEST(LocalTimeOffsetTest, ZoneSecondsAndAnHourOfSummerTime) {
  static const struct {
    const char* zone;
    const char* summer;
    std::optional<long long> offset;
  } kCases[] = {
      {"  3600", " ", 3600},
      {"3600  ", "", 3600},
      {"  3600", "X", 7200},
      {"-18000", " ", -18000},
      {"-18000", "X", -14400},
      {"+19800", " ", 19800},
      {"     0", " ", 0},
      {" 50400", " ", 50400},
      {" 50401", " ", std::nullopt},
      {"-50401", " ", std::nullopt},
      {"      ", " ", std::nullopt},
      {" 36 00", " ", std::nullopt},
      {"  36h0", " ", std::nullopt},
      {"     -", " ", std::nullopt},
  };
  for (const auto& c : kCases) {
    std::optional<seconds> offset = LocalTimeOffset({c.zone, c.summer});
    EXPECT_EQ(offset ? std::optional<long long>(offset->count()) : std::nullopt, c.offset)
        << "'" << c.zone << "' '" << c.summer << "'";
  }
}

// The offset is subtracted: 01:00 at +3600 and 19:00 the day before at -18000 both land on
// midnight. Dates and times must be exactly 8 and 6 digits of a real moment, so 2023-02-29, month
// 13, day or year zero, 24:00 and minute or second 60 fail.
TEST(UtcMomentTest, LocalDateAndTimeLessTheOffset) {
  using namespace std::chrono;
  const sys_seconds new_year = sys_days(2026y / January / 1);
  EXPECT_EQ(UtcMoment("20260101", "000000", seconds(0)), new_year);
  EXPECT_EQ(UtcMoment("20260101", "010000", seconds(3600)), new_year);
  EXPECT_EQ(UtcMoment("20251231", "190000", seconds(-18000)), new_year);
  EXPECT_EQ(UtcMoment("20240229", "235959", seconds(0)),
            sys_days(2024y / February / 29) + hours(23) + minutes(59) + seconds(59));
  for (const char* date : {"00000000", "        ", "2026010A", "20261301", "20230229", "20260100",
                           "00000101", "2026011", "202601011"}) {
    EXPECT_EQ(UtcMoment(date, "120000", seconds(0)), std::nullopt) << date;
  }
  for (const char* time : {"000000 ", "240000", "126000", "120060", "      ", "12:000", "1200"}) {
    EXPECT_EQ(UtcMoment("20260101", time, seconds(0)), std::nullopt) << time;
  }
}

// 48 h 59 min 59 s counts as 48, and an end before the start gives 0.
TEST(WholeHoursBetweenTest, CutAndNeverBelowZero) {
  const sys_seconds then = sys_days(std::chrono::year(2026) / 12 / 10);
  EXPECT_EQ(WholeHoursBetween(then, then + hours(48) + seconds(3599)), 48u);
  EXPECT_EQ(WholeHoursBetween(then, then + hours(49)), 49u);
  EXPECT_EQ(WholeHoursBetween(then, then + seconds(3599)), 0u);
  EXPECT_EQ(WholeHoursBetween(then, then - hours(5)), 0u);
}

TEST(ReadStorageFiguresTest, CountsAddUpAndAFigureThatIsNoneFailsByName) {
  Db4InfoRecord info;
  info.SYS_ASP_P = "+0000000071.84213";
  info.FS_A_DATE = "20261210";
  info.FS_A_TIME = "061500";
  info.TAB_MIS_DB = 1;
  info.CST_MIS_DB = 2;
  info.IDX_MIS_DB = 3;
  info.VIE_MIS_DB = 2147483647;
  info.TAB_MIS_DD = 5;
  info.VIE_MIS_DD = 6;
  const SystemTimeZone cet{"  3600", " "};
  // 06:15 in Central European Time is 05:15 UTC; 50 hours and 10 minutes on.
  const sys_seconds now =
      sys_days(std::chrono::year(2026) / 12 / 12) + hours(7) + std::chrono::minutes(25);
  // 71.84213 cuts to 7184. 06:15 at +3600 is 05:15 UTC on the 10th, 50 h 10 min before now, so 50.
  // The counts 1+2+3+2147483647 make 2147483653, past the int32 range, and 5+6 make 11.
  StorageResult read = ReadStorageFigures(info, cet, StorageScope::kChannels, now);
  ASSERT_EQ(read.failure, std::nullopt);
  EXPECT_EQ(read.figures, (StorageFigures{7184, 50, 2147483653u, 11}));

  static const struct {
    std::int32_t Db4InfoRecord::*count;
    const char* message;
  } kNegative[] = {
      {&Db4InfoRecord::IDX_MIS_DB, "Error 1120: Invalid IDX_MIS_DB figure received..."},
      {&Db4InfoRecord::CST_MIS_DD, "Error 1120: Invalid CST_MIS_DD figure received..."},
  };
  for (const auto& c : kNegative) {
    Db4InfoRecord negative = info;
    // A copy of the good record gets one count set to -1 through a member pointer, so only that
    // field can fail.
    negative.*c.count = -1;
    EXPECT_EQ(ReadStorageFigures(negative, cet, StorageScope::kChannels, now).failure, c.message);
  }
  EXPECT_EQ(ReadStorageFigures(info, {"  CET ", " "}, StorageScope::kChannels, now).failure,
            "Error 1120: Invalid RFCTZONE figure received...");
}

}  // namespace
