// The errors of the NetWeaver stand-in and the record they reach the
// caller in: RFC_ERROR_INFO, written whole on every call.
#ifndef KESTRELON_RFCSIM_NW_ERROR_INFO_H_
#define KESTRELON_RFCSIM_NW_ERROR_INFO_H_

#include <string>
#include <string_view>

#include "rfcsim/nw_types.h"

namespace rfcsim {

/// What a failed call answers: its code, group, key and message (8-bit
/// texts, converted when the record is written). The default is success.
struct NwError {
  RFC_RC code = RFC_OK;
  RFC_ERROR_GROUP group = OK;
  std::string key;
  std::string message;
};

/// The name of a return code, e.g. "RFC_LOGON_FAILURE"; "RFC_UNKNOWN_ERROR"
/// for a number that names none.
std::string_view RcName(int code);

/// The journal's word for a code: its name, or the number when it names
/// none (a landscape's `failure 1000`).
std::string RcWord(int code);

/// The same name as a static UTF-16 text, for RfcGetRcAsString.
const SAP_UC* RcText(int code);

/// An error the library itself raises (a bad argument, a local failure):
/// `code`, the code's group, the code's name as key, and `message`.
NwError LibraryError(RFC_RC code, std::string message);

/// The error a failed call of a function module leaves with `code`, as the
/// library groups it; `key` names the ABAP exception or the code.
NwError CallError(int code, std::string key, std::string message);

/// Writes all 1752 bytes of the record: zero but for code, group, key and
/// message, the texts converted to UTF-16, cut to fit and terminated.
void FillErrorInfo(const NwError& error, RFC_ERROR_INFO* info);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_NW_ERROR_INFO_H_
