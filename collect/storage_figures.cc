/*
 * Checks and converts the storage figures of a DB02_DB4_GET_INFO record and writes them as
 * channels. ReadStorageFigures is the entry: it always reads the ASP share with AspHundredths and,
 * for StorageScope::kChannels, also the data age (LocalTimeOffset, then UtcMoment, then
 * WholeHoursBetween) and the two sums of missing objects with AddUp. The steps run in that order
 * and the first that fails stops the rest, its InvalidFigure message naming the field.
 * WriteStorageChannels later turns the figures into text and writes the four channels, sharing
 * AspChannel with the summary.
 */
#include "collect/storage_figures.h"

#include <array>
#include <cstdio>

#include "base/text.h"
#include "output/messages.h"

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

// Compared in seconds: 14 hours is 50400, so an RFCTZONE of 50401 or more either way is refused.
constexpr std::chrono::hours kMostZoneOffset{14};

// The number of a text of decimal digits alone; nullopt for anything else.
std::optional<unsigned> Digits(std::string_view text) { return DecimalNumber<unsigned>(text); }

// Every failure of this file goes through here, so the step fails with a message naming the field
// that holds no figure.
std::string InvalidFigure(std::string_view field) {
  return MessageText(Message::kInvalidFigure, {field});
}

// The sum of four counts of missing objects, or the name of a count that is
// negative, which no count can be.
struct MissingCount {
  const char* field;
  std::int32_t Db4InfoRecord::*member;
};
constexpr std::array<MissingCount, 4> kMissingInDb = {{
    {"TAB_MIS_DB", &Db4InfoRecord::TAB_MIS_DB},
    {"CST_MIS_DB", &Db4InfoRecord::CST_MIS_DB},
    {"IDX_MIS_DB", &Db4InfoRecord::IDX_MIS_DB},
    {"VIE_MIS_DB", &Db4InfoRecord::VIE_MIS_DB},
}};
constexpr std::array<MissingCount, 4> kMissingInDdic = {{
    {"TAB_MIS_DD", &Db4InfoRecord::TAB_MIS_DD},
    {"CST_MIS_DD", &Db4InfoRecord::CST_MIS_DD},
    {"IDX_MIS_DD", &Db4InfoRecord::IDX_MIS_DD},
    {"VIE_MIS_DD", &Db4InfoRecord::VIE_MIS_DD},
}};

// Starts from zero on each call and stops at the first negative count, whose name it returns;
// `sum` is then partial. Four non-negative int32 counts cannot overflow the uint64.
std::optional<std::string> AddUp(const Db4InfoRecord& info,
                                 const std::array<MissingCount, 4>& counts, std::uint64_t& sum) {
  sum = 0;
  for (const MissingCount& count : counts) {
    std::int32_t value = info.*count.member;
    if (value < 0) return InvalidFigure(count.field);
    sum += static_cast<std::uint64_t>(value);
  }
  return std::nullopt;
}

// The data age of the figures gathered at FS_A_DATE and FS_A_TIME, the
// system's local time.
std::optional<std::string> ReadDataAge(const Db4InfoRecord& info, const SystemTimeZone& zone,
                                       sys_seconds now, std::uint64_t& age) {
  // The zone is checked before the date, so a bad RFCTZONE is reported even when the date is bad
  // too.
  std::optional<seconds> offset = LocalTimeOffset(zone);
  if (!offset) return InvalidFigure("RFCTZONE");
  std::optional<sys_seconds> gathered = UtcMoment(info.FS_A_DATE, info.FS_A_TIME, *offset);
  // A bad time is also reported under FS_A_DATE.
  if (!gathered) return InvalidFigure("FS_A_DATE");
  age = WholeHoursBetween(*gathered, now);
  return std::nullopt;
}

}  // namespace

// Trace of "+0000000087.12345": not negative, whole "0000000087", fraction "12345", percent 87,
// cents "12", result 8712. A text without a leading sign, or only a sign, is refused.
std::optional<std::uint32_t> AspHundredths(std::string_view packed_text) {
  if (packed_text.size() < 2 || (packed_text[0] != '+' && packed_text[0] != '-')) {
    return std::nullopt;
  }
  bool negative = packed_text[0] == '-';
  std::string_view number = packed_text.substr(1);
  std::string_view whole = number.substr(0, number.find('.'));
  // Without a '.', `whole` is the whole number and the fraction is empty; "+.5" gives an empty
  // whole, read below as 0.
  std::string_view fraction = whole.size() < number.size() ? number.substr(whole.size() + 1) : "";
  if (!AllDecimalDigits(fraction)) return std::nullopt;
  std::optional<unsigned> percent = whole.empty() ? std::optional<unsigned>(0) : Digits(whole);
  if (!percent) return std::nullopt;
  bool fraction_zero = fraction.find_first_not_of('0') == std::string_view::npos;
  // Minus zero is zero; anything else below zero, or above 100, is no share.
  if ((negative && (*percent > 0 || !fraction_zero)) || *percent > 100 ||
      (*percent == 100 && !fraction_zero)) {
    return std::nullopt;
  }
  // Keeps the first two decimals and pads with zeros: ".5" gives "50", no fraction gives "00".
  // These are digits, checked above, so the dereference below holds.
  std::string cents(fraction.substr(0, 2));
  cents.append(2 - cents.size(), '0');
  return static_cast<std::uint32_t>(*percent * 100 + *Digits(cents));
}

