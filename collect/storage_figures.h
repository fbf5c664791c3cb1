// The storage figures that ",STORAGE" adds to a measurement. They come from
// the database overview that DB02_DB4_GET_INFO delivers on every run anyway,
// and the time zone that RFC_SYSTEM_INFO names:
//
//   System ASP Used          SYS_ASP_P, the share of the system ASP in use,
//                            in percent with two decimals (cut);
//   Data Age                 whole hours since DB02's collector gathered the
//                            figures (FS_A_DATE and FS_A_TIME, the system's
//                            local time);
//   Objects Missing in DB    TAB_, CST_, IDX_ and VIE_MIS_DB added up;
//   Objects Missing in DDIC  the same four of _MIS_DD.
//
// A figure that is none (a share outside 0 to 100, a date or time that is
// not one, a negative count) fails the step with "Error 1120: Invalid NAME
// figure received...", as a size that is no figure does, rather than report
// a made-up value.
#ifndef KESTRELON_COLLECT_STORAGE_FIGURES_H_
#define KESTRELON_COLLECT_STORAGE_FIGURES_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collect/system_info.h"
#include "output/channel_writer.h"
#include "output/output_document.h"
#include "rfc/rfc_operations.h"

/// Which storage figures a run reads: none; the share of the system ASP
/// alone, for a multi-system run's summary; or all four, for the channels
/// of a single-system run.
enum class StorageScope { kNone, kSummary, kChannels };

struct StorageFigures {
  std::uint32_t asp_used = 0;  // hundredths of a percent, 0 to 10000
  std::uint64_t data_age = 0;  // whole hours
  std::uint64_t missing_in_db = 0;
  std::uint64_t missing_in_ddic = 0;

  bool operator==(const StorageFigures&) const = default;
};

/// The share of a packed text with decimals ("+0000000087.12345", as
/// PackedToText writes SYS_ASP_P) in hundredths of a percent, the further
/// decimals cut; nullopt when the text is no number from 0 to 100.
std::optional<std::uint32_t> AspHundredths(std::string_view packed_text);

/// Hundredths of a percent as the channel shows them: "87.12", "100.00".
std::string AspText(std::uint32_t hundredths);

/// The system's local time's difference from UTC in seconds: RFCTZONE
/// (blanks around it allowed, an optional sign, at most 14 hours either
/// way), one hour more when RFCDAYST is "X". nullopt when RFCTZONE is no such
/// number.
std::optional<std::chrono::seconds> LocalTimeOffset(const SystemTimeZone& zone);

/// The moment in UTC of a date "YYYYMMDD" and a time "HHMMSS" of local time
/// `offset` ahead of UTC; nullopt when either is not a real date or time.
std::optional<std::chrono::sys_seconds> UtcMoment(std::string_view date, std::string_view time,
                                                  std::chrono::seconds offset);

/// Whole hours from `then` to `now`; 0 when `then` lies in the future.
std::uint64_t WholeHoursBetween(std::chrono::sys_seconds then, std::chrono::sys_seconds now);

/// The figures of `scope`, judged; `failure` holds the message of a figure
/// that is none.
struct StorageResult {
  StorageFigures figures;
  std::optional<std::string> failure;
};

StorageResult ReadStorageFigures(const Db4InfoRecord& info, const SystemTimeZone& zone,
                                 StorageScope scope, std::chrono::sys_seconds now);

/// A channel of a share of the system ASP in use ("System ASP Used", and
/// the summary's "Highest System ASP Used"): Percent, two decimals, a
/// warning above 90 and an error above 95. `value` must outlive the use.
Channel AspChannel(std::string_view name, const std::string& value);

/// Writes the four storage channels after the sizes.
void WriteStorageChannels(Output& output, const ParameterKeywords& keywords,
                          const StorageFigures& figures);

#endif  // KESTRELON_COLLECT_STORAGE_FIGURES_H_
