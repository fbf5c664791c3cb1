#include "rfcsim/last_error.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace rfcsim {
namespace {

// Copies `text` into a fixed-width field of the error record, cut to fit
// and always terminated.
template <std::size_t Width>
void CopyCut(char (&field)[Width], std::string_view text) {
  std::size_t length = std::min(text.size(), Width - 1);
  std::memcpy(field, text.data(), length);
  field[length] = '\0';
}

// The error group of the extended record: the stand-in's own numbers for
// the keys its opens leave (0: no error).
int32_t ErrorGroup(std::string_view key) {
  if (key.empty()) return 0;
  if (key == "RFC_ERROR_COMMUNICATION") return 1;
  if (key == "RFC_ERROR_LOGON_FAILURE") return 2;
  return 3;
}

}  // namespace

// The records are written whole, as the real library may write them, so
// that a caller's record of the wrong size shows in a sanitizer build.
void FillErrorInfo(const LastError& error, RfcErrorInfo* info) {
  std::memset(info, 0, sizeof *info);
  CopyCut(info->key, error.key);
  CopyCut(info->status, error.status);
  CopyCut(info->message, error.message);
  CopyCut(info->internal_status, error.internal_status);
}

void FillErrorInfoEx(const LastError* error, RfcErrorInfoEx* info) {
  std::memset(info, 0, sizeof *info);
  if (!error) return;
  info->group = ErrorGroup(error->key);
  CopyCut(info->key, error->key);
  CopyCut(info->message, error->message);
}

}  // namespace rfcsim
