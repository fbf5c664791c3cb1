// The channel writer: one measured figure appended to the document in the
// form the output mode asks for.
//
//   XML family  a Result element with Channel, the unit (Unit/CustomUnit,
//               or one of PRTG's own units), Float for a decimal value,
//               PRTG's limits, and Value;
//   Tessaryn    "Message.KEY: name (unit)" and "Statistic.KEY: value" lines,
//               at most ten channels per process;
//   Corvane     a "> name: value unit" line, or with "CH=N" among the
//               parameters only the bare value of channel N.
#ifndef KESTRELON_OUTPUT_CHANNEL_WRITER_H_
#define KESTRELON_OUTPUT_CHANNEL_WRITER_H_

#include <string>
#include <string_view>

#include "output/output_document.h"

/// The unit of a channel: a custom unit named by the channel's unit text, or
/// one of PRTG's own, which PRTG formats and scales itself.
enum class PrtgUnit { kCustom, kPercent, kCount, kTimeHours };

/// PRTG's limits of a channel. Each threshold is written as given, and only
/// when it is not empty; PRTG applies them when it creates the channel.
struct ChannelLimits {
  std::string_view max_error{};
  std::string_view max_warning{};
  std::string_view min_error{};
  std::string_view error_message{};
  std::string_view warning_message{};

  bool any() const { return !max_error.empty() || !max_warning.empty() || !min_error.empty(); }
};

/// One channel: its name, its value as decimal text and how PRTG is to show
/// it.
struct Channel {
  std::string_view name{};
  std::string_view value{};
  /// The custom unit ("MByte"); with one of PRTG's units unused.
  std::string_view unit{};
  PrtgUnit prtg_unit = PrtgUnit::kCustom;
  /// The value has decimals ("87.12").
  bool is_float = false;
  ChannelLimits limits{};
};

/// The Tessaryn key of a channel name: blanks and / \ [ ] * ( ) : - become
/// "_", and so does the first dot.
std::string ChannelKey(std::string_view name);

/// The unit as Tessaryn and Corvane show it: "#" for none, "%" for PerCent,
/// "mSec" for TimeResponse, any other unit unchanged.
std::string_view UnitDisplayText(std::string_view unit);

/// Counts the channel and appends it to the buffer.
void WriteChannel(Output& output, const ParameterKeywords& keywords, const Channel& channel);

/// The same for a channel in a custom unit ("MByte"), or none.
void WriteChannel(Output& output, const ParameterKeywords& keywords, std::string_view name,
                  std::string_view value, std::string_view unit);

#endif  // KESTRELON_OUTPUT_CHANNEL_WRITER_H_
