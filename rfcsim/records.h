// The bytes the simulated systems send: landscape value texts encoded into
// field bytes (blank-padded texts, packed decimals, integers in the host's
// byte order), and whole records built from defaults and a system's
// configured values.
#ifndef KESTRELON_RFCSIM_RECORDS_H_
#define KESTRELON_RFCSIM_RECORDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "rfcsim/dictionary.h"
#include "rfcsim/landscape.h"

namespace rfcsim {

/// Encodes `text` as the `field.length` bytes of the field into *bytes:
/// character fields blank-padded, dates YYYYMMDD, times HHMMSS, packed
/// decimals from a signed decimal number, integers from decimal text. With
/// `allow_hex`, a text "hex " followed by two hexadecimal digits per byte
/// gives the bytes as they stand. On failure returns false and sets *error
/// to what is wrong with the text.
bool EncodeValue(const FieldDef& field, std::string_view text, bool allow_hex, std::string* bytes,
                 std::string* error);

/// The record of `structure` that `system` sends: each field its configured
/// bytes or its default; bytes between fields are zero.
std::string BuildRecord(const StructureDef& structure, const SystemConfig& system);

/// The bytes of an unstructured importing parameter that `system` sends.
std::string BuildValue(const FieldDef& field, const SystemConfig& system);

/// The initial value of a field, as a function module's parameters hold it
/// before a call: blanks for characters, "0" digits for dates, times and
/// numeric texts, zero for packed numbers and integers.
std::string InitialBytes(const FieldDef& field);

/// A record of `structure` with every field initial; bytes between fields
/// are zero.
std::string InitialRecord(const StructureDef& structure);

/// The text of a packed decimal field's bytes: an optional "-", the digits
/// without leading zeros (one "0" before the point when the whole part is
/// 0), then "." and exactly `field.decimals` digits when it has decimals.
/// Minus zero is "0". Bytes that are no packed number (a digit half-byte
/// above 9, or a sign half-byte from 0 to 9) answer false.
bool DecodePacked(const FieldDef& field, std::string_view bytes, std::string* text);

/// The rows of a function module's table `table` that `system` sends:
/// its `cpu_rows` rows for TF_CPU_ALL (48 bytes each), none for any other.
std::vector<std::string> BuildTableRows(std::string_view table, const SystemConfig& system);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_RECORDS_H_
