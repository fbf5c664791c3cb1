// kestrelon-passwd, run as built: from a pipe it reads one short line and
// prints the stored form alone; on a pseudo-terminal it asks twice without
// echo and always leaves the terminal's echo on. A printed form is checked by
// decoding it with the key of this build (the filler is random each run).
// Its version line and help tell whether that key is the development key.
//
// The pipe cases run kestrelon-passwd.exe under Wine as well, for what the
// Windows build does its own way: it tells a pipe from a console through the
// console API (taken for a console, a pipe would get prompts), its C runtime
// reads and writes the standard streams in text mode (a CR LF line end comes
// in as LF, the form goes out with CR LF), and the forms it writes must
// decode with the key of the host build. The pseudo-terminal cases stay on
// the host: the Windows tool reads a console through the console API, which
// a pseudo-terminal of the host does not reach.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "profile/key_kind.h"
#include "profile/password.h"
#include "tests/e2e/program_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::seconds;

constexpr seconds kTimeLimit{10};

const std::string kTooLong =
    "kestrelon-passwd: the line is longer than 64 bytes; the password has at "
    "most 40 characters\n";
const std::string kTooShort =
    "kestrelon-passwd: the password has fewer than 2 characters; the profile "
    "reader needs at least 2\n";
const std::string kNoInput = "kestrelon-passwd: no password on standard input\n";

/// The refusal the encoder itself gives `clear` (none when it takes it).
std::string EncoderRefusal(const std::string& clear) {
  std::string why;
  if (StoredFormFor(clear, AssemblePasswordKey(), 1, &why)) return "";
  return "kestrelon-passwd: " + why + "\n";
}

/// `out` is one stored form and its line end, and decodes to `password`: the
/// short form for up to 9 characters, the long form for more.
void ExpectStoredFormOf(const std::string& out, const std::string& password) {
  const std::size_t form_length = password.size() <= kMaxShortFormPasswordLength
                                      ? kStoredPasswordLength
                                      : kLongStoredPasswordLength;
  ASSERT_EQ(out.size(), form_length + 1) << out;
  EXPECT_EQ(out.back(), '\n');
  const DecodedPassword decoded =
      DecodeProfilePassword(std::string_view(out).substr(0, form_length), AssemblePasswordKey());
  EXPECT_TRUE(decoded.form_ok);
  EXPECT_TRUE(decoded.check_ok);
  EXPECT_EQ(decoded.clear.view(), password);
}

/// Starts the tool by `command` (PasswdToolCommand, taken before any clock
/// starts: under Wine it may first start the prefix) with `in`, `out` and
/// `err` as its standard streams, with the default action for the signals it
/// handles; -1 when it cannot start.
pid_t StartTool(const std::vector<std::string>& command, int in, int out, int err) {
  if (command.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigset_t none;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(started, 0) << "cannot start " << command[0];
  return started == 0 ? pid : -1;
}

/// Waits for `pid` to end: its exit status, 128 + N when signal N ended it.
/// Past `deadline` it is killed, and that is a test failure.
int AwaitExit(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == 0) {
    ADD_FAILURE() << "kestrelon-passwd did not end in time and is killed";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

enum class Got { kData, kNothingYet, kEnd };

/// Appends to `sink` what `fd` holds within `wait_ms`.
Got ReadSome(int fd, std::string& sink, int wait_ms) {
  pollfd entry{fd, POLLIN, 0};
  if (poll(&entry, 1, wait_ms) <= 0) return Got::kNothingYet;
  char chunk[4096];
  const ssize_t got = read(fd, chunk, sizeof chunk);
  if (got < 0 && errno == EINTR) return Got::kNothingYet;
  if (got <= 0) return Got::kEnd;
  sink.append(chunk, static_cast<std::size_t>(got));
  return Got::kData;
}

/// Reads `fd` to its end, or until `deadline`.
void ReadToEnd(int fd, std::string& sink, Clock::time_point deadline) {
  while (Clock::now() < deadline && ReadSome(fd, sink, 100) != Got::kEnd) {
  }
}

struct PipeRun {
  std::string out;
  std::string err;
  int exit_code = -1;
  Clock::duration took{};
};

/// Runs the tool, with `arguments` after its name, with standard input from
/// a pipe that `feed` writes on a thread of its own and then closes. SIGPIPE
/// is blocked on that thread, so a pipe the tool no longer reads is the error
/// EPIPE for `feed`.
PipeRun RunThroughPipe(const std::function<void(int fd)>& feed,
                       const std::vector<std::string>& arguments = {}) {
  PipeRun run;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot create pipes";
    return run;
  }
  std::vector<std::string> command = PasswdToolCommand();
  if (!command.empty()) command.insert(command.end(), arguments.begin(), arguments.end());
  const Clock::time_point start = Clock::now();
  const pid_t pid = StartTool(command, in[0], out[1], err[1]);
  for (int fd : {in[0], out[1], err[1]}) close(fd);
  std::thread writer([&feed, fd = in[1]] {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    feed(fd);
    close(fd);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
    }
  });
  if (pid > 0) {
    const Clock::time_point deadline = start + kTimeLimit;
    ReadToEnd(out[0], run.out, deadline);
    ReadToEnd(err[0], run.err, deadline);
    run.exit_code = AwaitExit(pid, deadline);
    run.took = Clock::now() - start;
  }
  run.out = WithHostLineEnds(run.out);
  run.err = WithHostLineEnds(run.err);
  close(out[0]);
  close(err[0]);  // the writer's next write fails, should it still write
  writer.join();
  return run;
}

