#include "base/host_files.h"

#include <cstdio>

#include "base/host_files_platform.h"

namespace platform = host_files_platform;

FilePtr OpenForReading(const PathMap& paths, std::string_view windows_path) {
  std::string host = paths.HostPath(windows_path);
  if (host.empty()) return nullptr;
  return platform::OpenHostForReading(host);
}

bool CanOpen(const PathMap& paths, std::string_view windows_path) {
  return OpenForReading(paths, windows_path) != nullptr;
}

FilePtr OpenForAppending(const PathMap& paths, std::string_view windows_path) {
  std::string host = paths.HostPath(windows_path);
  if (host.empty()) return nullptr;
  return platform::OpenHostForAppending(host);
}

// The stream is fully buffered and empty after the last flush, and the
// texts appended are short lines, far shorter than its buffer: fwrite only
// fills the buffer, and the fflush hands all of it to the system in one
// write call.
bool AppendWhole(std::FILE* file, std::string_view text) {
  return platform::AppendWholeText(file, text);
}

void RemoveRegularFile(const PathMap& paths, std::string_view windows_path) {
  std::string host = paths.HostPath(windows_path);
  if (!host.empty() && platform::IsRegularFile(host)) std::remove(host.c_str());
}
