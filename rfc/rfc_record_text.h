// Reading a text field of a record the RFC library filled.
#ifndef KESTRELON_RFC_RFC_RECORD_TEXT_H_
#define KESTRELON_RFC_RFC_RECORD_TEXT_H_

#include <cstddef>
#include <string_view>

/// A text of the library's error record, which the library may have filled
/// to its last byte without a terminator: up to the first zero byte or the
/// end of the field.
template <std::size_t N>
std::string_view RfcRecordText(const char (&text)[N]) {
  std::size_t length = 0;
  while (length < N && text[length] != '\0') ++length;
  return {text, length};
}

#endif  // KESTRELON_RFC_RFC_RECORD_TEXT_H_
