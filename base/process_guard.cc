#include "base/process_guard.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

FatalFaultReport g_report = nullptr;

// The report runs once: a fault inside it ends the process at once.
volatile std::sig_atomic_t g_reporting = 0;

void ReportOnce(const char* fault) {
  if (g_reporting != 0 || g_report == nullptr) return;
  g_reporting = 1;
  g_report(fault);
}

}  // namespace

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) == 1;
#endif
}

#ifdef _WIN32

namespace {

[[noreturn]] void EndWithReport(const char* fault) {
  ReportOnce(fault);
  // No DLL is told of the end: a library that crashed may hang there.
  TerminateProcess(GetCurrentProcess(), 2);
  for (;;) {
  }
}

LONG WINAPI HandleUnhandledException(EXCEPTION_POINTERS* exception) {
  // "exception 0x" and eight hexadecimal digits, written by hand: nothing
  // that may take a lock or allocate.
  char name[] = "exception 0x00000000";
  DWORD code = exception != nullptr && exception->ExceptionRecord != nullptr
                   ? exception->ExceptionRecord->ExceptionCode
                   : 0;
  for (int digit = 0; digit < 8; ++digit) {
    name[sizeof name - 2 - digit] = "0123456789ABCDEF"[(code >> (4 * digit)) & 0xF];
  }
  EndWithReport(name);
}

void HandleAbort(int) { EndWithReport("SIGABRT"); }

}  // namespace

void OpenClosedStandardStreams() {
  struct Stream {
    std::FILE* stream;
    const char* mode;
  };
  for (Stream s : {Stream{stdin, "r"}, Stream{stdout, "w"}, Stream{stderr, "w"}}) {
    int number = _fileno(s.stream);
    if (number < 0 || _get_osfhandle(number) == -1) std::freopen("NUL", s.mode, s.stream);
  }
}

void IgnoreSignalsOfFailedWrites() {}  // Windows ends no process at a write

void InstallFatalFaultReport(FatalFaultReport report) {
  g_report = report;
  SetUnhandledExceptionFilter(HandleUnhandledException);
  std::signal(SIGABRT, HandleAbort);
}

bool WriteAllRaw(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count: at most 1 GiB at a time.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data(), chunk, &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

void WriteStandardOutputRaw(std::string_view text) {
  (void)WriteAllRaw(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)), text);
}

#else

namespace {

const char* SignalName(int signal_number) {
  switch (signal_number) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    default:
      return "SIGABRT";
  }
}

void HandleFatalSignal(int signal_number) {
  ReportOnce(SignalName(signal_number));
  _exit(2);
}

// A stack of its own for the handler, so that a crash from a stack overflow
// can still be reported.
alignas(16) char g_handler_stack[64 * 1024];

}  // namespace

void OpenClosedStandardStreams() {
  for (int number = 0; number <= 2; ++number) {
    if (fcntl(number, F_GETFD) != -1) continue;
    // The lowest free number: this one, since the ones below are open.
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != number) close(opened);
  }
}

void IgnoreSignalsOfFailedWrites() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

void InstallFatalFaultReport(FatalFaultReport report) {
  g_report = report;
  stack_t handler_stack{};
  handler_stack.ss_sp = g_handler_stack;
  handler_stack.ss_size = sizeof g_handler_stack;
  sigaltstack(&handler_stack, nullptr);
  struct sigaction action {};
  action.sa_handler = HandleFatalSignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    sigaddset(&action.sa_mask, signal_number);
  }
  for (int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    sigaction(signal_number, &action, nullptr);
  }
}

bool WriteAllRaw(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(static_cast<int>(handle), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void WriteStandardOutputRaw(std::string_view text) { (void)WriteAllRaw(STDOUT_FILENO, text); }

#endif