// 8712 gives "87.12" and 5 gives "0.05"; the buffer holds the largest uint32's quotient with its
// two decimals.
std::string AspText(std::uint32_t hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%02u", static_cast<unsigned>(hundredths / 100),
                static_cast<unsigned>(hundredths % 100));
  return text;
}

// RFCTZONE is read as seconds. " -3600 " gives -3600; with RFCDAYST "X" the hour is added after
// the sign, giving 0. An all-blank field gives nullopt.
std::optional<seconds> LocalTimeOffset(const SystemTimeZone& zone) {
  std::string_view text = zone.RFCTZONE;
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  std::optional<unsigned> magnitude = Digits(text);
  if (!magnitude || *magnitude > seconds(kMostZoneOffset).count()) return std::nullopt;
  seconds offset(negative ? -static_cast<long long>(*magnitude) : *magnitude);
  if (zone.RFCDAYST == "X") offset += std::chrono::hours(1);
  return offset;
}

// Fields are fixed-width; year 0, hours above 23 and minutes or seconds above 59 are refused, and
// day.ok() refuses a day its month lacks. Local 12:00:00 with an offset of 3600 is 11:00:00 UTC.
std::optional<sys_seconds> UtcMoment(std::string_view date, std::string_view time, seconds offset) {
  using namespace std::chrono;
  if (date.size() != 8 || time.size() != 6) return std::nullopt;
  std::optional<unsigned> y = Digits(date.substr(0, 4)), mo = Digits(date.substr(4, 2)),
                          d = Digits(date.substr(6, 2)), h = Digits(time.substr(0, 2)),
                          mi = Digits(time.substr(2, 2)), s = Digits(time.substr(4, 2));
  if (!y || !mo || !d || !h || !mi || !s || *y == 0 || *h > 23 || *mi > 59 || *s > 59) {
    return std::nullopt;
  }
  year_month_day day{year(static_cast<int>(*y)), month(*mo), std::chrono::day(*d)};
  if (!day.ok()) return std::nullopt;
  return sys_days(day) + hours(*h) + minutes(*mi) + seconds(*s) - offset;
}

// Rounds down: 90 minutes gives 1.
std::uint64_t WholeHoursBetween(sys_seconds then, sys_seconds now) {
  if (then >= now) return 0;
  return static_cast<std::uint64_t>(std::chrono::floor<std::chrono::hours>(now - then).count());
}

// kNone returns zero figures and no failure; kSummary stops after the share. After a failure the
// figures read so far stay set and the rest keep their defaults.
StorageResult ReadStorageFigures(const Db4InfoRecord& info, const SystemTimeZone& zone,
                                 StorageScope scope, sys_seconds now) {
  StorageResult result;
  if (scope == StorageScope::kNone) return result;
  std::optional<std::uint32_t> asp = AspHundredths(info.SYS_ASP_P);
  if (!asp) {
    result.failure = InvalidFigure("SYS_ASP_P");
    return result;
  }
  result.figures.asp_used = *asp;
  if (scope == StorageScope::kSummary) return result;
  StorageFigures& figures = result.figures;
  result.failure = ReadDataAge(info, zone, now, figures.data_age);
  if (!result.failure) result.failure = AddUp(info, kMissingInDb, figures.missing_in_db);
  if (!result.failure) result.failure = AddUp(info, kMissingInDdic, figures.missing_in_ddic);
  return result;
}

Channel AspChannel(std::string_view name, const std::string& value) {
  return {.name = name,
          .value = value,
          .prtg_unit = PrtgUnit::kPercent,
          .is_float = true,
          .limits = {.max_error = "95",
                     .max_warning = "90",
                     .error_message = "System ASP more than 95 percent used: at 100 percent the "
                                      "system stops",
                     .warning_message = "System ASP more than 90 percent used"}};
}

// The texts are locals that outlive every WriteChannel call, as the channels need. The counts warn
// above 0, so one missing object raises a warning; the data age warns above 48 hours.
void WriteStorageChannels(Output& output, const ParameterKeywords& keywords,
                          const StorageFigures& figures) {
  const std::string asp = AspText(figures.asp_used);
  const std::string age = std::to_string(figures.data_age);
  const std::string in_db = std::to_string(figures.missing_in_db);
  const std::string in_ddic = std::to_string(figures.missing_in_ddic);
  WriteChannel(output, keywords, AspChannel("System ASP Used", asp));
  WriteChannel(output, keywords,
               {.name = "Data Age",
                .value = age,
                .prtg_unit = PrtgUnit::kTimeHours,
                .limits = {.max_warning = "48",
                           .warning_message = "The database figures are more than 48 hours "
                                              "old: is the DB02 collector running?"}});
  WriteChannel(output, keywords,
               {.name = "Objects Missing in DB",
                .value = in_db,
                .prtg_unit = PrtgUnit::kCount,
                .limits = {.max_warning = "0",
                           .warning_message = "Objects of the ABAP dictionary are missing in "
                                              "the database (see DB02)"}});
  WriteChannel(output, keywords,
               {.name = "Objects Missing in DDIC",
                .value = in_ddic,
                .prtg_unit = PrtgUnit::kCount,
                .limits = {.max_warning = "0",
                           .warning_message = "Objects of the database are missing in the "
                                              "ABAP dictionary (see DB02)"}});
}