/// Writes all of `bytes` to `fd`, as far as the reader takes them.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

struct PipeCase {
  const char* name;
  std::string input;
  std::string password;  // the decoded form; empty when refused
  std::string refusal;   // standard error when refused
  // The refusal of kestrelon-passwd.exe where it differs: its C runtime reads
  // standard input in text mode, so a CR LF reaches the tool as LF.
  std::string refusal_on_windows = "";
  friend void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }
};

class PasswdThroughPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(PasswdThroughPipe, ReadsOneShortLine) {
  const PipeCase& c = GetParam();
  const PipeRun run = RunThroughPipe([&c](int fd) { WriteAll(fd, c.input); });
  if (c.password.empty()) {
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    const bool differs = RunsWindowsProgram() && !c.refusal_on_windows.empty();
    EXPECT_EQ(run.err, differs ? c.refusal_on_windows : c.refusal);
  } else {
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "") << "no prompt, no message";
    ExpectStoredFormOf(run.out, c.password);
  }
}

const std::string k64(64, 'a');
// Forty characters, as many as a stored form holds.
const std::string k40 = "Kestrel-40:Long pass phrase/for~SAP2024!";

INSTANTIATE_TEST_SUITE_P(
    PasswdInputs, PasswdThroughPipe,
    ::testing::Values(PipeCase{"Line", "s3cr3t\n", "s3cr3t", ""},
                      PipeCase{"CrLf", "Ab cd.9!~\r\n", "Ab cd.9!~", ""},
                      PipeCase{"NoLineEnd", "s3cr3t", "s3cr3t", ""},
                      PipeCase{"CrAtTheEnd", "s3cr3t\r", "s3cr3t", ""},
                      PipeCase{"FirstLineOnly", "first1\nsecond\n", "first1", ""},
                      PipeCase{"Characters9", k40.substr(0, 9) + "\n", k40.substr(0, 9), ""},
                      PipeCase{"Characters10", k40.substr(0, 10) + "\n", k40.substr(0, 10), ""},
                      PipeCase{"Characters40", k40 + "\n", k40, ""},
                      PipeCase{"Characters40CrLf", k40 + "\r\n", k40, ""},
                      PipeCase{"Characters41", k40 + "!\n", "", EncoderRefusal(k40 + "!")},
                      PipeCase{"Empty", "", "", kNoInput},
                      PipeCase{"EmptyLine", "\n", "", kTooShort},
                      PipeCase{"OneCharacter", "x\n", "", kTooShort},
                      PipeCase{"OneCharacterCrLf", "x\r\n", "", kTooShort},
                      PipeCase{"Bytes64", k64 + "\n", "", EncoderRefusal(k64)},
                      PipeCase{"Bytes64CrLf", k64 + "\r\n", "", EncoderRefusal(k64)},
                      PipeCase{"Bytes64NoLineEnd", k64, "", EncoderRefusal(k64)},
                      PipeCase{"Bytes65", k64 + "b\n", "", kTooLong},
                      // The Windows tool reads "\r\r\n" as "\r\n": 64 bytes and a CR.
                      PipeCase{"Bytes64CrCr", k64 + "\r\r\n", "", kTooLong, EncoderRefusal(k64)},
                      PipeCase{"Bytes65NoLineEnd", k64 + "b", "", kTooLong}),
    [](const ::testing::TestParamInfo<PipeCase>& info) { return info.param.name; });

