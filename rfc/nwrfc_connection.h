// Opening a connection through SAP's NetWeaver RFC library, and the texts of
// its error record.
//
// The NetWeaver library takes the logon as name/value pairs in UTF-16: the
// profile's values (ASHOST, SYSNR, CLIENT, USER, PASSWD, LANG, with the
// ",HOST=" and ",NO=" overrides), or the logon and the destination's entry
// of a destination file, planned exactly as for the classic library. It has
// no R/2 connection and writes no trace file of its own to read: what went
// wrong stands in its error record, whose message the program's messages
// carry.
#ifndef KESTRELON_RFC_NWRFC_CONNECTION_H_
#define KESTRELON_RFC_NWRFC_CONNECTION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rfc/nwrfc_interface.h"
#include "rfc/rfc_connection.h"
#include "rfc/rfc_interface.h"

/// The name/value pairs of a planned open: by the profile, ASHOST, SYSNR
/// (the system number in two digits), CLIENT, USER, PASSWD and LANG from
/// the option texts, user and password without their blank padding and
/// each left out when empty; by a destination file, the plan's parameters.
/// Nothing for a plan of kNone.
std::vector<ConnectionParameter> NwOpenParameters(const RfcSession& session,
                                                  const ConnectionParameters& profile,
                                                  const OpenPlan& plan);

/// Calls RfcOpenConnection with `parameters` in UTF-16; `error` gets the
/// library's record.
RFC_CONNECTION_HANDLE OpenNwConnection(const NwRfcLibrary& library,
                                       const std::vector<ConnectionParameter>& parameters,
                                       RFC_ERROR_INFO& error);

/// UTF-16 text in the program's code page.
std::string NwText(std::u16string_view text);

/// A text of the error record up to its terminator (or the field's end),
/// in the program's code page.
template <std::size_t N>
std::string NwRecordText(const SAP_UC (&text)[N]) {
  std::size_t length = 0;
  while (length < N && text[length] != u'\0') ++length;
  return NwText(std::u16string_view(text, length));
}

/// The name of a return code ("RFC_LOGON_FAILURE"), or "RFC_RC " and its
/// number for one this program does not know.
std::string NwCodeName(int code);

/// The name of an error group ("LOGON_FAILURE"), or "group " and its
/// number.
std::string NwGroupName(int group);

/// The error record in the four texts of the classic library's record, as
/// the failure report prints them: key, the code's name as status, message
/// and the group's name as internal status, each cut to its field.
RfcErrorInfo ClassicErrorRecord(const RFC_ERROR_INFO& error);

#endif  // KESTRELON_RFC_NWRFC_CONNECTION_H_
