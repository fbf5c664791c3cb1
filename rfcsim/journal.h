// The journal: when the landscape says "journal = on", one line per call
// of the library in the file "rfcsim.journal" in the working directory,
// appended and flushed line by line, so tests can read what the program
// passed at the interface. Both libraries write it; rfcsim/README.md gives
// the line formats of each.
#ifndef KESTRELON_RFCSIM_JOURNAL_H_
#define KESTRELON_RFCSIM_JOURNAL_H_

#include <string>
#include <string_view>

namespace rfcsim {

/// The file name, in the working directory.
inline constexpr const char* kJournalFile = "rfcsim.journal";

/// Switches the journal on or off; it is off until switched on.
void EnableJournal(bool on);

/// Appends `line` and a line end when the journal is on, in one write at
/// the file's end, so lines that several processes append at once stay
/// whole. A file that cannot be opened, or is not a regular file, loses the
/// line.
void WriteJournal(std::string_view line);

/// Whether the library may append to its file `name` in the working
/// directory: only when it is missing or a regular file. A pipe in its place
/// would make the call wait for ever, a device would take the writes.
bool MayAppendTo(const char* name);

/// A passed text as the journal shows it: in double quotes, with a quote,
/// a backslash and every byte outside 0x20 to 0x7E escaped as \", \\ and
/// \xHH; the word null for a null pointer.
std::string QuoteText(const char* text);
std::string QuoteText(std::string_view text);

/// Ends a call that does not fit the interface, the same way in every
/// function of both libraries: journals the call's line `journal_line` with
/// " -> mismatch", writes "rfcsim: interface mismatch: <what>" to standard
/// error and to the journal, then aborts the process.
[[noreturn]] void ReportMismatch(std::string_view journal_line, std::string_view what);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_JOURNAL_H_
