// The one 8-bit code page between the landscape's bytes and the UTF-16
// texts of the NetWeaver library: ISO-8859-1 (Latin-1) on POSIX hosts, the
// ANSI code page on Windows. The program converts by the same rule, so the
// same landscape bytes give the same output through either stand-in. One
// file per platform: code_page_posix.cc, code_page_windows.cc.
#ifndef KESTRELON_RFCSIM_CODE_PAGE_H_
#define KESTRELON_RFCSIM_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace rfcsim {

/// The UTF-16 text of 8-bit `bytes`, zero bytes included.
std::u16string WidenText(std::string_view bytes);

/// The 8-bit text of UTF-16 `text`; a character the code page lacks
/// becomes "?", one for each of its UTF-16 units as WideCharToMultiByte
/// makes it (a character beyond U+FFFF, a surrogate pair, "??").
std::string NarrowText(std::u16string_view text);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_CODE_PAGE_H_
