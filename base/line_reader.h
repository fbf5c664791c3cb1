// Reading the program's text files line by line, in pieces of a fixed
// length.
#ifndef KESTRELON_BASE_LINE_READER_H_
#define KESTRELON_BASE_LINE_READER_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

/// Reads a text file in pieces, as fgets does on a file opened in text mode:
/// a piece ends after a line feed or after `max_chars` characters, whichever
/// comes first, so a longer line yields several pieces. Each piece is cut at
/// its first zero byte (the program's texts are zero-terminated), then loses
/// one trailing carriage return and then one trailing line feed. A UTF-8
/// byte-order mark at the start of the file is no content and is skipped; a
/// line of exactly `max_chars` characters is one piece.
class LineReader {
 public:
  /// "*file" must remain open while the reader is in use.
  explicit LineReader(std::FILE* file) : file_(file) {}

  /// Reads the next piece. Returns false at the end of the file.
  bool ReadPiece(std::size_t max_chars, std::string& piece);

  /// Whether the last piece began its line. The later pieces of an
  /// over-long line are its rest, never a line of their own.
  bool piece_starts_line() const { return piece_starts_line_; }
  /// Whether the last piece's line goes on beyond it (the line is longer
  /// than `max_chars`).
  bool line_goes_on() const { return !at_line_start_; }

 private:
  int RawChar();
  void PutBack(int c) { held_.push_back(c); }
  int ReadTextChar();
  void SkipByteOrderMark();

  std::FILE* file_;
  std::vector<int> held_;  // characters read ahead, the next one last
  bool at_file_start_ = true;
  bool at_line_start_ = true;
  bool piece_starts_line_ = true;
};

#endif  // KESTRELON_BASE_LINE_READER_H_
