// The fields of DB02INFDB4, the database overview of DB02_DB4_GET_INFO, by
// kind, each with its name, its place in the record and the member of
// Db4InfoRecord it goes to. The classic library delivers the record's bytes,
// read at the places; the NetWeaver library hands out each field by name.
#ifndef KESTRELON_COLLECT_DB4_FIELDS_H_
#define KESTRELON_COLLECT_DB4_FIELDS_H_

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "collect/structures.h"
#include "rfc/rfc_operations.h"

// The names are what the NetWeaver library looks fields up by, the places are where the classic
// record's bytes are read, and the member pointers say where each decoded value goes in
// Db4InfoRecord.
struct Db4TextField {
  std::string_view name;
  FieldPlace place;
  std::string Db4InfoRecord::*member;
};
struct Db4IntegerField {
  std::string_view name;
  FieldPlace place;
  std::int32_t Db4InfoRecord::*member;
};
// `decimals` is how many of the field's digits come after the point when the value is turned into
// text.
struct Db4PackedField {
  std::string_view name;
  FieldPlace place;
  unsigned decimals;
  std::string Db4InfoRecord::*member;
};

// Evaluated at compile time, so each place below is fixed before the program runs.
consteval FieldPlace Db4Field(std::string_view name) { return FieldIn(kDb02InfDb4Rows, name); }

// Texts are cut at their field length or a zero byte, with trailing blanks kept.
inline constexpr Db4TextField kDb4TextFields[] = {
    {"DBSYS", Db4Field("DBSYS"), &Db4InfoRecord::DBSYS},
    {"FS_A_DATE", Db4Field("FS_A_DATE"), &Db4InfoRecord::FS_A_DATE},
    {"FS_A_TIME", Db4Field("FS_A_TIME"), &Db4InfoRecord::FS_A_TIME},
    {"SYSID", Db4Field("SYSID"), &Db4InfoRecord::SYSID},
};
// Four-byte integers, read in the host's byte order from the classic record.
inline constexpr Db4IntegerField kDb4IntegerFields[] = {
    {"TAB_CNT", Db4Field("TAB_CNT"), &Db4InfoRecord::TAB_CNT},
    {"CST_CNT", Db4Field("CST_CNT"), &Db4InfoRecord::CST_CNT},
    {"IDX_CNT", Db4Field("IDX_CNT"), &Db4InfoRecord::IDX_CNT},
    {"TAB_MIS_DB", Db4Field("TAB_MIS_DB"), &Db4InfoRecord::TAB_MIS_DB},
    {"CST_MIS_DB", Db4Field("CST_MIS_DB"), &Db4InfoRecord::CST_MIS_DB},
    {"IDX_MIS_DB", Db4Field("IDX_MIS_DB"), &Db4InfoRecord::IDX_MIS_DB},
    {"VIE_MIS_DB", Db4Field("VIE_MIS_DB"), &Db4InfoRecord::VIE_MIS_DB},
    {"TAB_MIS_DD", Db4Field("TAB_MIS_DD"), &Db4InfoRecord::TAB_MIS_DD},
    {"IDX_MIS_DD", Db4Field("IDX_MIS_DD"), &Db4InfoRecord::IDX_MIS_DD},
    {"CST_MIS_DD", Db4Field("CST_MIS_DD"), &Db4InfoRecord::CST_MIS_DD},
    {"VIE_MIS_DD", Db4Field("VIE_MIS_DD"), &Db4InfoRecord::VIE_MIS_DD},
};
// The three sizes have no decimals, and they must not: SizeFigure rejects any text that holds a
// point.
inline constexpr Db4PackedField kDb4PackedFields[] = {
    {"TAB_SIZE", Db4Field("TAB_SIZE"), 0, &Db4InfoRecord::TAB_SIZE},
    {"CST_SIZE", Db4Field("CST_SIZE"), 0, &Db4InfoRecord::CST_SIZE},
    {"IDX_SIZE", Db4Field("IDX_SIZE"), 0, &Db4InfoRecord::IDX_SIZE},
    {"SYS_ASP_P", Db4Field("SYS_ASP_P"), 5, &Db4InfoRecord::SYS_ASP_P},
    {"SYS_ASP_S", Db4Field("SYS_ASP_S"), 1, &Db4InfoRecord::SYS_ASP_S},
    {"ASP_TOT_S", Db4Field("ASP_TOT_S"), 1, &Db4InfoRecord::ASP_TOT_S},
};
// Only the counts are compared. A row added to kDb02InfDb4Rows without an entry here stops the
// build, but a wrong or repeated name in an entry does not.
static_assert(std::size(kDb4TextFields) + std::size(kDb4IntegerFields) +
                  std::size(kDb4PackedFields) ==
              kDb02InfDb4Rows.size());

#endif  // KESTRELON_COLLECT_DB4_FIELDS_H_
