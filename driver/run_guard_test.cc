/*
 * Tests that RunGuarded passes ordinary outcomes through and turns thrown exceptions into an error
 * document with exit code 2, checking the exact bytes EndRun prints.
 */
#include "driver/run_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "driver/run_ending.h"
#include "tests/support/test_files.h"

namespace {

struct GuardedRun {
  Outcome outcome = Outcome::GoOn();
  std::string printed;
};

// Runs `run` under the guard with a temporary file as standard output, ends the run as main would,
// and reads back everything printed.
GuardedRun Guard(Output& output, const std::function<Outcome(std::FILE*)>& run) {
  FilePtr out(std::tmpfile());
  GuardedRun guarded;
  guarded.outcome = RunGuarded([&] { return run(out.get()); }, output);
  (void)EndRun(guarded.outcome, output, out.get());
  guarded.printed = ContentsOf(out.get());
  return guarded;
}

TEST(RunGuardedTest, AnOrdinaryRunKeepsItsOutcome) {
  Output output;
  GuardedRun guarded = Guard(output, [](std::FILE*) { return Outcome::End(0); });
  EXPECT_EQ(guarded.outcome.exit_code(), 0);
  EXPECT_EQ(guarded.printed, "");
}

TEST(RunGuardedTest, AnExceptionEndsWithAnErrorDocument) {
  Output output;
  GuardedRun guarded = Guard(output, [](std::FILE*) -> Outcome {
    throw std::out_of_range("basic_string_view::substr: __pos (which is 16) > __size");
  });
  EXPECT_EQ(guarded.outcome.exit_code(), 2);
  // The expected text has the > escaped as &gt; and three dots ending the message.
  EXPECT_EQ(guarded.printed,
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1130: Internal failure: "
            "basic_string_view::substr: __pos (which is 16) &gt; __size...</Text>\n</Prtg>\n");
}

TEST(RunGuardedTest, InsideTheOpenedDocumentOfAMultiSystemRun) {
  Output output;
  GuardedRun guarded = Guard(output, [&output](std::FILE* out) -> Outcome {
    OpenDocument(output);
    PrintOpening(output, out);
    // A thrown value that is no std::exception is caught too and reported as an unknown exception;
    // the error document continues the opening already printed.
    throw 42;
  });
  EXPECT_EQ(guarded.outcome.exit_code(), 2);
  EXPECT_EQ(guarded.printed,
            "\n<Prtg>\n\n<Error>1</Error>\n<Text>Error 1130: Internal failure: unknown "
            "exception...</Text>\n</Prtg>\n");
}

TEST(RunGuardedTest, NothingFollowsTheFinalDocument) {
  Output output;
  GuardedRun guarded = Guard(output, [&output](std::FILE* out) -> Outcome {
    WriteErrorDocument(output, "Error 1018: DataBase mismatch !");
    PrintOutputBuffer(output, out);
    // The final document is already out, so this late exception only sets exit code 2.
    throw std::runtime_error("late");
  });
  EXPECT_EQ(guarded.outcome.exit_code(), 2);
  EXPECT_EQ(guarded.printed,
            "<Prtg>\n<Error>1</Error>\n<Text>Error 1018: DataBase mismatch !</Text>\n</Prtg>\n");
}

TEST(RunGuardedTest, TheMessageIsCutToTheMessageArea) {
  Output output;
  GuardedRun guarded =
      Guard(output, [](std::FILE*) -> Outcome { throw std::runtime_error(std::string(300, 'w')); });
  const std::string message = "Error 1130: Internal failure: " + std::string(300, 'w');
  // The 300-character text overruns the message area, so only the first 127 characters are
  // printed, with no trailing dots.
  EXPECT_EQ(guarded.printed,
            "<Prtg>\n<Error>1</Error>\n<Text>" + message.substr(0, 127) + "</Text>\n</Prtg>\n");
}

}  // namespace
