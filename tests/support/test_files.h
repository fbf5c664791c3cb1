// Helpers for unit tests: files with given contents, and a captured stream.
#ifndef KESTRELON_TESTS_SUPPORT_TEST_FILES_H_
#define KESTRELON_TESTS_SUPPORT_TEST_FILES_H_

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/host_files.h"

/// An anonymous file holding `contents`, positioned at its start.
inline FilePtr FileWith(std::string_view contents) {
  FilePtr file(std::tmpfile());
  std::fwrite(contents.data(), 1, contents.size(), file.get());
  std::rewind(file.get());
  return file;
}

/// Everything written to `file` so far.
inline std::string ContentsOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char chunk[512];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  return text;
}

/// The whole file at `path` as bytes; nullopt when it cannot be opened.
inline std::optional<std::string> WholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// Writes `contents` as the whole file at `path`; false when it cannot.
inline bool WriteWholeFile(const std::filesystem::path& path, std::string_view contents) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return static_cast<bool>(file.flush());
}

/// Empty when `text` holds exactly the lines `expected`, in any order, each
/// ended by a line feed; else where the two, sorted, first differ. For files
/// that several writers append to at once: a line torn, lost or written
/// over shows.
inline std::string LinesOtherThan(std::vector<std::string> expected, std::string_view text) {
  if (!text.empty() && text.back() != '\n') return "the last line has no line feed";
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(lines.begin(), lines.end());
  auto [missing, wrong] =
      std::mismatch(expected.begin(), expected.end(), lines.begin(), lines.end());
  if (missing == expected.end() && wrong == lines.end()) return "";
  return std::to_string(lines.size()) + " lines; sorted, they first differ at: expected " +
         (missing == expected.end() ? "nothing" : *missing) + ", found " +
         (wrong == lines.end() ? "nothing" : *wrong);
}

/// A fresh directory under the system's temporary directory, removed with
/// everything in it when the object goes.
class TempDirectory {
 public:
  TempDirectory() {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned n = 0;; ++n) {
      path_ = base / ("kestrelon-test-" + std::to_string(std::rand()) + "-" + std::to_string(n));
      if (std::filesystem::create_directory(path_)) break;
    }
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// Writes `contents` to the file at `relative` (a host path under the
  /// directory), creating the directories on the way.
  void Write(const std::string& relative, std::string_view contents) const {
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
  }

 private:
  std::filesystem::path path_;
};

/// Makes `directory` the working directory for as long as the object lives,
/// then returns to the one before.
class WorkingDirectoryIn {
 public:
  explicit WorkingDirectoryIn(const std::filesystem::path& directory)
      : home_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectoryIn() { std::filesystem::current_path(home_); }
  WorkingDirectoryIn(const WorkingDirectoryIn&) = delete;
  WorkingDirectoryIn& operator=(const WorkingDirectoryIn&) = delete;

 private:
  std::filesystem::path home_;
};

#endif  // KESTRELON_TESTS_SUPPORT_TEST_FILES_H_
