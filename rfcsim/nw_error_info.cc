#include "rfcsim/nw_error_info.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "rfcsim/code_page.h"

namespace rfcsim {
namespace {

// The names of the codes, in the order of RFC_RC.
constexpr std::array<std::string_view, RFC_LOCKING_FAILURE + 1> kRcNames = {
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

bool Named(int code) { return code >= 0 && code < static_cast<int>(kRcNames.size()); }

// The group the library files a code under: the backend's failures by
// kind, everything the client side raises itself as a runtime failure.
RFC_ERROR_GROUP GroupOf(int code) {
  switch (code) {
    case RFC_OK:
      return OK;
    case RFC_ABAP_EXCEPTION:
    case RFC_ABAP_CLASS_EXCEPTION:
      return ABAP_APPLICATION_FAILURE;
    case RFC_ABAP_RUNTIME_FAILURE:
    case RFC_ABAP_MESSAGE:
      return ABAP_RUNTIME_FAILURE;
    case RFC_LOGON_FAILURE:
      return LOGON_FAILURE;
    case RFC_COMMUNICATION_FAILURE:
      return COMMUNICATION_FAILURE;
    case RFC_EXTERNAL_FAILURE:
      return EXTERNAL_APPLICATION_FAILURE;
    case RFC_AUTHORIZATION_FAILURE:
      return EXTERNAL_AUTHORIZATION_FAILURE;
    case RFC_AUTHENTICATION_FAILURE:
      return EXTERNAL_AUTHENTICATION_FAILURE;
    case RFC_CRYPTOLIB_FAILURE:
      return CRYPTOLIB_FAILURE;
    case RFC_LOCKING_FAILURE:
      return LOCKING_FAILURE;
    default:
      return EXTERNAL_RUNTIME_FAILURE;
  }
}

// Copies `text` into a NUL-terminated UTF-16 member of the record, cut to
// fit; the member was zeroed before.
template <std::size_t Width>
void CopyCut(SAP_UC (&member)[Width], std::string_view text) {
  const std::u16string wide = WidenText(text);
  std::copy_n(wide.begin(), std::min(wide.size(), Width - 1), member);
}

}  // namespace

std::string_view RcName(int code) {
  return Named(code) ? kRcNames[code] : kRcNames[RFC_UNKNOWN_ERROR];
}

std::string RcWord(int code) {
  return Named(code) ? std::string(kRcNames[code]) : std::to_string(code);
}

const SAP_UC* RcText(int code) {
  static const std::array<std::u16string, kRcNames.size()> kTexts = [] {
    std::array<std::u16string, kRcNames.size()> texts;
    for (std::size_t i = 0; i < kRcNames.size(); ++i) texts[i] = WidenText(kRcNames[i]);
    return texts;
  }();
  return kTexts[Named(code) ? code : RFC_UNKNOWN_ERROR].c_str();
}

NwError LibraryError(RFC_RC code, std::string message) {
  return CallError(code, std::string(RcName(code)), std::move(message));
}

NwError CallError(int code, std::string key, std::string message) {
  return NwError{static_cast<RFC_RC>(code), GroupOf(code), std::move(key), std::move(message)};
}

// The record is written whole, as the real library may write it, so that a
// caller's record of the wrong size shows in a sanitizer build.
void FillErrorInfo(const NwError& error, RFC_ERROR_INFO* info) {
  std::memset(static_cast<void*>(info), 0, sizeof *info);
  info->code = error.code;
  info->group = error.group;
  CopyCut(info->key, error.key);
  CopyCut(info->message, error.message);
}

}  // namespace rfcsim
