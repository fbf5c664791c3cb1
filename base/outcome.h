// Outcome: what a step of the run tells its caller.
//
// A step either lets the run go on, or ends it. A run ends in one of two
// ways: the step has printed its final words itself (a measurement, a
// summary, the usage text, the library's failure report) and names the exit
// code; or the step failed, and the outcome carries the message of the error
// document that is still to be printed, with exit code 2. Only main ends the
// process, and one place there turns a failure into its document.
#ifndef KESTRELON_BASE_OUTCOME_H_
#define KESTRELON_BASE_OUTCOME_H_

#include <optional>
#include <string>
#include <utility>

class [[nodiscard]] Outcome {
 public:
  static Outcome GoOn() { return Outcome(-1); }
  /// The final words are printed; the process ends with `exit_code`.
  static Outcome End(int exit_code) { return Outcome(exit_code); }
  /// The run failed: the error document with `message` is still to be
  /// printed, then the process ends with exit code 2. With
  /// `cut_to_message_area` the message is cut as the driver's message area
  /// holds it.
  static Outcome Fail(std::string message, bool cut_to_message_area = false) {
    Outcome outcome(2);
    outcome.message_ = std::move(message);
    outcome.cut_ = cut_to_message_area;
    return outcome;
  }

  bool ended() const { return exit_code_ >= 0; }
  /// The process's exit code; meaningful only when ended().
  int exit_code() const { return exit_code_; }
  /// The message of the error document still to be printed; nullopt when the
  /// run goes on or has printed its own final words.
  const std::optional<std::string>& error_message() const { return message_; }
  bool cut_to_message_area() const { return cut_; }

 private:
  explicit Outcome(int exit_code) : exit_code_(exit_code) {}
  int exit_code_;
  std::optional<std::string> message_;
  bool cut_ = false;
};

#endif  // KESTRELON_BASE_OUTCOME_H_
