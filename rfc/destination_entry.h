// The entry of one destination in a destination file "SapRfc." + destination.
//
// A destination file is written in the format of the RFC library's
// saprfc.ini: an entry begins at its "DEST=" line and holds the "KEY=value"
// lines up to the next "DEST=" line; lines beginning with "*" or "#" are
// comments, and lines without "=" are ignored. Keys and the destination's
// name are compared without regard to letter case, blanks around keys and
// values are dropped, and a UTF-8 byte-order mark at the start is skipped:
//
//   * production
//   DEST=PRD
//   TYPE=A
//   ASHOST=sapprd01
//   SYSNR=00
//
// The program reads the entry itself and hands its parameters to the open.
// Nothing is copied to a shared "SapRfc.ini", so no run ever waits for
// another run's open or reads a destination that another run wrote.
#ifndef KESTRELON_RFC_DESTINATION_ENTRY_H_
#define KESTRELON_RFC_DESTINATION_ENTRY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One "KEY=value" line of an entry; the key in capitals.
struct ConnectionParameter {
  std::string name;
  std::string value;
  bool operator==(const ConnectionParameter&) const = default;
};

/// The parameters of the entry of `destination` in the text of a destination
/// file, in the order of the file, without the "DEST=" line itself; lines
/// with an empty key or an empty value are left out. nullopt when the text
/// holds no entry of that name; of two entries of one name the first counts.
std::optional<std::vector<ConnectionParameter>> FindDestinationEntry(std::string_view file_text,
                                                                     std::string_view destination);

#endif  // KESTRELON_RFC_DESTINATION_ENTRY_H_
