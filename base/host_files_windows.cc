// Host files on Windows: paths taken as they are, and files opened only
// when they are files on a disk, never a device.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "base/host_files.h"
#include "base/host_files_platform.h"
#include "base/text.h"

std::string PathMap::HostPath(std::string_view windows_path) const {
  return std::string(windows_path);
}

std::optional<std::uint64_t> FileSize(std::FILE* file) {
  struct _stat64 info;
  if (_fstat64(_fileno(file), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

namespace host_files_platform {

namespace {

// A name Windows takes for a device in any directory and with any
// extension ("NUL", "c:\x\com1.txt", "Lpt9 .log"), or a path into the
// device namespace ("\\.\pipe\x", "\\?\..."). Opening one reads a console,
// a port or a pipe, never a file.
bool IsDeviceName(std::string_view path) {
  if (path.substr(0, 4) == "\\\\.\\" || path.substr(0, 4) == "\\\\?\\") return true;
  std::size_t last = path.find_last_of("\\/:");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string upper = UpperCase(name);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (upper == device) return true;
  }
  // COM1 to COM9 and LPT1 to LPT9; newer Windows also take the digit 0 and
  // the superscripts 1, 2 and 3 (bytes B9, B2, B3 of the ANSI code page).
  if (upper.size() != 4 ||
      std::string_view("0123456789\xB9\xB2\xB3").find(upper[3]) == std::string_view::npos) {
    return false;
  }
  return upper.starts_with("COM") || upper.starts_with("LPT");
}

// Nothing with a device name is opened; what did open must be a file on a
// disk (not a pipe or a character device) and not a directory.
FilePtr OpenRegularFile(const std::string& host_path, const char* mode) {
  if (IsDeviceName(host_path)) return nullptr;
  DWORD attributes = GetFileAttributesA(host_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return nullptr;
  }
  FilePtr file(std::fopen(host_path.c_str(), mode));
  if (!file) return nullptr;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())));
  if (GetFileType(handle) != FILE_TYPE_DISK) return nullptr;
  return file;
}

}  // namespace

FilePtr OpenHostForReading(const std::string& host_path) {
  return OpenRegularFile(host_path, "rb");
}

namespace {

// A byte stream for writing over an open handle, which it then owns; the
// handle is closed when no stream can be made. "w" on a descriptor that is
// already open truncates nothing.
FilePtr WritingStream(HANDLE handle) {
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FilePtr file(_fdopen(descriptor, "wb"));
  if (!file) _close(descriptor);
  return file;
}

}  // namespace

// Opens with FILE_APPEND_DATA and without FILE_WRITE_DATA: the system then
// puts every write at the file's end in one step, so processes appending
// lines at once never overwrite each other's. The runtime's append mode
// ("ab") instead moves to the end and then writes, and another process can
// write in between; for the same reason the descriptor has no _O_APPEND,
// with which the runtime would move to the end itself before each write.
// FILE_READ_DATA is there only for the lock AppendWhole takes, which the
// system grants only on a handle that may read or write data (a handle with
// FILE_WRITE_DATA would no longer append). The same refusals as
// OpenRegularFile: no device name, no directory, and only a file on a disk
// is kept.
FilePtr OpenHostForAppending(const std::string& host_path) {
  if (IsDeviceName(host_path)) return nullptr;
  DWORD attributes = GetFileAttributesA(host_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return nullptr;
  }
  HANDLE handle = CreateFileA(host_path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  return WritingStream(handle);
}

// The byte that appending processes lock while they write: far beyond any
// end the file will have, so the lock never holds up a read or a write of
// what the file holds.
constexpr DWORD kAppendTurnOffsetHigh = 0x40000000;  // offset 2^62

// Appending processes take turns: each writes while it holds an exclusive
// lock of the turn byte. Windows puts a write through an append-only handle
// at the end in one step by itself; Wine, which runs the Windows builds'
// tests, looks up the end first and writes there next, and two processes
// can find the same end. Text is written all the same when no lock can be
// had.
bool AppendWholeText(std::FILE* file, std::string_view text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  OVERLAPPED turn{};
  turn.OffsetHigh = kAppendTurnOffsetHigh;
  const bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &turn);
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  if (locked) UnlockFileEx(handle, 0, 1, 0, &turn);
  return written;
}

bool IsRegularFile(const std::string& host_path) {
  if (IsDeviceName(host_path)) return false;
  DWORD attributes = GetFileAttributesA(host_path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace host_files_platform

#endif  // _WIN32
