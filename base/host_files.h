// Files named by Windows paths, opened on the host.
//
// The program names its files the way Windows does ("C:\PRTG_Path.Txt",
// "\Program Files\...\ExeXml\PRD.P00", "SapRfc.ini"). On Windows these names
// are used as they are. On other hosts a PathMap turns them into host paths
// under a drive root: "X:\a\b" becomes ROOT/X/a/b, "\a\b" (the root of the
// current drive) becomes ROOT/C/a/b, and "a\b" stays relative to the working
// directory as a/b. Every file the program opens, tests for or deletes goes
// through this one mapping.
//
// Files are read in Windows text mode on every host: a CR LF pair reads as a
// single line feed, so files written on Windows read the same everywhere.
//
// Only regular files are ever opened. A named pipe, a socket or a device in
// the place of a profile or a destination file would make a run wait for
// ever or read without end, so anything else is handled as a file that
// cannot be opened, as a directory is; on Windows the reserved device names
// (CON, NUL, COM1, ..., with any extension) are never opened at all.
#ifndef KESTRELON_BASE_HOST_FILES_H_
#define KESTRELON_BASE_HOST_FILES_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_ptr.h"

struct PathMap {
  /// The host directory that holds the drive letters (POSIX hosts only).
  std::string drive_root = "/";

  /// The host path of a Windows path.
  std::string HostPath(std::string_view windows_path) const;
};

/// Opens a regular file for reading (as bytes; LineReader does the text
/// mode). The file is opened without waiting and checked before anything is
/// read. Null when it cannot be opened or is not a regular file.
FilePtr OpenForReading(const PathMap& paths, std::string_view windows_path);

/// The size in bytes of an open file; nullopt when the system cannot tell.
std::optional<std::uint64_t> FileSize(std::FILE* file);

/// True when OpenForReading would succeed; nothing stays open.
bool CanOpen(const PathMap& paths, std::string_view windows_path);

/// Opens a regular file for appending, creating it if needed; null on
/// failure, for anything but a regular file, and (POSIX) for a link in its
/// place, which would send the writes to whatever file the link names.
/// Every write goes to the file's end in one step (O_APPEND on POSIX,
/// append-only access on Windows): what one write call carries lands whole
/// after what other processes appended, never over it.
FilePtr OpenForAppending(const PathMap& paths, std::string_view windows_path);

/// Appends `text`, a short line, to a file opened by OpenForAppending in one
/// write call and flushes it, so that it lands whole even while other
/// processes append to the same file (on Windows the writers also take
/// turns under a file lock, for Wine). False when not all of it was written.
bool AppendWhole(std::FILE* file, std::string_view text);

/// Deletes the file only when it is a regular file (not a link, a pipe or a
/// device, which belong to whoever put them there); a missing file is no
/// error.
void RemoveRegularFile(const PathMap& paths, std::string_view windows_path);

#endif  // KESTRELON_BASE_HOST_FILES_H_
