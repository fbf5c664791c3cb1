/*
 * Reads a text file in pieces as Windows text mode does, with read-ahead characters held on a
 * stack that RawChar empties before it reads the file again. ReadTextChar turns CR LF into LF,
 * SkipByteOrderMark runs once before the first piece, and ReadPiece reads one character past a
 * full piece to learn whether its line ends there.
 */
#include "base/line_reader.h"

int LineReader::RawChar() {
  if (held_.empty()) return std::getc(file_);
  int c = held_.back();
  held_.pop_back();
  return c;
}

int LineReader::ReadTextChar() {
  int c = RawChar();
  if (c != '\r') return c;
  int next = RawChar();
  if (next == '\n') return '\n';
  // A lone CR stays a CR, and the byte after it goes back to be read next.
  if (next != EOF) PutBack(next);
  return '\r';
}

void LineReader::SkipByteOrderMark() {
  static constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
  int read[3];
  std::size_t count = 0;
  while (count < 3 && (read[count] = RawChar()) == kMark[count]) ++count;
  if (count == 3) return;
  // The mismatched byte goes back first and the matched ones last-read first, so "EF BB 41" comes
  // back as EF, BB, 41.
  if (read[count] != EOF) PutBack(read[count]);
  while (count > 0) PutBack(read[--count]);
}

bool LineReader::ReadPiece(std::size_t max_chars, std::string& piece) {
  if (at_file_start_) SkipByteOrderMark();
  at_file_start_ = false;
  piece_starts_line_ = at_line_start_;
  piece.clear();
  bool line_ended = false;
  while (piece.size() < max_chars) {
    int c = ReadTextChar();
    if (c == EOF) {
      line_ended = true;
      break;
    }
    piece += static_cast<char>(c);
    if (c == '\n') {
      line_ended = true;
      break;
    }
  }
  if (piece.empty()) return false;
  if (!line_ended) {
    // A full piece: its line ends here if a line end or the file's end
    // follows, and otherwise goes on in the next piece.
    int next = ReadTextChar();
    line_ended = next == '\n' || next == EOF;
    // With max_chars 3, "abc\n" is one piece because the LF is read here.
    if (!line_ended) PutBack(next);
  }
  at_line_start_ = line_ended;
  piece.resize(piece.find('\0') == std::string::npos ? piece.size() : piece.find('\0'));
  if (!piece.empty() && piece.back() == '\r') piece.pop_back();
  if (!piece.empty() && piece.back() == '\n') piece.pop_back();
  return true;
}
