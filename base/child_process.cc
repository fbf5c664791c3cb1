#include "base/child_process.h"

#include <algorithm>

void ChildProcesses::Add(ChildProcess* child) {
  std::lock_guard<std::mutex> lock(mutex_);
  children_.push_back(child);
}

void ChildProcesses::Remove(ChildProcess* child) {
  std::lock_guard<std::mutex> lock(mutex_);
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void ChildProcesses::EndAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (ChildProcess* child : children_) child->End();
}
