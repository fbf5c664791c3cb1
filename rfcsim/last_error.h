// The details of the stand-in's last error, which RfcLastError hands out
// and which a failure writes into the trace file, and the two records the
// caller receives them in.
#ifndef KESTRELON_RFCSIM_LAST_ERROR_H_
#define KESTRELON_RFCSIM_LAST_ERROR_H_

#include <string>

#include "rfc/rfc_interface.h"

namespace rfcsim {

struct LastError {
  std::string key;              // e.g. "RFC_ERROR_LOGON_FAILURE"
  std::string status;           // the operation, e.g. "RfcCall GET_CPU_ALL"
  std::string message;          // e.g. "Name or password is incorrect (repeat logon)"
  std::string internal_status;  // what in the landscape caused it
};

/// Writes the whole record of RfcLastError: each text cut to fit and
/// terminated, every other byte zero.
void FillErrorInfo(const LastError& error, RfcErrorInfo* info);

/// Writes the whole extended record of RfcOpenEx: all zero after a
/// successful open (`error` nullptr), else the group, key and message of
/// `*error`, each text cut to fit and terminated.
void FillErrorInfoEx(const LastError* error, RfcErrorInfoEx* info);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_LAST_ERROR_H_
