/*
 * Turns the packed numbers of DB02INFDB4 into text and size figures, and writes the sizing
 * document. PackedToText decodes the classic record's bytes, and DecimalToPackedText brings the
 * NetWeaver library's decimal text into the same form, so SizeFigure and everything after it read
 * one format. ReadDatabaseSizes calls the module through RfcOperations and, only when the outcome
 * carries no failure, parses the three size fields into figures. ReportDatabaseSizes then writes
 * the result text, the three size channels with their total, and the storage channels when they
 * are asked for.
 */
#include "collect/db4_sizing.h"

#include <algorithm>

#include "base/text.h"
#include "output/channel_writer.h"
#include "output/messages.h"

namespace {

struct SizeField {
  const char* channel;
  const char* field;
  std::string Db4InfoRecord::*member;
};

// The order matters: ReadFigures and ReportDatabaseSizes both index this array in step with
// DatabaseSizes::figures.
constexpr SizeField kSizeFields[] = {
    {"DB-Table Sizes", "TAB_SIZE", &Db4InfoRecord::TAB_SIZE},
    {"Prim.Key Sizes", "CST_SIZE", &Db4InfoRecord::CST_SIZE},
    {"Index Sizes", "IDX_SIZE", &Db4InfoRecord::IDX_SIZE},
};

// When the text is empty or all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so
// the result is empty.
std::string TrimTrailingBlanks(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// "(PRD) Kestrelon: Info=DB4,Date=20240131,Time=235959,Sid=PRD     "
std::string ResultText(std::string_view destination, const Db4InfoRecord& info) {
  // Only DBSYS is trimmed. SYSID keeps its trailing blanks, as in "Sid=PRD     ".
  return "(" + std::string(destination) + ") Kestrelon: Info=" + TrimTrailingBlanks(info.DBSYS) +
         ",Date=" + info.FS_A_DATE + ",Time=" + info.FS_A_TIME + ",Sid=" + info.SYSID;
}

// The three figures, or the message for a figure that is no size.
std::optional<std::string> ReadFigures(const Db4InfoRecord& info,
                                       std::array<std::uint64_t, 3>& figures) {
  // Stops at the first size that is no figure, so the message names that field, and figures after
  // it are left as they were.
  for (std::size_t i = 0; i < figures.size(); ++i) {
    const SizeField& size = kSizeFields[i];
    std::optional<std::uint64_t> figure = SizeFigure(info.*size.member);
    if (!figure) {
      return MessageText(Message::kInvalidFigure, {size.field});
    }
    figures[i] = *figure;
  }
  return std::nullopt;
}

}  // namespace

// High half-byte first: 0x0A, 0xFF gives "0AFF".
std::string BytesToHex(const unsigned char* bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

std::string PackedToText(const unsigned char* bytes, std::size_t length, unsigned decimals) {
  std::string hex = BytesToHex(bytes, length);
  // Zero bytes give no sign half-byte to inspect, so the result is only "+".
  if (hex.empty()) return "+";
  // The sign half-byte: B and D are minus; A, C, E and F plus; a digit there
  // means the bytes are no packed number at all.
  char sign = hex.back();
  if (sign >= '0' && sign <= '9') return "";
  // Digit half-bytes are copied as they are, so a half-byte A to F among the digits shows as a
  // letter.
  std::string digits = hex.substr(0, hex.size() - 1);
  std::string text = sign == 'B' || sign == 'D' ? "-" : "+";
  // Example: bytes 0x12 0x34 0x5C with one decimal give digits "12345", whole is 4, and the text
  // is "+1234.5". When the decimals reach the digit count, whole is 0 and the text goes straight
  // from the sign to the point.
  std::size_t whole = decimals < digits.size() ? digits.size() - decimals : 0;
  text += digits.substr(0, whole);
  if (decimals > 0) text += "." + digits.substr(whole);
  return text;
}

std::string DecimalToPackedText(std::string_view decimal, std::size_t length, unsigned decimals) {
  bool negative = decimal.starts_with('-');
  if (negative) decimal.remove_prefix(1);
  std::string_view whole = decimal.substr(0, decimal.find('.'));
  std::string_view fraction;
  if (whole.size() < decimal.size()) fraction = decimal.substr(whole.size() + 1);
  // A field of length bytes holds 2 * length - 1 digits plus the sign half-byte; 8 bytes hold 15
  // digits.
  const std::size_t digits = length > 0 ? 2 * length - 1 : 0;
  if (whole.empty() || !AllDecimalDigits(whole) || !AllDecimalDigits(fraction) ||
      fraction.size() > decimals || decimals > digits) {
    return "";
  }
  // Leading zeros are stripped here and restored as padding below, so "0000000000000000042" still
  // fits 8 bytes, and "0" becomes all zeros.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  // Example: "1000000000000000" has 16 whole digits against 15 - 0 places, so the result is empty.
  if (whole.size() > digits - decimals) return "";
  std::string text(1, negative ? '-' : '+');
  // Example: "12345.6789" with 8 bytes and 5 decimals gives the whole part padded to 10 digits,
  // "0000012345", and the fraction padded with a zero to "67890".
  text.append(digits - decimals - whole.size(), '0').append(whole);
  if (decimals > 0) text.append(".").append(fraction).append(decimals - fraction.size(), '0');
  return text;
}

std::optional<std::uint64_t> SizeFigure(std::string_view packed_text) {
  // Rejects empty text, a minus sign, and a bare "+". The empty text that PackedToText gives for
  // bytes that are no packed number is rejected here too.
  if (packed_text.empty() || packed_text[0] != '+' || packed_text.size() == 1) return std::nullopt;
  std::uint64_t figure = 0;
  for (char digit : packed_text.substr(1)) {
    if (digit < '0' || digit > '9') return std::nullopt;
    // Leading zeros add nothing, and a point or any letter ends the parse with nullopt.
    figure = figure * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return figure;
}

StepResult<DatabaseSizes> ReadDatabaseSizes(RfcOperations& library) {
  FunctionResult<Db4InfoRecord> result = library.CallDb4Info();
  StepResult<DatabaseSizes> step{
      result.outcome, {result.record, {}, {}}, OutcomeMessage(result.outcome)};
  // Figures are parsed only when the call itself left no failure message, so a failed call keeps
  // its own message.
  if (!step.failure) step.failure = ReadFigures(step.record.info, step.record.figures);
  return step;
}

// Sizes come in KByte; the channels show them divided by 1000, in GByte once
// more.
void ReportDatabaseSizes(Output& output, const SizingContext& sizing, const DatabaseSizes& sizes) {
  OpenDocument(output);
  OpenMessageText(output);
  AppendMessageText(output, ResultText(sizing.destination, sizes.info));
  CloseMessageText(output, sizing.keywords);
  // Sizes arrive in KByte. In GByte mode each figure is divided by 1000 first, then every shown
  // value is divided by 1000 once more.
  bool gigabyte = sizing.keywords.gigabyte;
  const char* unit = gigabyte ? "GByte" : "MByte";
  std::array<std::uint64_t, 3> figures = sizes.figures;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (gigabyte) figures[i] /= 1000;
    sum += figures[i];
    WriteChannel(output, sizing.keywords, kSizeFields[i].channel, std::to_string(figures[i] / 1000),
                 unit);
  }
  // The total is divided after summing, so it can exceed the sum of the shown channels. For
  // example, 1500 and 1500 KByte show as 1 and 1 MByte, while the total shows 3.
  WriteChannel(output, sizing.keywords, "DBase Size", std::to_string(sum / 1000), unit);
  if (sizing.keywords.storage) WriteStorageChannels(output, sizing.keywords, sizes.storage);
  CloseDocument(output);
}
