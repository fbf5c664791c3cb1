/*
 * Finds one destination's entry in the text of a destination file by reading it line by line,
 * after any byte-order mark. Entry parameters are gathered from the first matching "DEST=" line up
 * to the next "DEST=" line. Trimming and line splitting work on views into the caller's text.
 */
#include "rfc/destination_entry.h"

#include "base/text.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view TrimBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Takes the next line off the front of `text`.
std::string_view TakeLine(std::string_view& text) {
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  // Without a newline the rest of the text is taken, so a last line with no line end still counts
  // and the loop ends.
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return line;
}

bool IsComment(std::string_view line) { return line.starts_with('*') || line.starts_with('#'); }

}  // namespace

std::optional<std::vector<ConnectionParameter>> FindDestinationEntry(std::string_view file_text,
                                                                     std::string_view destination) {
  std::optional<std::vector<ConnectionParameter>> entry;
  const std::string wanted = UpperCase(destination);
  // An editor's UTF-8 byte-order mark is no content.
  if (file_text.starts_with("\xEF\xBB\xBF")) file_text.remove_prefix(3);
  while (!file_text.empty()) {
    std::string_view line = TrimBlanks(TakeLine(file_text));
    std::size_t equals = line.find('=');
    if (IsComment(line) || equals == std::string_view::npos) continue;
    std::string key = UpperCase(TrimBlanks(line.substr(0, equals)));
    std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (key == "DEST") {
      // Any later "DEST=" line ends the entry, whatever its name, so of two entries with one name
      // only the first is read.
      if (entry) break;  // the entry has ended
      // The optional is engaged here, so an entry with no parameters still answers an empty list
      // rather than nullopt.
      if (UpperCase(value) == wanted) entry.emplace();
    } else if (entry && !key.empty() && !value.empty()) {
      entry->push_back({key, std::string(value)});
    }
  }
  return entry;
}
