/*
 * Keeps subject and step under one mutex, so a watcher's Now always sees a consistent pair.
 */
#include "base/progress.h"

void Progress::Set(std::string_view subject, std::string_view step) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_.subject = subject;
    now_.step = step;
  }
  // The listener runs after the lock is released, so it never blocks Now.
  Tell(step);
}

void Progress::SetSubject(std::string_view subject) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_.subject = subject;
}

void Progress::SetStep(std::string_view step) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    now_.step = step;
  }
  Tell(step);
}

Progress::Snapshot Progress::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}
