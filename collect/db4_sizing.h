// The DB4 sizing, the program's measurement: DB02_DB4_GET_INFO delivers the
// database overview, from which the result text and four size channels
// ("DB-Table Sizes", "Prim.Key Sizes", "Index Sizes", "DBase Size") are
// written, in MByte or, with GIGABYTE among the parameters, in GByte.
#ifndef KESTRELON_COLLECT_DB4_SIZING_H_
#define KESTRELON_COLLECT_DB4_SIZING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collect/outcome_rule.h"
#include "collect/storage_figures.h"
#include "output/output_document.h"
#include "rfc/rfc_operations.h"

/// Each byte as two upper-case hexadecimal digits.
std::string BytesToHex(const unsigned char* bytes, std::size_t count);

/// A packed decimal of `length` bytes with `decimals` digits after the point
/// as signed text: "-" for the sign nibble B or D, "+" for A, C, E or F,
/// then the digits (not validated, leading zeros kept), with a "." before
/// the last `decimals` digits. Empty when the sign nibble is a digit 0 to 9:
/// such bytes are no packed number.
std::string PackedToText(const unsigned char* bytes, std::size_t length, unsigned decimals);

/// A packed field's number as the NetWeaver library hands it out (an
/// optional "-", digits, and with decimals a "." and the decimal digits) in
/// the form PackedToText gives the field's bytes: the sign, all 2 * `length`
/// - 1 digits of the field with leading zeros, a "." before the last
/// `decimals`. Empty when the text is no such number or holds more digits
/// than the field.
std::string DecimalToPackedText(std::string_view decimal, std::size_t length, unsigned decimals);

/// The size figure of a packed text: nullopt when the text is negative or
/// holds anything but decimal digits after its sign.
std::optional<std::uint64_t> SizeFigure(std::string_view packed_text);

/// The database overview, its three sizes in KByte (TAB_SIZE, CST_SIZE,
/// IDX_SIZE) and, when asked for, its storage figures.
struct DatabaseSizes {
  Db4InfoRecord info;
  std::array<std::uint64_t, 3> figures{};
  StorageFigures storage;

  bool operator==(const DatabaseSizes&) const = default;
};

/// Calls DB02_DB4_GET_INFO and judges it. A size that is no figure is bad
/// data from the system: the step fails with "Error 1120: Invalid NAME
/// figure received..." rather than report a made-up size.
StepResult<DatabaseSizes> ReadDatabaseSizes(RfcOperations& library);

/// The texts a size document is written with.
struct SizingContext {
  std::string_view destination;
  const ParameterKeywords& keywords;
};

/// Writes the whole document of a measurement into the buffer: the result
/// text ("(DEST) Kestrelon: Info=...,Date=...,Time=...,Sid=...") and the four
/// size channels, and with ",STORAGE" the four storage channels.
void ReportDatabaseSizes(Output& output, const SizingContext& sizing, const DatabaseSizes& sizes);

#endif  // KESTRELON_COLLECT_DB4_SIZING_H_
