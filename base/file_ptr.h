// An open C stream that closes itself.
#ifndef KESTRELON_BASE_FILE_PTR_H_
#define KESTRELON_BASE_FILE_PTR_H_

#include <cstdio>
#include <memory>

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
/// An open file, closed when the pointer goes.
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

#endif  // KESTRELON_BASE_FILE_PTR_H_
