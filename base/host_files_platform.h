// The platform's half of the host files: what the common routines of
// host_files.cc ask of POSIX or Windows. Only the host_files sources include
// this header.
#ifndef KESTRELON_BASE_HOST_FILES_PLATFORM_H_
#define KESTRELON_BASE_HOST_FILES_PLATFORM_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "base/file_ptr.h"

namespace host_files_platform {

/// A regular file opened for reading as bytes; null for anything else.
FilePtr OpenHostForReading(const std::string& host_path);
/// A regular file opened so that every write lands at its end in one step.
FilePtr OpenHostForAppending(const std::string& host_path);
bool AppendWholeText(std::FILE* file, std::string_view text);
/// A regular file, not a link, a device or a directory.
bool IsRegularFile(const std::string& host_path);
}  // namespace host_files_platform

#endif  // KESTRELON_BASE_HOST_FILES_PLATFORM_H_
