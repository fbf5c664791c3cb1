// What RfcOpenEx is told: its connect string, and the destination file
// "SapRfc.ini" in the working directory, which it consults for the DEST= of
// the connect string.
//
// A connect string is blank-separated KEY=value words, e.g.
// "DEST=PRD CLIENT=100 USER=MONITOR PASSWD=secret LANG=E", or with the
// partner's parameters themselves instead of DEST=:
// "CLIENT=100 USER=MONITOR PASSWD=secret LANG=E TYPE=A ASHOST=sapprd01
// SYSNR=00". The parameters are those of a destination file entry.
//
// Destination file entries are "KEY=value" lines; each entry begins with
// its DEST= line:
//
//   DEST=PRD
//   TYPE=A
//   ASHOST=sapprd01
//   SYSNR=00
//
// An R/2 destination names GWHOST= and GWSERV= instead of ASHOST= and
// SYSNR=. Keys are compared without regard to letter case; lines beginning
// with "*" or "#" are comments; other keys (TYPE=, RFC_TRACE=, ...) are
// ignored.
#ifndef KESTRELON_RFCSIM_DESTINATION_FILE_H_
#define KESTRELON_RFCSIM_DESTINATION_FILE_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rfcsim {

/// The words of a connect string by key, the keys in capitals; of two
/// words with the same key the later counts.
using ConnectFields = std::map<std::string, std::string>;

/// Splits a connect string at white space into *fields. A word without "="
/// stops it: returns false and sets *bad_word to that word.
bool ParseConnectString(std::string_view connect_string, ConnectFields* fields,
                        std::string* bad_word);

/// The destination file's name, in the working directory.
inline constexpr const char* kDestinationFile = "SapRfc.ini";

struct Destination {
  std::string host;             // ASHOST=
  std::optional<int> sysnr;     // SYSNR=, when it is a number from 0 to 99
  std::string gateway_host;     // GWHOST=
  std::string gateway_service;  // GWSERV=
};

/// Takes one parameter of a destination entry or connect string into
/// `destination`; keys it does not know are ignored.
void SetDestinationField(Destination& destination, std::string_view key, std::string_view value);

/// The partner named by the words of a connect string.
Destination DestinationOf(const ConnectFields& fields);

/// The entry of destination `name` (compared without regard to letter
/// case) in the text of a destination file; nothing when there is none.
std::optional<Destination> FindDestination(std::string_view file_text, std::string_view name);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_DESTINATION_FILE_H_
