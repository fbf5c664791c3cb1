// Small text routines of the stand-in. Letter case is compared for the
// ASCII letters only, as host names, user names and destinations are.
#ifndef KESTRELON_RFCSIM_SIM_TEXT_H_
#define KESTRELON_RFCSIM_SIM_TEXT_H_

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace rfcsim {

/// The text without leading and trailing blanks and tabs.
inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

/// Takes the next line off the front of *text and answers it without its
/// line end ("\n" or "\r\n"); the last line may lack one.
inline std::string_view NextLine(std::string_view* text) {
  std::size_t end = text->find('\n');
  std::string_view line = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

/// The text without trailing blanks (the padding of a fixed-width text).
inline std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// True when the texts are equal but for the letter case of a to z.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

/// A number in decimal, as the journal and the error texts write it.
inline std::string Number(long long value) { return std::to_string(value); }

/// The whole text of the file `name`, byte for byte; nothing when it cannot
/// be opened.
inline std::optional<std::string> ReadWholeFile(const char* name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_SIM_TEXT_H_
