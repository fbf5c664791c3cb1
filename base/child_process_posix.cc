// Child processes on POSIX hosts: fork, the descriptors put in place, and
// the program's own executable started again.
#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/child_process.h"
#include "base/process_guard.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

struct ChildProcess::Handles {
  pid_t pid = -1;
  int report = -1;  // the parent's read end of the report pipe
  int input = -1;   // the parent's write end of the child's standard input
  bool reaped = false;
  int exit_code = -1;
};

namespace {

// The report pipe's number in every child.
constexpr int kChildReportDescriptor = 3;

// The executable of this process, so that a child runs this very program.
std::string OwnExecutable() {
#ifdef __linux__
  return "/proc/self/exe";
#else
  return "";
#endif
}

// The environment of a child: this process's, with the marker naming this
// process as its parent in place of any marker it had.
std::vector<std::string> ChildEnvironment() {
  const std::string prefix = std::string(kChildParentVariable) + "=";
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.emplace_back(*entry);
  }
  entries.push_back(prefix + std::to_string(getpid()));
  return entries;
}

// Up to `capacity` bytes of what `descriptor` holds; 0 at its end or when
// reading fails.
std::size_t ReadSome(int descriptor, char* buffer, std::size_t capacity) {
  for (;;) {
    ssize_t got = read(descriptor, buffer, capacity);
    if (got < 0 && errno == EINTR) continue;
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }
}

bool IsPipe(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode);
}

// In the forked child, before the program starts again: only async-signal-safe
// calls. The request pipe becomes standard input, the null device standard
// output, the report pipe descriptor 3; every other descriptor but standard
// error is closed.
[[noreturn]] void StartAgain(const char* program, char* const* argv, char* const* envp, int request,
                             int report) {
  // Out of the way of 0 to 3 first: a parent started without standard input
  // may have got a pipe end there.
  int high_request = fcntl(request, F_DUPFD, 10);
  int high_report = fcntl(report, F_DUPFD, 10);
  int null = open("/dev/null", O_WRONLY);
  if (high_request < 0 || high_report < 0 || null < 0 || dup2(high_request, 0) < 0 ||
      dup2(null, 1) < 0 || dup2(high_report, kChildReportDescriptor) < 0) {
    _exit(127);
  }
  close_range(kChildReportDescriptor + 1, ~0U, 0);
  // A broken pipe ends the child quietly, whatever its parent ignored.
  signal(SIGPIPE, SIG_DFL);
  execve(program, argv, envp);
  _exit(127);
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(std::string_view option) {
  const std::string program = OwnExecutable();
  if (program.empty()) return nullptr;
  std::string argument = std::string(option) + std::to_string(kChildReportDescriptor);
  std::string name = "kestrelon";
  std::vector<char*> argv = {name.data(), argument.data(), nullptr};
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int request_pipe[2];
  int report_pipe[2];
  if (pipe2(request_pipe, O_CLOEXEC) != 0) return nullptr;
  if (pipe2(report_pipe, O_CLOEXEC) != 0) {
    close(request_pipe[0]);
    close(request_pipe[1]);
    return nullptr;
  }
  // Writing a request to a child that has ended must not end the run.
  signal(SIGPIPE, SIG_IGN);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
#ifdef __linux__
    // Ends with the parent, also when the parent is killed; a parent that
    // is gone already has left the child to another.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
#endif
    StartAgain(program.c_str(), argv.data(), envp.data(), request_pipe[0], report_pipe[1]);
  }
  close(request_pipe[0]);
  close(report_pipe[1]);
  if (pid < 0) {
    close(request_pipe[1]);
    close(report_pipe[0]);
    return nullptr;
  }
  auto handles = std::make_unique<Handles>();
  handles->pid = pid;
  handles->report = report_pipe[0];
  handles->input = request_pipe[1];
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(handles)));
}

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

ChildProcess::~ChildProcess() {
  CloseInput();
  End();
  (void)Wait();
  close(handles_->report);
}

bool ChildProcess::Send(std::string_view bytes) {
  return handles_->input >= 0 && WriteAllRaw(handles_->input, bytes);
}

void ChildProcess::CloseInput() {
  if (handles_->input >= 0) close(handles_->input);
  handles_->input = -1;
}

std::size_t ChildProcess::Read(char* buffer, std::size_t capacity) {
  return ReadSome(handles_->report, buffer, capacity);
}

int ChildProcess::Wait() {
  // Waits without reaping, so that the process id stays the child's until
  // End can no longer signal it: then reaps under the lock.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(handles_->pid), &info, WEXITED | WNOWAIT) != 0 &&
         errno == EINTR) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!handles_->reaped) {
    int status = 0;
    while (waitpid(handles_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    handles_->reaped = true;
    handles_->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return handles_->exit_code;
}

void ChildProcess::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!handles_->reaped) kill(handles_->pid, SIGKILL);
}

std::optional<ReportPipe> ReportPipe::Open(std::string_view value) {
  if (value != std::to_string(kChildReportDescriptor)) return std::nullopt;
  const char* parent = std::getenv(kChildParentVariable);
  if (parent == nullptr || std::to_string(getppid()) != parent) return std::nullopt;
  if (!IsPipe(kChildReportDescriptor) || !IsPipe(0)) return std::nullopt;
  return ReportPipe(kChildReportDescriptor);
}

bool ReportPipe::Write(std::string_view bytes) const { return WriteAllRaw(handle_, bytes); }

std::size_t ReadInput(char* buffer, std::size_t capacity) { return ReadSome(0, buffer, capacity); }

#endif  // _WIN32
