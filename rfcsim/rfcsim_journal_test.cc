// Tests of the journal's appending, with the journal compiled in rather than
// loaded, so that they run on every host: the processes of a parallel run
// write one journal in their shared working directory at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rfcsim/journal.h"

namespace rfcsim {
namespace {

// Runs each test in a fresh working directory, removed afterwards.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned n = 0;; ++n) {
      directory_ =
          base / ("rfcsim-journal-" + std::to_string(std::rand()) + "-" + std::to_string(n));
      if (std::filesystem::create_directory(directory_)) break;
    }
    std::filesystem::current_path(directory_);
    EnableJournal(true);
  }
  void TearDown() override {
    EnableJournal(false);
    std::filesystem::current_path(home_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  static std::string JournalText() {
    std::ifstream file(kJournalFile, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path home_;
  std::filesystem::path directory_;
};

// WriteJournal opens the file for every line, as the separate processes do.
TEST_F(JournalTest, LinesAppendedAtOnceByManyWritersStayWhole) {
  constexpr int kWriters = 4;
  constexpr int kLinesEach = 500;
  // Every line differs, and is long enough that a torn or overwritten one
  // shows.
  auto line_text = [](int writer, int line) {
    return "RfcClose handle=" + std::to_string(line) + " writer=" + std::to_string(writer) + " " +
           std::string(60, static_cast<char>('a' + writer));
  };
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.emplace_back([writer, &line_text] {
      for (int line = 0; line < kLinesEach; ++line) WriteJournal(line_text(writer, line));
    });
  }
  for (std::thread& writer : writers) writer.join();

  std::vector<std::string> expected;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int line = 0; line < kLinesEach; ++line) expected.push_back(line_text(writer, line));
  }
  const std::string journal = JournalText();
  EXPECT_TRUE(journal.ends_with('\n'));
  std::istringstream text(journal);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  std::sort(expected.begin(), expected.end());
  std::sort(lines.begin(), lines.end());
  auto [missing, wrong] =
      std::mismatch(expected.begin(), expected.end(), lines.begin(), lines.end());
  EXPECT_TRUE(missing == expected.end() && wrong == lines.end())
      << lines.size() << " lines; sorted, they first differ at: expected "
      << (missing == expected.end() ? "nothing" : *missing) << ", found "
      << (wrong == lines.end() ? "nothing" : *wrong);
}

}  // namespace
}  // namespace rfcsim
