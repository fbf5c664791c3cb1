/*
 * Turns a planned open into the NetWeaver library's UTF-16 name/value pairs, calls the library's
 * open with them, and turns its error record into the texts of the classic record.
 * NwOpenParameters builds the pairs and OpenNwConnection converts and passes them.
 * ClassicErrorRecord maps the numeric code and group to names through the tables below.
 */
#include "rfc/nwrfc_connection.h"

#include <array>
#include <cstdio>

#include "base/utf16_text.h"

namespace {

// Indexed by RFC_RC's value, so each name must stay at the position of its enum value; codes past
// the end get their number instead.
constexpr std::array<std::string_view, 34> kCodeNames = {
    "RFC_OK",
    "RFC_COMMUNICATION_FAILURE",
    "RFC_LOGON_FAILURE",
    "RFC_ABAP_RUNTIME_FAILURE",
    "RFC_ABAP_MESSAGE",
    "RFC_ABAP_EXCEPTION",
    "RFC_CLOSED",
    "RFC_CANCELED",
    "RFC_TIMEOUT",
    "RFC_MEMORY_INSUFFICIENT",
    "RFC_VERSION_MISMATCH",
    "RFC_INVALID_PROTOCOL",
    "RFC_SERIALIZATION_FAILURE",
    "RFC_INVALID_HANDLE",
    "RFC_RETRY",
    "RFC_EXTERNAL_FAILURE",
    "RFC_EXECUTED",
    "RFC_NOT_FOUND",
    "RFC_NOT_SUPPORTED",
    "RFC_ILLEGAL_STATE",
    "RFC_INVALID_PARAMETER",
    "RFC_CODEPAGE_CONVERSION_FAILURE",
    "RFC_CONVERSION_FAILURE",
    "RFC_BUFFER_TOO_SMALL",
    "RFC_TABLE_MOVE_BOF",
    "RFC_TABLE_MOVE_EOF",
    "RFC_START_SAPGUI_FAILURE",
    "RFC_ABAP_CLASS_EXCEPTION",
    "RFC_UNKNOWN_ERROR",
    "RFC_AUTHORIZATION_FAILURE",
    "RFC_AUTHENTICATION_FAILURE",
    "RFC_CRYPTOLIB_FAILURE",
    "RFC_IO_FAILURE",
    "RFC_LOCKING_FAILURE",
};

// Indexed by RFC_ERROR_GROUP from 0; a negative group or one past these 11 is printed as a number.
constexpr std::array<std::string_view, 11> kGroupNames = {
    "OK",
    "ABAP_APPLICATION_FAILURE",
    "ABAP_RUNTIME_FAILURE",
    "LOGON_FAILURE",
    "COMMUNICATION_FAILURE",
    "EXTERNAL_RUNTIME_FAILURE",
    "EXTERNAL_APPLICATION_FAILURE",
    "EXTERNAL_AUTHORIZATION_FAILURE",
    "EXTERNAL_AUTHENTICATION_FAILURE",
    "CRYPTOLIB_FAILURE",
    "LOCKING_FAILURE",
};

template <std::size_t N>
std::string NameOf(const std::array<std::string_view, N>& names, int value,
                   std::string_view unknown) {
  // The sign test keeps a negative value away from the cast to size_t, so -1 becomes "group -1"
  // rather than an index.
  if (value >= 0 && static_cast<std::size_t>(value) < N) return std::string(names[value]);
  return std::string(unknown) + std::to_string(value);
}

// Copies `text` into a zero-terminated field of the classic record, cut to
// fit.
template <std::size_t N>
void CopyCut(std::string_view text, char (&field)[N]) {
  // N - 1 leaves room for the terminator: a 600-character message copied into a 256-byte field
  // keeps 255 characters.
  std::string_view cut = text.substr(0, N - 1);
  cut.copy(field, cut.size());
  field[cut.size()] = '\0';
}

std::string TwoDigits(std::int32_t number) {
  char text[16];
  // %02d pads a one-digit system number with a zero, so 5 becomes "05".
  std::snprintf(text, sizeof text, "%02d", static_cast<int>(number));
  return text;
}

}  // namespace

std::vector<ConnectionParameter> NwOpenParameters(const RfcSession& session,
                                                  const ConnectionParameters& profile,
                                                  const OpenPlan& plan) {
  // A destination-file plan already holds the profile's logon followed by the entry's parameters.
  if (plan.way == OpenWay::kDestinationFile) return plan.parameters;
  // A failed plan (kNone) yields no pairs.
  if (plan.way != OpenWay::kProfile) return {};
  const OpenOptionTexts& texts = session.texts;
  // The classic library gets user and password padded with blanks; the
  // NetWeaver library takes the values as they are.
  std::vector<ConnectionParameter> all = {
      {"ASHOST", texts.host.str()},
      {"SYSNR", TwoDigits(session.server_options.system_number)},
      {"CLIENT", texts.client.str()},
      {"USER", profile.User.str()},
      {"PASSWD", profile.Password.str()},
      {"LANG", texts.language.str()},
  };
  // Empty values are dropped, so a cleared language leaves LANG out entirely.
  std::vector<ConnectionParameter> given;
  for (ConnectionParameter& parameter : all) {
    if (!parameter.value.empty()) given.push_back(std::move(parameter));
  }
  return given;
}

RFC_CONNECTION_HANDLE OpenNwConnection(const NwRfcLibrary& library,
                                       const std::vector<ConnectionParameter>& parameters,
                                       RFC_ERROR_INFO& error) {
  std::vector<std::u16string> texts;
  texts.reserve(2 * parameters.size());
  for (const ConnectionParameter& parameter : parameters) {
    texts.push_back(ToUtf16(parameter.name));
    texts.push_back(ToUtf16(parameter.value));
  }
  std::vector<RFC_CONNECTION_PARAMETER> list;
  // Pointers are taken only after texts is complete and texts lives until the library call
  // returns, so every name and value pointer stays put for RfcOpenConnection.
  for (std::size_t i = 0; i < texts.size(); i += 2) {
    list.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  }
  return library.RfcOpenConnection(list.data(), static_cast<unsigned>(list.size()), &error);
}

std::string NwText(std::u16string_view text) { return FromUtf16(text); }

std::string NwCodeName(int code) { return NameOf(kCodeNames, code, "RFC_RC "); }

std::string NwGroupName(int group) { return NameOf(kGroupNames, group, "group "); }

RfcErrorInfo ClassicErrorRecord(const RFC_ERROR_INFO& error) {
  RfcErrorInfo record{};
  // The code's name fills status and the group's name internal status, so the failure report's
  // classic labels carry the NetWeaver record's facts.
  CopyCut(NwRecordText(error.key), record.key);
  CopyCut(NwCodeName(error.code), record.status);
  CopyCut(NwRecordText(error.message), record.message);
  CopyCut(NwGroupName(error.group), record.internal_status);
  return record;
}