// Before, a stream without line ends was read up to about 1 GB.
TEST(PasswdEndlessInput, IsRefusedAfterAFewBytes) {
  constexpr std::uint64_t kStream = std::uint64_t{2} << 30;
  std::uint64_t written = 0;
  int stopped_by = 0;
  const PipeRun run = RunThroughPipe([&](int fd) {
    const std::string chunk(4096, 'a');
    while (written < kStream) {
      const ssize_t put = write(fd, chunk.data(), chunk.size());
      if (put < 0) {
        stopped_by = errno;
        return;
      }
      written += static_cast<std::uint64_t>(put);
    }
  });
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kTooLong);
  EXPECT_LT(run.took, seconds(3));
  EXPECT_EQ(stopped_by, EPIPE) << "the tool should stop reading, not the stream end";
  // What the pipe holds (64 KiB here) and one buffer the tool read.
  EXPECT_LE(written, std::uint64_t{256} << 10);
}

// Like the program, a build with the development key says so: on the
// version line, and at the end of the help, which tells the administrator
// who writes the profiles that only a program with the same key reads them.
// Nothing is read: standard input ends at once.
TEST(PasswdCommandLine, VersionAndHelpTellTheKindOfKey) {
  const PipeRun version = RunThroughPipe([](int) {}, {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.out, std::string("kestrelon-passwd Vers 4.3 / 29.08.22") +
                             (kDevelopmentKeyBuild ? " (development key)" : "") + "\n");

  const PipeRun help = RunThroughPipe([](int) {}, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("usage: kestrelon-passwd [--help | --version]\n")) << help.out;
  const std::string key_lines =
      kDevelopmentKeyBuild
          ? "This build has the development key: its stored forms suit trials and\n"
            "tests only, and only a program built with that key reads them.\n"
          : "This build has the key given when it was built: the program of the same\n"
            "build reads its stored forms.\n";
  EXPECT_TRUE(help.out.ends_with(key_lines)) << help.out;
}

/// The tool with a pseudo-terminal as standard input and standard error and
/// a pipe as standard output; the terminal's echo is on when it starts.
class PasswdOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunsWindowsProgram()) GTEST_SKIP() << "a host pseudo-terminal is no Windows console";
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    termios mode;
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    mode.c_lflag |= ECHO | ICANON;
    mode.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
    ASSERT_TRUE(EchoIsOn());
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    out_ = out[0];
    deadline_ = Clock::now() + kTimeLimit;
    pid_ = StartTool(PasswdToolCommand(), slave_, out[1], slave_);
    close(out[1]);
    ASSERT_GT(pid_, 0);
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, out_}) {
      if (fd >= 0) close(fd);
    }
  }

  /// Reads what the terminal shows until `text` appears after what the
  /// earlier calls waited for; false when it does not appear in time.
  bool AwaitOnScreen(std::string_view text) {
    std::size_t at;
    while ((at = screen_.find(text, seen_)) == std::string::npos) {
      if (Clock::now() >= deadline_) return false;
      ReadSome(master_, screen_, 100);
    }
    seen_ = at + text.size();
    return true;
  }

  void Type(std::string_view keys) { WriteAll(master_, keys); }

  /// Waits for the tool to end, then collects the rest of the screen and the
  /// standard output; its exit status (128 + N for signal N).
  int Finish() {
    const int exit_code = AwaitExit(pid_, deadline_);
    pid_ = -1;
    while (ReadSome(master_, screen_, 100) == Got::kData) {
    }
    ReadToEnd(out_, out_text_, deadline_);
    return exit_code;
  }

  bool EchoIsOn() const {
    termios mode;
    return tcgetattr(slave_, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
  }

  /// Bytes typed that no program has read.
  int Unread() const {
    int count = -1;
    ioctl(slave_, FIONREAD, &count);
    return count;
  }

  int master_ = -1;
  int slave_ = -1;
  int out_ = -1;
  pid_t pid_ = -1;
  Clock::time_point deadline_;
  std::string screen_;
  std::size_t seen_ = 0;
  std::string out_text_;
};

