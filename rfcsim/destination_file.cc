/*
 * Reads partner parameters from two sources: connect strings, parsed into a key map, and
 * destination file text. Both paths end in SetDestinationField, which takes four keys and ignores
 * all others. DestinationOf applies every word of a parsed connect string. FindDestination applies
 * only the lines of the named entry.
 */
#include "rfcsim/destination_file.h"

#include <charconv>
#include <sstream>

#include "rfcsim/sim_text.h"

namespace rfcsim {

bool ParseConnectString(std::string_view connect_string, ConnectFields* fields,
                        std::string* bad_word) {
  std::istringstream input{std::string(connect_string)};
  std::string word;
  // Words split at any white space, so a value cannot hold a blank. Only the first "=" splits, so
  // "PASSWD=a=b" gives "a=b". Words read before a bad word stay in *fields.
  while (input >> word) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      *bad_word = word;
      return false;
    }
    std::string key = word.substr(0, equals);
    for (char& c : key) c = AsciiUpper(c);
    (*fields)[key] = word.substr(equals + 1);
  }
  return true;
}

void SetDestinationField(Destination& destination, std::string_view key, std::string_view value) {
  if (EqualNoCase(key, "ASHOST")) {
    destination.host = std::string(value);
  } else if (EqualNoCase(key, "SYSNR")) {
    int sysnr = 0;
    const char* stop = value.data() + value.size();
    auto [at, problem] = std::from_chars(value.data(), stop, sysnr);
    // The whole value must parse as at most two characters: "00" gives 0 and "7" gives 7, while
    // "100" or "7x" leave sysnr as it was.
    if (problem == std::errc() && at == stop && !value.empty() && value.size() <= 2) {
      destination.sysnr = sysnr;
    }
  } else if (EqualNoCase(key, "GWHOST")) {
    destination.gateway_host = std::string(value);
  } else if (EqualNoCase(key, "GWSERV")) {
    destination.gateway_service = std::string(value);
  }
}

Destination DestinationOf(const ConnectFields& fields) {
  Destination destination;
  for (const auto& [key, value] : fields) SetDestinationField(destination, key, value);
  return destination;
}

std::optional<Destination> FindDestination(std::string_view file_text, std::string_view name) {
  std::optional<Destination> found;
  bool in_entry = false;
  while (!file_text.empty()) {
    std::string_view line = Trim(NextLine(&file_text));
    // Blank lines, comment lines and lines without "=" are skipped, anywhere in the file.
    if (line.empty() || line.front() == '*' || line.front() == '#') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, equals));
    std::string_view value = Trim(line.substr(equals + 1));
    if (EqualNoCase(key, "DEST")) {
      // The first entry of that name wins; lines before the first DEST= belong to no entry and are
      // ignored.
      if (found) return found;  // the entry of `name` has ended
      in_entry = EqualNoCase(value, name);
      if (in_entry) found.emplace();
      continue;
    }
    if (!in_entry) continue;
    SetDestinationField(*found, key, value);
  }
  return found;
}

}  // namespace rfcsim
