// Tests of the journal's appending, with the journal compiled in rather than
// loaded, so that they run on every host: the processes of a parallel run
// write one journal in their shared working directory at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rfcsim/journal.h"
#include "tests/support/test_files.h"

namespace rfcsim {
namespace {

// Runs each test in a fresh working directory, removed afterwards.
class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    EnableJournal(true);
  }
  void TearDown() override {
    EnableJournal(false);
    std::filesystem::current_path(home_);
  }

  TempDirectory directory_;
  std::filesystem::path home_;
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
  std::optional<std::string> journal = WholeFile(kJournalFile);
  ASSERT_TRUE(journal.has_value());
  EXPECT_EQ(LinesOtherThan(std::move(expected), *journal), "");
}

}  // namespace
}  // namespace rfcsim
