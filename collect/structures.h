// The SAP dictionary structures this program installs in the RFC library:
// one field row per field, in field order; offsets are left 0, the library
// lays the fields out one after another.
//
// The rows are also where the program finds the fields it reads out of a
// received record: FieldIn adds up the lengths of the rows before a field at
// compile time, so a row changed here moves every offset read with it.
#ifndef KESTRELON_COLLECT_STRUCTURES_H_
#define KESTRELON_COLLECT_STRUCTURES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "rfc/rfc_interface.h"

/// RFCSI: the system information record RFCSI_EXPORT of RFC_SYSTEM_INFO.
inline constexpr std::array<RfcTypeElement, 18> kRfcsiRows = {{
    {"RFCPROTO", kRfcTypeChar, 3, 0, 0},
    {"RFCCHARTYP", kRfcTypeChar, 4, 0, 0},
    {"RFCINTTYP", kRfcTypeChar, 3, 0, 0},
    {"RFCFLOTYP", kRfcTypeChar, 3, 0, 0},
    {"RFCDEST", kRfcTypeChar, 32, 0, 0},
    {"RFCHOST", kRfcTypeChar, 8, 0, 0},
    {"RFCSYSID", kRfcTypeChar, 8, 0, 0},
    {"RFCDATABS", kRfcTypeChar, 8, 0, 0},
    {"RFCDBHOST", kRfcTypeChar, 32, 0, 0},
    {"RFCDBSYS", kRfcTypeChar, 10, 0, 0},
    {"RFCSAPRL", kRfcTypeChar, 4, 0, 0},
    {"RFCMACH", kRfcTypeChar, 5, 0, 0},
    {"RFCOPSYS", kRfcTypeChar, 10, 0, 0},
    {"RFCTZONE", kRfcTypeChar, 6, 0, 0},
    {"RFCDAYST", kRfcTypeChar, 1, 0, 0},
    {"RFCIPADDR", kRfcTypeChar, 15, 0, 0},
    {"RFCKERNRL", kRfcTypeChar, 4, 0, 0},
    {"RFCSI_RESV", kRfcTypeChar, 44, 0, 0},
}};

/// CPU_ALL: the rows of TF_CPU_ALL of GET_CPU_ALL.
inline constexpr std::array<RfcTypeElement, 13> kCpuAllRows = {{
    {"TYPE", kRfcTypeInt2, 2, 0, 0},
    {"SUBTYPE", kRfcTypeInt2, 2, 0, 0},
    {"SERIALNR", kRfcTypeInt2, 2, 0, 0},
    {"NBR_CPU", kRfcTypeInt, 4, 0, 0},
    {"LOAD1_AVG", kRfcTypeInt, 4, 0, 0},
    {"LOAD5_AVG", kRfcTypeInt, 4, 0, 0},
    {"LOAD15_AVG", kRfcTypeInt, 4, 0, 0},
    {"INT_SEC", kRfcTypeInt, 4, 0, 0},
    {"SYSC_SEC", kRfcTypeInt, 4, 0, 0},
    {"CS_SEC", kRfcTypeInt, 4, 0, 0},
    {"USR_TOTAL", kRfcTypeInt, 4, 0, 0},
    {"SYS_TOTAL", kRfcTypeInt, 4, 0, 0},
    {"IDLE_TOTAL", kRfcTypeInt, 4, 0, 0},
}};

/// DB02INFDB4: the database overview DB02_DISPLAYED_INFO of DB02_DB4_GET_INFO.
inline constexpr std::array<RfcTypeElement, 21> kDb02InfDb4Rows = {{
    {"DBSYS", kRfcTypeChar, 10, 0, 0},      {"FS_A_DATE", kRfcTypeDate, 8, 0, 0},
    {"FS_A_TIME", kRfcTypeTime, 6, 0, 0},   {"SYSID", kRfcTypeChar, 8, 0, 0},
    {"TAB_CNT", kRfcTypeInt, 4, 0, 0},      {"CST_CNT", kRfcTypeInt, 4, 0, 0},
    {"IDX_CNT", kRfcTypeInt, 4, 0, 0},      {"TAB_SIZE", kRfcTypePacked, 8, 0, 0},
    {"CST_SIZE", kRfcTypePacked, 8, 0, 0},  {"IDX_SIZE", kRfcTypePacked, 8, 0, 0},
    {"TAB_MIS_DB", kRfcTypeInt, 4, 0, 0},   {"CST_MIS_DB", kRfcTypeInt, 4, 0, 0},
    {"IDX_MIS_DB", kRfcTypeInt, 4, 0, 0},   {"VIE_MIS_DB", kRfcTypeInt, 4, 0, 0},
    {"TAB_MIS_DD", kRfcTypeInt, 4, 0, 0},   {"IDX_MIS_DD", kRfcTypeInt, 4, 0, 0},
    {"CST_MIS_DD", kRfcTypeInt, 4, 0, 0},   {"VIE_MIS_DD", kRfcTypeInt, 4, 0, 0},
    {"SYS_ASP_P", kRfcTypePacked, 8, 5, 0}, {"SYS_ASP_S", kRfcTypePacked, 6, 1, 0},
    {"ASP_TOT_S", kRfcTypePacked, 6, 1, 0},
}};

/// MISSOBJ: the rows of the six object tables of DB02_DB4_GET_INFO.
inline constexpr std::array<RfcTypeElement, 1> kMissObjRows = {{
    {"NAME", kRfcTypeChar, 40, 0, 0},
}};

/// The total length of the fields of `rows`, laid one after another.
constexpr std::uint32_t FieldsLength(std::span<const RfcTypeElement> rows) {
  std::uint32_t length = 0;
  for (const RfcTypeElement& row : rows) length += row.length;
  return length;
}

inline constexpr std::uint32_t kRfcsiLength = FieldsLength(kRfcsiRows);
inline constexpr std::uint32_t kDb02InfDb4Length = FieldsLength(kDb02InfDb4Rows);
/// A CPU_ALL row occupies 48 bytes in its table, two more than its fields:
/// two bytes of padding put its 4-byte integers on a multiple of 4.
inline constexpr std::uint32_t kCpuAllLineLength = FieldsLength(kCpuAllRows) + 2;
inline constexpr std::uint32_t kMissObjLineLength = FieldsLength(kMissObjRows);
static_assert(kRfcsiLength == 200 && kDb02InfDb4Length == 120 && kCpuAllLineLength == 48 &&
              kMissObjLineLength == 40);

/// Where a field lies in a received record.
struct FieldPlace {
  std::size_t offset;
  std::size_t length;
};

namespace structures_internal {
// Never defined: a call in a constant evaluation fails the build.
void FieldNameNotInRows();
}  // namespace structures_internal

/// The place of the field `name` in a record whose fields lie back to back
/// in the order of `rows`. Evaluated while compiling; a name the rows do not
/// hold fails the build.
consteval FieldPlace FieldIn(std::span<const RfcTypeElement> rows, std::string_view name) {
  std::size_t offset = 0;
  for (const RfcTypeElement& row : rows) {
    if (name == row.name) return FieldPlace{offset, row.length};
    offset += row.length;
  }
  structures_internal::FieldNameNotInRows();
  return FieldPlace{0, 0};
}

#endif  // KESTRELON_COLLECT_STRUCTURES_H_
