// Host files on POSIX hosts: Windows paths mapped below the drive root, and
// files opened only when they are regular files.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/host_files.h"
#include "base/host_files_platform.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string PathMap::HostPath(std::string_view windows_path) const {
  std::string path(windows_path);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::string root = drive_root;
  if (root.empty() || root.back() != '/') root += '/';
  if (path.size() >= 2 && IsLetter(path[0]) && path[1] == ':') {
    char drive = path[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
    std::string rest = path.substr(2);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    return root + drive + '/' + rest;
  }
  if (!path.empty() && path[0] == '/') return root + "C" + path;
  return path;
}

std::optional<std::uint64_t> FileSize(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

namespace host_files_platform {

namespace {

// The files the program creates are its owner's alone (mode 0600): the run
// log tells who logs on where, and nothing another account does needs them.
constexpr mode_t kCreatedFileMode = 0600;

// Opens without waiting (a pipe with no writer would block the open itself,
// and O_NOCTTY keeps a terminal from becoming the process's own), then keeps
// the descriptor only when fstat says it is a regular file; reads and writes
// of a regular file never wait, so the flag goes again before stdio uses it.
FilePtr OpenRegularDescriptor(const std::string& host_path, int flags, const char* mode) {
  int descriptor =
      open(host_path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kCreatedFileMode);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return nullptr;
  }
  FilePtr file(fdopen(descriptor, mode));
  if (!file) close(descriptor);
  return file;
}

}  // namespace

// A name that is no regular file is not opened at all, so a device is never
// touched; the check after the open covers a file swapped in between.
FilePtr OpenHostForReading(const std::string& host_path) {
  struct stat info;
  if (stat(host_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  return OpenRegularDescriptor(host_path, O_RDONLY, "rb");
}

// A missing file is created; a link in its place is not followed.
FilePtr OpenHostForAppending(const std::string& host_path) {
  struct stat info;
  if (lstat(host_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return nullptr;
  return OpenRegularDescriptor(host_path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, "ab");
}

// O_APPEND puts each write at the file's end in one step.
bool AppendWholeText(std::FILE* file, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
}

bool IsRegularFile(const std::string& host_path) {
  struct stat info;
  return lstat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace host_files_platform

#endif  // _WIN32
