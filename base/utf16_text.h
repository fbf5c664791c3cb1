// Texts between the program's bytes and the UTF-16 of SAP's NetWeaver RFC
// library.
//
// The program's texts (profile values, the destination file, what it
// prints) are bytes in one 8-bit code page, as SAP's classic RFC library took
// them: the ANSI code page on Windows, ISO-8859-1 (Latin-1, SAP's code page
// 1100) elsewhere. The same bytes must mean the same characters through
// either library, so both directions use that code page; a character it
// cannot hold comes back as "?".
#ifndef KESTRELON_BASE_UTF16_TEXT_H_
#define KESTRELON_BASE_UTF16_TEXT_H_

#include <string>
#include <string_view>

/// The UTF-16 text of `text`, read in the code page.
std::u16string ToUtf16(std::string_view text);

/// The bytes of `text` in the code page; each UTF-16 unit of a character
/// the code page lacks becomes "?" (two for a character beyond U+FFFF, as
/// Windows converts it).
std::string FromUtf16(std::u16string_view text);

#endif  // KESTRELON_BASE_UTF16_TEXT_H_
