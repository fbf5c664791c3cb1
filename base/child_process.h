// Child processes of the program: the same executable started again by the
// run itself, to do pieces of work beside others and report on them.
//
// The parent hands the child its requests through the child's standard input,
// which stays open until the parent closes it, and reads what the child
// reports through a pipe of its own; the child finds the write end of that
// pipe by the number that the parent appends to the child's one argument.
// Nothing that matters ever goes on the command line or into the
// environment, which every local user may read: the environment carries only
// the parent's process id, the marker by which a child knows that its parent
// started it (see ReportPipe::Open). The child's standard output is the null
// device, so nothing it or a library in it prints can reach the parent's
// document. On POSIX hosts its standard error is the parent's (diagnostics,
// sanitizer reports); on Windows it is the null device too, so that a child
// that lingers holds none of the run's own streams.
//
// Only the pipe ends meant for a child are inherited by it (on Windows by an
// explicit list, on POSIX hosts by closing every other descriptor before the
// program starts again), so a child never holds another child's pipe open.
// A child ends with its parent: on Linux by the parent-death signal, on
// Windows through a job object that kills its processes when the parent's
// handle to it closes. On Windows a child that cannot be started, or does not
// come up within a few seconds (under Wine one now and then never runs), is
// started again, up to three times in all: a child comes up by reporting
// once at its start.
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
  /// followed by the number of the child's report pipe, and the marker of
  /// its parent in its environment. Its standard input stays open for Send
  /// until CloseInput. Null when the child cannot be started.
  static std::unique_ptr<ChildProcess> Start(std::string_view option);

  /// Ends the child if it still runs, waits for it and closes the pipes.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  /// Writes `bytes` to the child's standard input; false when the child
  /// takes them no more (it has ended, or its input was closed). Writing
  /// waits while the pipe is full: a request must fit the pipe's buffer
  /// (kChildInputBuffer) for a child that is busy not to hold it up.
  bool Send(std::string_view bytes);

  /// Closes the child's standard input: the child reads its end.
  void CloseInput();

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
  static std::unique_ptr<ChildProcess> StartOnce(std::string_view option);
#endif
  std::unique_ptr<Handles> handles_;
  std::mutex mutex_;  // guards the process's state between Wait and End
};

/// The environment variable that names the parent of a child: its process
/// id in decimal digits.
inline constexpr char kChildParentVariable[] = "KESTRELON_MEASURING_PARENT";

/// The bytes a child's input pipe is asked to hold: more than any request.
inline constexpr std::size_t kChildInputBuffer = std::size_t{64} * 1024;

/// The children running at the moment, so that another thread (a
/// watchdog ending the run) can end them all at once.
class ChildProcesses {
 public:
  /// A child's place in the list for as long as the object lives: made
  /// after the child and gone before it, so that the list never holds a
  /// child that is gone, whatever is thrown on the way.
  class Entry {
   public:
    Entry(ChildProcesses& list, ChildProcess& child);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    ChildProcesses& list_;
    ChildProcess& child_;
  };

  void EndAll();

 private:
  std::mutex mutex_;
  std::vector<ChildProcess*> children_;
};

/// The child's end of its report pipe, found by the number its parent gave.
class ReportPipe {
 public:
  /// The pipe named by the decimal number `value`, when this process was
  /// started by its parent as a child: the environment's marker names the
  /// parent's process id (on POSIX hosts, the id of the process that is
  /// this one's parent; on Windows, that of the process that created it),
  /// and both the report pipe and standard input are pipes. nullopt
  /// otherwise, as for a person who typed the child's argument: then nothing
  /// has been read or written.
  static std::optional<ReportPipe> Open(std::string_view value);

  /// Writes all of `bytes`; false when the parent is gone.
  bool Write(std::string_view bytes) const;

 private:
  explicit ReportPipe(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;
};

/// Waits for what the parent writes to the child's standard input: up to
/// `capacity` bytes into `buffer`. 0 once the parent has closed it, or it
/// failed.
std::size_t ReadInput(char* buffer, std::size_t capacity);

#endif  // KESTRELON_BASE_CHILD_PROCESS_H_
