// Latin-1: each byte is the character of the same number, U+0000 to U+00FF.
#include "rfcsim/code_page.h"

namespace rfcsim {

std::u16string WidenText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
  return text;
}

std::string NarrowText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  return bytes;
}

}  // namespace rfcsim
