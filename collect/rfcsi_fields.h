// The fields of RFCSI, the system information of RFC_SYSTEM_INFO, that the
// program reads, each with its name, its place in the record and the member
// of RfcsiRecord it goes to. The classic library delivers the record's
// bytes, read at the places; the NetWeaver library hands out each field by
// name.
#ifndef KESTRELON_COLLECT_RFCSI_FIELDS_H_
#define KESTRELON_COLLECT_RFCSI_FIELDS_H_

#include <string>
#include <string_view>

#include "collect/structures.h"
#include "rfc/rfc_operations.h"

struct RfcsiTextField {
  std::string_view name;
  FieldPlace place;
  std::string RfcsiRecord::*member;
};

consteval FieldPlace RfcsiField(std::string_view name) { return FieldIn(kRfcsiRows, name); }

inline constexpr RfcsiTextField kRfcsiTextFields[] = {
    {"RFCHOST", RfcsiField("RFCHOST"), &RfcsiRecord::RFCHOST},
    {"RFCDBSYS", RfcsiField("RFCDBSYS"), &RfcsiRecord::RFCDBSYS},
    {"RFCTZONE", RfcsiField("RFCTZONE"), &RfcsiRecord::RFCTZONE},
    {"RFCDAYST", RfcsiField("RFCDAYST"), &RfcsiRecord::RFCDAYST},
};

#endif  // KESTRELON_COLLECT_RFCSI_FIELDS_H_
