#include "base/utf16_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifdef _WIN32

std::u16string ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return std::u16string(wide.begin(), wide.end());
}

std::string FromUtf16(std::u16string_view text) {
  if (text.empty()) return {};
  std::wstring wide(text.begin(), text.end());
  const int size = static_cast<int>(wide.size());
  // No "best fit": a character the code page lacks must not turn into a
  // look-alike (a host or a user name that names another).
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  int length = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), size, bytes.data(), length, "?", nullptr);
  return bytes;
}

#else

std::u16string ToUtf16(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::string FromUtf16(std::u16string_view text) {
  // One "?" a code unit, also for both halves of a surrogate pair, as
  // WideCharToMultiByte gives it on Windows.
  std::string bytes;
  bytes.reserve(text.size());
  for (char16_t unit : text) bytes.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
  return bytes;
}

#endif
