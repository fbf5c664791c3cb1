#include "driver/watchdog.h"

#include <cstdlib>

#include "base/parameter_keywords.h"
#include "base/stream_lock.h"
#include "output/messages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Ends the process with `code` without exit handlers, static destructors or
// the libraries' clean-up; output already written to a stream is flushed by
// the caller.
[[noreturn]] void EndProcessAtOnce(int code) {
#ifdef _WIN32
  // ExitProcess would run every DLL's detach routine, the RFC library's too.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
#endif
  _exit(code);
}

}  // namespace

int TimeoutSeconds(std::string_view value) {
  return BoundedWholeNumber(value, 1, kMaxTimeoutSeconds).value_or(0);
}

std::string TimeoutMessage(const Progress::Snapshot& now, int seconds) {
  return MessageText(Message::kNoAnswer, {now.subject, std::to_string(seconds), now.step});
}

Watchdog::Watchdog(std::chrono::steady_clock::time_point deadline, int seconds,
                   const Output& output, const Progress& progress, FinalWords& final_words,
                   ChildProcesses& children, std::FILE* out)
    : seconds_(seconds),
      output_(output),
      progress_(progress),
      final_words_(final_words),
      children_(children),
      out_(out),
      thread_(&Watchdog::Watch, this, deadline) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_one();
  thread_.join();
}

void Watchdog::Watch(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stop_.wait_until(lock, deadline, [this] { return stopping_; })) return;
  lock.unlock();
  if (!final_words_.Claim(FinalWords::Speaker::kWatchdog)) return;
  EndRun();
}

void Watchdog::EndRun() {
  // Not cut to the message area: with several systems measured at once the
  // message names every one of them (the document cuts it to PRTG's limit).
  std::string message = TimeoutMessage(progress_.Now(), seconds_);
  // Systems still being measured in child processes are not contacted
  // further; the message names them.
  children_.EndAll();
  // Held to the end: whatever the run's thread writes to the stream from now
  // on waits until the process is gone.
  StreamLock lock(out_);
  // A document of its own, shaped as the run's would be; it has no last
  // words to claim, the watchdog holds them.
  Output document;
  document.mode = output_.mode;
  document.printed = output_.printed;
  WriteErrorDocument(document, message);
  PrintOutputBuffer(document, out_);
  std::fflush(out_);
  EndProcessAtOnce(2);
}
