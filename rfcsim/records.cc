/*
 * Turns landscape value texts into the raw bytes of dictionary fields and builds the records,
 * single values and table rows a simulated system sends. EncodeValue dispatches on the field type
 * to the helpers in the anonymous namespace. FieldBytes chooses each field's text, in this order:
 * the collection clock, then the system's configured values, then the default table. It encodes
 * defaults through EncodeValue and aborts if one fails. BuildRecord and InitialRecord both place
 * fields at their dictionary offsets over a zeroed record through LayOutRecord, and DecodePacked
 * turns packed bytes back into a signed decimal text that EncodePacked accepts.
 */
#include "rfcsim/records.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

namespace rfcsim {
namespace {

// An empty text counts as not all digits, so EncodePacked rejects a missing whole part such as
// ".5" and EncodeValue rejects an empty numeric text.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Answers the value 0 to 15 of one hexadecimal digit in either case, or -1 so the caller can
// reject the pair.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Two digits per byte, high half first: for a 2-byte field "0aFF" gives bytes 0x0A and 0xFF. The
// count is checked before any digit, so an odd count is reported as a length error.
bool EncodeHex(const FieldDef& field, std::string_view digits, std::string* bytes,
               std::string* error) {
  if (digits.size() != 2 * field.length) {
    *error = std::string(field.name) + ": hex needs " + std::to_string(2 * field.length) +
             " hexadecimal digits, found " + std::to_string(digits.size());
    return false;
  }
  bytes->clear();
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    int high = HexDigit(digits[i]);
    int low = HexDigit(digits[i + 1]);
    if (high < 0 || low < 0) {
      *error = std::string(field.name) + ": " + Quoted(digits) + " is not hexadecimal";
      return false;
    }
    bytes->push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// A packed decimal of n bytes holds 2n - 1 digits and a sign half-byte:
// hexadecimal C for plus, D for minus. The text is a decimal number with an
// optional sign and at most `decimals` digits after a point.
bool EncodePacked(const FieldDef& field, std::string_view text, std::string* bytes,
                  std::string* error) {
  auto fail = [&] {
    *error = std::string(field.name) + ": " + Quoted(text) +
             " is not a decimal number with at most " + std::to_string(field.decimals) +
             " decimals";
    return false;
  };
  std::string_view rest = text;
  bool negative = false;
  // The sign is optional; "-0" is encoded with the minus half-byte, and DecodePacked reads it back
  // as 0.
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // Splits at the first point: a second point lands in the fraction and fails AllDigits, and a
  // trailing point ("5.") leaves an empty fraction, which fails too.
  std::string_view whole = rest.substr(0, rest.find('.'));
  std::string_view fraction;
  if (whole.size() < rest.size()) fraction = rest.substr(whole.size() + 1);
  if (!AllDigits(whole) || (whole.size() < rest.size() && !AllDigits(fraction)) ||
      fraction.size() > field.decimals) {
    return fail();
  }
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  std::string digits = std::string(whole) + std::string(fraction);
  // Pads the fraction to exactly `decimals` digits so the point sits at a fixed place: with 2
  // decimals, "12.5" becomes the digits 1250. The check above bounds the fraction's size, so the
  // subtraction cannot wrap.
  digits.append(field.decimals - fraction.size(), '0');
  // Worked through for length 4, 2 decimals and "-12.5": capacity 7, digits padded to 0001250,
  // packed pairwise into 00 01 25 0_, and the minus half-byte in the last low half gives 00 01 25
  // 0D.
  const std::size_t capacity = 2 * field.length - 1;
  if (digits.size() > capacity) {
    *error = std::string(field.name) + ": " + Quoted(text) + " has more than " +
             std::to_string(capacity) + " digits";
    return false;
  }
  digits.insert(0, capacity - digits.size(), '0');
  bytes->assign(field.length, '\0');
  for (std::size_t i = 0; i < capacity; ++i) {
    int digit = digits[i] - '0';
    (*bytes)[i / 2] = static_cast<char>((*bytes)[i / 2] | (i % 2 == 0 ? digit << 4 : digit));
  }
  (*bytes)[field.length - 1] =
      static_cast<char>((*bytes)[field.length - 1] | (negative ? 0xD : 0xC));
  return true;
}

// A number in the host's byte order, from a text that is all one `Number`;
// `what` says in the error what the text must be.
template <typename Number>
bool EncodeNumber(const FieldDef& field, std::string_view text, std::string_view what,
                  std::string* bytes, std::string* error) {
  // from_chars must consume the whole text and stay in range: trailing blanks, a leading "+" and
  // values outside Number all fail, and for uint8_t any minus sign does.
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (problem != std::errc() || stop != end) {
    *error = std::string(field.name) + ": " + Quoted(text) + " is not " + std::string(what);
    return false;
  }
  // The answer is sizeof(Number) bytes, whatever field.length says, in the host's byte order, as
  // BuildCpuRow also writes its integers.
  bytes->assign(sizeof value, '\0');
  std::memcpy(bytes->data(), &value, sizeof value);
  return true;
}

template <typename Integer>
bool EncodeInteger(const FieldDef& field, std::string_view text, std::string* bytes,
                   std::string* error) {
  // The error names the type's range, e.g. "an integer from -32768 to 32767" for int16_t; uint8_t
  // promotes to int, so it reads 0 to 255.
  return EncodeNumber<Integer>(field, text,
                               "an integer from " +
                                   std::to_string(std::numeric_limits<Integer>::min()) + " to " +
                                   std::to_string(std::numeric_limits<Integer>::max()),
                               bytes, error);
}

bool EncodeDigits(const FieldDef& field, std::string_view text, std::string* bytes,
                  std::string* error, std::string_view what) {
  // Only the count and the digits are checked, so "2024-01-15" fails for an 8-digit date while
  // "20241399" passes.
  if (text.size() != field.length || !AllDigits(text)) {
    *error = std::string(field.name) + ": " + Quoted(text) + " is not " + std::string(what);
    return false;
  }
  bytes->assign(text);
  return true;
}

// The default value text of a field or parameter for a system. Character
// defaults may be longer than the field; they are cut to it.
std::string DefaultText(std::string_view name, const SystemConfig& system) {
  // An empty host falls back to the gateway host; a negative system number counts as 0 and is
  // padded to two digits, so host sapprd01, SID PRD and number 0 give the RFCDEST
  // "sapprd01_PRD_00" that the call tests expect.
  const std::string& host = system.host.empty() ? system.gateway_host : system.host;
  std::string sysnr = std::to_string(system.sysnr < 0 ? 0 : system.sysnr);
  if (sysnr.size() < 2) sysnr.insert(0, "0");
  struct Default {
    std::string_view name;
    std::string text;
  };
  // The first entry with a matching name wins; a name found nowhere answers an empty text, which
  // FieldBytes turns into "0" for non-character fields.
  const Default defaults[] = {
      // RFCSI
      {"RFCPROTO", "011"},
      {"RFCCHARTYP", "1100"},
      {"RFCINTTYP", "LIT"},
      {"RFCFLOTYP", "IE3"},
      {"RFCDEST", host + "_" + system.sid + "_" + sysnr},
      {"RFCHOST", host},
      {"RFCSYSID", system.sid},
      {"RFCDATABS", system.sid},
      {"RFCDBHOST", host},
      {"RFCDBSYS", "DB400"},
      {"RFCSAPRL", "700"},
      {"RFCMACH", "324"},
      {"RFCOPSYS", "OS400"},
      {"RFCTZONE", "3600"},
      {"RFCKERNRL", "700"},
      // DB02INFDB4
      {"DBSYS", "DB4"},
      {"FS_A_DATE", "20240115"},
      {"FS_A_TIME", "083000"},
      {"SYSID", system.sid},
      // GET_CPU_ALL
      {"ACTIVEFLAG", "1"},
      {"F_CPU_ALL_READ", "YES"},
      {"INTERVAL", "10"},
      {"LASTCOLLINT", "10"},
      {"LASTCOLLWRT", "20240115083000"},
      {"NORMCOLLINT", "10"},
      {"OP_SYSTEM", "OS400"},
      // RFC_SYSTEM_INFO
      {"CURRENT_RESOURCES", "3"},
      {"MAXIMAL_RESOURCES", "10"},
      {"RFC_LOGIN_COMPLETE", "X"},
  };
  for (const Default& entry : defaults) {
    if (entry.name == name) return entry.text;
  }
  return {};
}

// Declared ahead because LocalOffsetSeconds needs it, while FieldBytes reaches LocalOffsetSeconds
// through CollectedAt; the recursion stops because RFCTZONE and RFCDAYST never take the
// CollectedAt branch.
std::string FieldBytes(const FieldDef& field, const SystemConfig& system);

// The system's local time's difference from UTC in seconds: RFCTZONE as
// configured (or its default), an hour more when RFCDAYST is "X".
long long LocalOffsetSeconds(const SystemConfig& system) {
  // FindSettableValue must find both names, as its answer is dereferenced. The zone arrives as
  // blank-padded character bytes and strtoll stops at the first blank, so "-14400  " reads as
  // -14400.
  std::string zone = FieldBytes(*FindSettableValue("RFCTZONE"), system);
  long long offset = std::strtoll(zone.c_str(), nullptr, 10);
  if (FieldBytes(*FindSettableValue("RFCDAYST"), system) == "X") offset += 3600;
  return offset;
}

// FS_A_DATE "YYYYMMDD" or FS_A_TIME "HHMMSS" of the full hour `hours_ago`
// hours before the current one, in the system's local time: as a collector
// that runs on the hour gathers them. The two fields are built apart, so
// they agree as long as no hour begins between them.
std::string CollectedAt(const FieldDef& field, const SystemConfig& system, int hours_ago) {
  using namespace std::chrono;
  // Example: at 05:20 UTC on 10 March with hours_ago 30 and offset -14400, the hour floor is
  // 05:00, 30 hours back is 23:00 on 8 March, and 4 hours earlier gives FS_A_DATE "20240308" and
  // FS_A_TIME "190000".
  const sys_seconds local =
      floor<hours>(system_clock::now()) - hours(hours_ago) + seconds(LocalOffsetSeconds(system));
  const sys_days day = floor<days>(local);
  char text[16];
  // Any field name other than FS_A_DATE gets the clock time, so callers pass only the two FS_A
  // fields.
  if (field.name == "FS_A_DATE") {
    const year_month_day date(day);
    std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  } else {
    const hh_mm_ss<seconds> time(local - day);
    std::snprintf(text, sizeof text, "%02d%02d%02d", static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
  }
  return text;
}

std::string FieldBytes(const FieldDef& field, const SystemConfig& system) {
  // The collection clock overrides even configured values for the two FS_A fields.
  if (system.collected_hours_ago && (field.name == "FS_A_DATE" || field.name == "FS_A_TIME")) {
    return CollectedAt(field, system, *system.collected_hours_ago);
  }
  // Configured values are returned as they stand, with no cut and no encoding, so they must
  // already be the field's bytes.
  if (auto configured = system.values.find(field.name); configured != system.values.end()) {
    return configured->second;
  }
  std::string text = DefaultText(field.name, system);
  // A non-character field with no default gets "0", which numeric, packed, integer and float
  // fields accept. Date and time fields need a table entry, because "0" is not their full count of
  // digits and would abort.
  if (text.empty() && field.type != kTypeChar) text = "0";
  // Only character defaults are cut, so a long RFCDEST fits its field instead of failing
  // EncodeValue's length check.
  if (field.type == kTypeChar && text.size() > field.length) text.resize(field.length);
  std::string bytes;
  std::string error;
  // allow_hex is false, so a default that starts with "hex " is encoded as plain text. Any field
  // type without a text encoder therefore aborts here unless it has a configured value.
  if (!EncodeValue(field, text, false, &bytes, &error)) {
    // Only a wrong default table gets here: the stand-in itself is broken.
    std::cerr << "rfcsim: bad default value: " << error << std::endl;
    std::abort();
  }
  return bytes;
}

// Row `row` (from 1) of the `rows` rows of TF_CPU_ALL.
std::string BuildCpuRow(int row, int rows) {
  // Fields not named in `values` stay zero. 2-byte fields get the value narrowed to int16_t and
  // all others get 4 bytes of int32_t. Row 2 of 2 holds SERIALNR 2 and NBR_CPU 2, which
  // CpuRowsFillTheTable reads back at offsets 4 and 8.
  const StructureDef& structure = *FindStructure("CPU_ALL");
  std::string bytes(structure.record_length, '\0');
  struct Value {
    std::string_view field;
    int32_t value;
  };
  const Value values[] = {
      {"TYPE", 1},        {"SUBTYPE", 0},    {"SERIALNR", row},  {"NBR_CPU", rows},
      {"LOAD1_AVG", 25},  {"LOAD5_AVG", 20}, {"LOAD15_AVG", 15}, {"INT_SEC", 100},
      {"SYSC_SEC", 200},  {"CS_SEC", 300},   {"USR_TOTAL", 10},  {"SYS_TOTAL", 5},
      {"IDLE_TOTAL", 85},
  };
  for (const FieldDef& field : structure.fields) {
    for (const Value& value : values) {
      if (value.field != field.name) continue;
      if (field.length == 2) {
        int16_t narrow = static_cast<int16_t>(value.value);
        std::memcpy(bytes.data() + field.offset, &narrow, sizeof narrow);
      } else {
        std::memcpy(bytes.data() + field.offset, &value.value, sizeof value.value);
      }
    }
  }
  return bytes;
}

// A record of `structure` with the bytes `bytes_of(field)` for each field;
// bytes between fields are zero.
template <typename BytesOf>
std::string LayOutRecord(const StructureDef& structure, BytesOf bytes_of) {
  // bytes_of must answer exactly field.length bytes: replace swaps that span for whatever it gets,
  // so a longer or shorter answer would shift later fields and change the record's length.
  std::string record(structure.record_length, '\0');
  for (const FieldDef& field : structure.fields) {
    record.replace(field.offset, field.length, bytes_of(field));
  }
  return record;
}

}  // namespace

bool EncodeValue(const FieldDef& field, std::string_view text, bool allow_hex, std::string* bytes,
                 std::string* error) {
  constexpr std::string_view kHex = "hex ";
  // The hex form skips the type switch, so it is the only way to set a type that has no case
  // below.
  if (allow_hex && text.substr(0, kHex.size()) == kHex) {
    return EncodeHex(field, text.substr(kHex.size()), bytes, error);
  }
  switch (field.type) {
    case kTypeChar:
      // Character texts are blank-padded on the right: "PRD" in an 8-character field gives "PRD
      // ", and an empty text gives all blanks.
      if (text.size() > field.length) {
        *error = std::string(field.name) + ": " + Quoted(text) + " is longer than " +
                 std::to_string(field.length) + " characters";
        return false;
      }
      *bytes = std::string(text);
      bytes->append(field.length - text.size(), ' ');
      return true;
    case kTypeDate:
      return EncodeDigits(field, text, bytes, error, "a date YYYYMMDD");
    case kTypeTime:
      return EncodeDigits(field, text, bytes, error, "a time HHMMSS");
    case kTypePacked:
      return EncodePacked(field, text, bytes, error);
    case kTypeNumeric:
      // Numeric texts are zero-padded on the left: "42" in a 5-digit field gives "00042".
      if (text.size() > field.length || !AllDigits(text)) {
        *error = std::string(field.name) + ": " + Quoted(text) + " is not a number of at most " +
                 std::to_string(field.length) + " digits";
        return false;
      }
      *bytes = std::string(field.length - text.size(), '0') + std::string(text);
      return true;
    case kTypeFloat:
      return EncodeNumber<double>(field, text, "a number", bytes, error);
    case kTypeInt:
      return EncodeInteger<int32_t>(field, text, bytes, error);
    case kTypeInt2:
      return EncodeInteger<int16_t>(field, text, bytes, error);
    case kTypeInt1:
      return EncodeInteger<uint8_t>(field, text, bytes, error);
    // Any other type can only be given through the hex form, which the message points the user to.
    default:
      *error = std::string(field.name) + ": give raw bytes as \"hex \" and hexadecimal digits";
      return false;
  }
}

std::string BuildRecord(const StructureDef& structure, const SystemConfig& system) {
  // Each field comes from FieldBytes, so the FS_A fields may follow the clock and a bad default
  // aborts the whole build.
  return LayOutRecord(structure, [&](const FieldDef& field) { return FieldBytes(field, system); });
}

std::string BuildValue(const FieldDef& field, const SystemConfig& system) {
  return FieldBytes(field, system);
}

std::vector<std::string> BuildTableRows(std::string_view table, const SystemConfig& system) {
  std::vector<std::string> rows;
  // Only TF_CPU_ALL has rows; a cpu_rows of zero or below gives none.
  if (table != "TF_CPU_ALL") return rows;
  for (int row = 1; row <= system.cpu_rows; ++row)
    rows.push_back(BuildCpuRow(row, system.cpu_rows));
  return rows;
}

std::string InitialBytes(const FieldDef& field) {
  switch (field.type) {
    case kTypeChar:
      return std::string(field.length, ' ');
    case kTypeDate:
    case kTypeTime:
    case kTypeNumeric:
      return std::string(field.length, '0');
    case kTypePacked: {
      std::string bytes(field.length, '\0');
      // Zero digits with the plus half-byte, so DecodePacked reads the initial value as "0" (or
      // "0.00" with two decimals) rather than rejecting a sign half-byte of 0.
      if (!bytes.empty()) bytes.back() = 0x0C;  // zero digits, plus
      return bytes;
    }
    default:
      return std::string(field.length, '\0');
  }
}

std::string InitialRecord(const StructureDef& structure) {
  // InitialBytes answers field.length bytes for every type, as LayOutRecord requires.
  return LayOutRecord(structure, InitialBytes);
}

bool DecodePacked(const FieldDef& field, std::string_view bytes, std::string* text) {
  // Each byte gives two half-bytes as the characters '0' plus their value; a value above 9 becomes
  // a character past '9', which the digit check below catches.
  if (bytes.empty()) return false;
  // Two digits a byte, the last byte's low half-byte the sign.
  std::string digits;
  for (char byte : bytes) {
    for (int half :
         {static_cast<unsigned char>(byte) >> 4, static_cast<unsigned char>(byte) & 0xF}) {
      digits += static_cast<char>('0' + half);
    }
  }
  // The last half-byte is the sign: 0 to 9 fails, B and D mean minus, and A, C, E and F mean plus.
  const int sign = digits.back() - '0';
  digits.pop_back();
  if (sign <= 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  // Too few digits for the decimals are padded on the left: a 1-byte field with 3 decimals holds
  // no digits and reads "0.000".
  if (digits.size() < field.decimals) digits.insert(0, field.decimals - digits.size(), '0');
  // Example with 2 decimals: bytes 00 01 25 0D give the digits 0001250 and sign D, split at 5 into
  // 00012 and 50, giving "-12.50".
  const std::size_t point = digits.size() - field.decimals;
  std::string whole = digits.substr(0, point);
  const std::size_t leading = whole.find_first_not_of('0');
  whole = leading == std::string::npos ? "0" : whole.substr(leading);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  // Minus zero loses its sign, so bytes 00 0D read "0".
  const bool negative = (sign == 0xB || sign == 0xD) && !zero;
  *text = (negative ? "-" : "") + whole;
  if (field.decimals > 0) *text += "." + digits.substr(point);
  return true;
}

}  // namespace rfcsim
