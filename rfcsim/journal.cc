#include "rfcsim/journal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace rfcsim {
namespace {

bool journal_on = false;

// Appends `text` to the file `name` in one write that the system puts at the
// file's end in one step (O_APPEND; on Windows, append-only access without
// FILE_WRITE_DATA). Several processes may write the journal at once: their
// lines then follow one another whole, and none overwrites another.
//
// On Windows the writers also take turns, each holding an exclusive lock of
// one byte far beyond any end the file will have (so no read or write of
// its lines waits for it) while it writes: Wine, which runs the Windows
// builds' tests, looks up the end first and writes there next, and two
// processes can find the same end. The lock needs a handle that may read or
// write data, hence FILE_READ_DATA; the line is written all the same when
// no lock can be had.
void AppendInOneWrite(const char* name, const std::string& text) {
#ifdef _WIN32
  HANDLE handle = CreateFileA(name, FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  OVERLAPPED turn{};
  turn.OffsetHigh = 0x40000000;  // offset 2^62
  const bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn);
  DWORD written = 0;
  WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  if (locked) UnlockFileEx(handle, 0, 1, 0, &turn);
  CloseHandle(handle);
#else
  int descriptor = open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) return;
  ssize_t written = write(descriptor, text.data(), text.size());
  static_cast<void>(written);  // a line that cannot be written is lost
  close(descriptor);
#endif
}

}  // namespace

void EnableJournal(bool on) { journal_on = on; }

bool MayAppendTo(const char* name) {
  std::error_code error;
  std::filesystem::file_type type = std::filesystem::status(name, error).type();
  return type == std::filesystem::file_type::not_found ||
         type == std::filesystem::file_type::regular;
}

void WriteJournal(std::string_view line) {
  if (!journal_on || !MayAppendTo(kJournalFile)) return;
  AppendInOneWrite(kJournalFile, std::string(line) + '\n');
}

std::string QuoteText(std::string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte > 0x7E) {
      quoted += "\\x";
      quoted += kHexDigits[byte >> 4];
      quoted += kHexDigits[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string QuoteText(const char* text) {
  return text ? QuoteText(std::string_view(text)) : std::string("null");
}

void ReportMismatch(std::string_view journal_line, std::string_view what) {
  WriteJournal(std::string(journal_line) + " -> mismatch");
  const std::string line = "rfcsim: interface mismatch: " + std::string(what);
  std::cerr << line << std::endl;
  WriteJournal(line);
  std::abort();
}

}  // namespace rfcsim