TEST_F(PasswdOnTerminal, TwoEqualAnswersGiveTheStoredFormWithoutEcho) {
  ASSERT_TRUE(AwaitOnScreen("Password: ")) << screen_;
  Type("Ab cd.9!~\n");
  ASSERT_TRUE(AwaitOnScreen("Password again: ")) << screen_;
  Type("Ab cd.9!~\n");
  EXPECT_EQ(Finish(), 0);
  ExpectStoredFormOf(out_text_, "Ab cd.9!~");
  // Prompts and the tool's own line ends, not a typed character.
  EXPECT_EQ(screen_, "Password: \r\nPassword again: \r\n");
  EXPECT_TRUE(EchoIsOn());
}

struct TerminalRefusal {
  const char* name;
  std::vector<std::string> typed;  // after each prompt, in turn
  std::string refusal;
  friend void PrintTo(const TerminalRefusal& c, std::ostream* os) { *os << c.name; }
};

class PasswdOnTerminalRefuses : public PasswdOnTerminal,
                                public ::testing::WithParamInterface<TerminalRefusal> {};

TEST_P(PasswdOnTerminalRefuses, AndLeavesTheEchoOnAndNothingTyped) {
  const TerminalRefusal& c = GetParam();
  const std::string_view prompts[] = {"Password: ", "Password again: "};
  std::string shown;
  for (std::size_t i = 0; i < c.typed.size(); ++i) {
    ASSERT_TRUE(AwaitOnScreen(prompts[i])) << screen_;
    Type(c.typed[i]);
    shown += std::string(prompts[i]) + "\r\n";
  }
  EXPECT_EQ(Finish(), 2);
  EXPECT_EQ(out_text_, "");
  std::string refusal = c.refusal;
  refusal.insert(refusal.size() - 1, "\r");
  EXPECT_EQ(screen_, shown + refusal);
  EXPECT_TRUE(EchoIsOn());
  EXPECT_EQ(Unread(), 0) << "what was typed ahead is left for the shell";
}

INSTANTIATE_TEST_SUITE_P(
    PasswdAnswers, PasswdOnTerminalRefuses,
    ::testing::Values(
        TerminalRefusal{
            "Mismatch", {"s3cr3t\n", "s3cr3x\n"}, "kestrelon-passwd: the passwords do not match\n"},
        // Typed ahead: the rest must not reach the next program.
        TerminalRefusal{"TooLong", {std::string(65, 'a') + "\necho leftover\n"}, kTooLong},
        TerminalRefusal{"TooLongAgain", {"s3cr3t\n", k64 + "b\n"}, kTooLong},
        TerminalRefusal{"TooShort", {"x\n"}, kTooShort},
        TerminalRefusal{"EndOfInput", {"\x04"}, kNoInput},
        TerminalRefusal{
            "TooManyCharacters", {k40 + "!\n", k40 + "!\n"}, EncoderRefusal(k40 + "!")}),
    [](const ::testing::TestParamInfo<TerminalRefusal>& info) { return info.param.name; });

class PasswdOnTerminalEndedBy : public PasswdOnTerminal,
                                public ::testing::WithParamInterface<int> {};

TEST_P(PasswdOnTerminalEndedBy, SignalLeavesTheEchoOn) {
  ASSERT_TRUE(AwaitOnScreen("Password: ")) << screen_;
  Type("s3c");  // half an answer, no Enter
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(kill(pid_, GetParam()), 0);
  EXPECT_EQ(Finish(), 128 + GetParam()) << "ended by the signal's default action";
  EXPECT_EQ(out_text_, "");
  EXPECT_EQ(screen_.find("s3c"), std::string::npos) << screen_;
  EXPECT_TRUE(EchoIsOn());
}

// SIGQUIT is handled alike but left out here: its default action dumps core.
INSTANTIATE_TEST_SUITE_P(PasswdSignals, PasswdOnTerminalEndedBy,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Signal" + std::to_string(info.param);
                         });

}  // namespace
