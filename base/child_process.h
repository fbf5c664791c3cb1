// Child processes of the program: the same executable started again by the
// run itself, to do one piece of work beside others and report on it.
//
// The parent hands the child its request through the child's standard input
// (written whole, then closed) and reads what the child reports through a
// pipe of its own; the child finds the write end of that pipe by the number
// that the parent appends to the child's one argument. Nothing that matters
// ever goes on the command line or into the environment, which every local
// user may read. The child's standard output is the null device, so nothing
// it or a library in it prints can reach the parent's document. On POSIX
// hosts its standard error is the parent's (diagnostics, sanitizer reports);
// on Windows it is the null device too, so that a child that lingers holds
// none of the run's own streams.
//
// Only the pipe ends meant for a child are inherited by it (on Windows by an
// explicit list, on POSIX hosts by closing every other descriptor before the
// program starts again), so a child never holds another child's pipe open.
// A child ends with its parent: on Linux by the parent-death signal, on
// Windows through a job object that kills its processes when the parent's
// handle to it closes. On Windows a child that cannot be started, or does not
// come up within a few seconds (under Wine one now and then never runs), is
// started again, up to three times in all.
#ifndef KESTRELON_BASE_CHILD_PROCESS_H_
#define KESTRELON_BASE_CHILD_PROCESS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ChildProcess {
 public:
  /// Starts the program's own executable with one argument, `option`
  /// followed by the number of the child's report pipe, and writes `request`
  /// to its standard input, which is then closed. Null when the child cannot
  /// be started.
  static std::unique_ptr<ChildProcess> Start(std::string_view option, std::string_view request);

  /// Ends the child if it still runs, waits for it and closes the pipe.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Waits for what the child reports: up to `capacity` bytes into
  /// `buffer`. 0 once the child has closed its end (it ended) or the pipe
  /// failed.
  std::size_t Read(char* buffer, std::size_t capacity);

  /// Waits until the child has ended and answers its exit code.
  int Wait();

  /// Ends the child at once unless it has ended already. Any thread may call
  /// it, also while another waits in Read or Wait.
  void End();

  struct Handles;

 private:
  explicit ChildProcess(std::unique_ptr<Handles> handles);
#ifdef _WIN32
  static std::unique_ptr<ChildProcess> StartOnce(std::string_view option, std::string_view request);
#endif
  std::unique_ptr<Handles> handles_;
  std::mutex mutex_;  // guards the process's state between Wait and End
};

/// The children running at the moment, so that another thread (a
/// watchdog ending the run) can end them all at once.
class ChildProcesses {
 public:
  void Add(ChildProcess* child);
  /// Before the child goes.
  void Remove(ChildProcess* child);
  void EndAll();

 private:
  std::mutex mutex_;
  std::vector<ChildProcess*> children_;
};

/// The child's end of its report pipe, found by the number its parent gave.
class ReportPipe {
 public:
  /// The pipe named by the decimal number `value`; nullopt when it names
  /// none.
  static std::optional<ReportPipe> Open(std::string_view value);

  /// Writes all of `bytes`; false when the parent is gone.
  bool Write(std::string_view bytes) const;

 private:
  explicit ReportPipe(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

/// Reads the child's standard input to its end: the request. nullopt when it
/// fails or holds more than `limit` bytes.
std::optional<std::string> ReadRequest(std::size_t limit);

#endif  // KESTRELON_BASE_CHILD_PROCESS_H_
