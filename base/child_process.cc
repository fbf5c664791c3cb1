/*
 * Tracks running children in one mutex-guarded list: each Entry adds its child when made and
 * removes it when destroyed, and EndAll ends every listed child.
 */
#include "base/child_process.h"

#include <algorithm>

ChildProcesses::Entry::Entry(ChildProcesses& list, ChildProcess& child)
    : list_(list), child_(child) {
  std::lock_guard<std::mutex> lock(list_.mutex_);
  list_.children_.push_back(&child_);
}

ChildProcesses::Entry::~Entry() {
  std::lock_guard<std::mutex> lock(list_.mutex_);
  std::vector<ChildProcess*>& children = list_.children_;
  children.erase(std::remove(children.begin(), children.end(), &child_), children.end());
}

void ChildProcesses::EndAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is held while ending, so no Entry destructor can remove a child, and its object go
  // away, during the loop.
  for (ChildProcess* child : children_) child->End();
}
