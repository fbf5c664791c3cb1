// The ANSI code page of the process (CP_ACP), as MultiByteToWideChar and
// WideCharToMultiByte convert it.
#include <windows.h>

#include "rfcsim/code_page.h"

namespace rfcsim {

std::u16string WidenText(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int length = static_cast<int>(bytes.size());
  int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(units > 0 ? units : 0, L'\0');
  if (units > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, text.data(), units);
  return std::u16string(text.begin(), text.end());
}

std::string NarrowText(std::u16string_view text) {
  if (text.empty()) return {};
  const std::wstring wide(text.begin(), text.end());
  const int length = static_cast<int>(wide.size());
  // No best fit: a character the code page lacks becomes "?", not a
  // look-alike. UTF-8 as the ANSI code page has every character and takes
  // neither the flag nor a default character.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* fallback = utf8 ? nullptr : "?";
  int size = WideCharToMultiByte(CP_ACP, flags, wide.data(), length, nullptr, 0, fallback, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, flags, wide.data(), length, bytes.data(), size, fallback, nullptr);
  }
  return bytes;
}

}  // namespace rfcsim
