// Multi-system runs side by side (--parallel=N), beyond the tables the
// multi-system and fault-injection suites run both ways: a single-system run
// is not changed; the systems really are measured at once; no password
// reaches a child's command line or environment; no system starts after one
// whose outcome ends the run; the watchdog names every system still being
// measured and ends the children; what the run holds is bounded by N, not by
// the listing; a child that ends is replaced, or its system counts as lost;
// without children the run measures one after another; and the child's
// argument typed by hand is an unknown option.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kItemFile = std::string(kProgramFilesDir) + "Quadrant.Prf";
const std::string kGlobalFile = std::string(kProgramFilesDir) + "SAP Quadrant.Gbl";

/// The password of every system here: a text that appears nowhere else.
constexpr std::string_view kClearPassword = "Qz4+Wp9";

/// Listed profile `name` of a system on `host` / `sysnr`, logging on with
/// kClearPassword.
HostFile Listed(std::string_view name, std::string_view host, std::string_view sysnr) {
  HostFile profile =
      ListedProfile(kProgramFilesDir, name, "DS" + std::string(name.substr(0, 1)), host, sysnr);
  profile.bytes = LinesByPrefix(profile.bytes, {kPassword}, false) + std::string(kPassword) + " " +
                  StoredPassword(kClearPassword) + "\n";
  return profile;
}

SimSystem At(std::string_view sid, std::string_view host, std::string_view sysnr) {
  return SystemAt(std::string(sid), host, sysnr).Set("password", kClearPassword);
}

/// The item file listing `names` and the profiles of systems A to D on
/// hosta to hostd, system numbers 01 to 04.
std::vector<HostFile> FourSystems(std::string_view names) {
  return {{kItemFile, ItemLine(names) + "\n"},
          Listed("A.P00", "hosta", "01"),
          Listed("B.P00", "hostb", "02"),
          Listed("C.P00", "hostc", "03"),
          Listed("D.P00", "hostd", "04")};
}

/// The landscape of four healthy systems A to D whose opens, calls,
/// receives and closes (eight in a measurement) take `delay_ms` each.
HostFile FourSystemsLandscape(std::string_view delay_ms) {
  return LandscapeOf({At("SA", "hosta", "01").Set("delay_ms", delay_ms),
                      At("SB", "hostb", "02").Set("delay_ms", delay_ms),
                      At("SC", "hostc", "03").Set("delay_ms", delay_ms),
                      At("SD", "hostd", "04").Set("delay_ms", delay_ms)});
}

/// A process's file under /proc with its NULs turned into blanks; what
/// could be read of it (the process may end while it is read, or not be
/// ours).
std::string ProcText(const std::filesystem::path& process, const char* file) {
  std::string text;
  int descriptor = open((process / file).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return text;
  char chunk[4096];
  ssize_t got;
  while ((got = read(descriptor, chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<std::size_t>(got));
  }
  close(descriptor);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

/// The directories under /proc of the processes whose directory and command
/// line `wanted` accepts, by process id.
template <typename Wanted>
std::map<int, std::filesystem::path> ProcessesWhere(Wanted wanted) {
  std::map<int, std::filesystem::path> found;
  // Processes come and go while the directory is read: no step may throw.
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path process = entry->path();
    const std::string name = process.filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (wanted(process, ProcText(process, "cmdline"))) found[std::stoi(name)] = process;
  }
  return found;
}

bool NamesMeasuringChild(const std::string& command_line) {
  return command_line.find("--measuring-child=") != std::string::npos;
}

/// The processes whose command line names a measuring child of the program.
std::map<int, std::filesystem::path> MeasuringChildren() {
  return ProcessesWhere([](const std::filesystem::path&, const std::string& command_line) {
    return NamesMeasuringChild(command_line);
  });
}

/// What a child process of the program showed while it ran.
struct SeenChild {
  std::string command_line;
  std::string environment;
};

/// Watches the processes of the machine while a run goes on and keeps the
/// command line and environment of each measuring child it sees.
class ChildWatcher {
 public:
  ChildWatcher() : thread_([this] { Watch(); }) {}
  ~ChildWatcher() { Stop(); }

  std::map<int, SeenChild> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return seen_;
  }

 private:
  void Watch() {
    while (!stop_) {
      for (const auto& [pid, process] : MeasuringChildren()) {
        SeenChild& child = seen_[pid];
        std::string command_line = ProcText(process, "cmdline");
        if (!command_line.empty()) child.command_line = command_line;
        std::string environment = ProcText(process, "environ");
        if (!environment.empty()) child.environment = environment;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::atomic<bool> stop_ = false;
  std::map<int, SeenChild> seen_;
  std::thread thread_;
};

TEST(ParallelRun, SingleSystemRunIsUnchanged) {
  ExpectOutput(RunProgram({PrtgProfile(UsableProfile()), LandscapeWith(ReachableSystem())},
                          {"--parallel=4", "PRD"}),
               DefaultDocument(), 0);
}

TEST(ParallelRun, NoPasswordOnAChildsCommandLineOrInItsEnvironment) {
  // Four systems whose calls take 150 ms each: the children live long
  // enough to be seen.
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#");
  files.push_back(FourSystemsLandscape("150"));
  ChildWatcher watcher;
  ProgramResult result = RunProgram(files, {"--parallel=4", "x", "ITEM=N"});
  std::map<int, SeenChild> seen = watcher.Stop();
  ExpectOutput(result, std::string(kXmlOpening) + XmlSummary(SummaryCounts("N", 4, 4, 0)), 0);
  // The check means something only if it saw the children.
  EXPECT_GE(seen.size(), 1u);
  for (const auto& [pid, child] : seen) {
    SCOPED_TRACE("process " + std::to_string(pid) + ": " + child.command_line);
    EXPECT_EQ(child.command_line.find(kClearPassword), std::string::npos);
    EXPECT_EQ(child.environment.find(kClearPassword), std::string::npos);
  }
}

TEST(ParallelRun, SystemsAreMeasuredAtTheSameTime) {
  // Six systems of eight calls at 200 ms: one after another at least 9.6 s;
  // side by side about 1.6 s and the starts of six processes.
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#A.P00#B.P00#");
  files.push_back(FourSystemsLandscape("200"));
  Clock::time_point start = Clock::now();
  ProgramResult result = RunProgram(files, {"--parallel=6", "x", "ITEM=N"});
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
  ExpectOutput(result, std::string(kXmlOpening) + XmlSummary(SummaryCounts("N", 6, 6, 0)), 0);
}

TEST(ParallelRun, NoSystemStartsAfterAnOutcomeThatEndsTheRun) {
  // Two at a time: A takes its time, B's database is not DB4. B's outcome
  // ends the run once A is counted; C and D, whose turn came while A was
  // still measured, are never started. The output is the same as one after
  // another.
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#");
  files.push_back(LandscapeText()
                      .Add(At("SA", "hosta", "01").Set("delay_ms", "100"))
                      .Add(At("SB", "hostb", "02").Set("RFCDBSYS", "ORACLE"))
                      .Add(At("SC", "hostc", "03"))
                      .Add(At("SD", "hostd", "04"))
                      .File());
  const std::string before = std::string(kHeaderLine) + "* HH:MM:SS ITEM=N # State=Executing\n" +
                             std::string(kXmlOpening) +
                             "\n* HH:MM:SS A.P00, hosta, DSA, 01, 100 State=Processed\n";
  for (const char* parallel : {"--parallel=1", "--parallel=2"}) {
    SCOPED_TRACE(parallel);
    std::map<std::string, std::string> left;
    ProgramResult result = RunProgramKeepingFiles(files, {parallel, "x", "ITEM=N #"},
                                                  {std::string(kJournalFile)}, &left);
    ExpectErrorInsideDocument(result, "Error 1018: DataBase mismatch !", before);
    const std::string& journal = left[std::string(kJournalFile)];
    EXPECT_NE(journal.find(OpenOf("DSB", "hostb")), std::string::npos);
    EXPECT_EQ(journal.find(OpenOf("DSC", "hostc")), std::string::npos);
    EXPECT_EQ(journal.find(OpenOf("DSD", "hostd")), std::string::npos);
    // One environment installed for A and one for B, in the run or in their
    // children: none for a C started and ended before its open. (The
    // NetWeaver library has no environment to install.)
    EXPECT_EQ(SortedLines(JournalLines(journal, {"RfcEnvironment "})),
              ByLibrary("RfcEnvironment handler=set allocator=null\n"
                        "RfcEnvironment handler=set allocator=null\n",
                        ""));
  }
}

/// Whether the process's working directory lies in `root` (also once it is
/// removed).
bool WorksIn(const std::filesystem::path& process, const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::read_symlink(process / "cwd", error);
  return !error && cwd.string().starts_with(root.string());
}

/// The processes whose working directory lies in `root` and whose command
/// line names a measuring child.
std::set<int> ChildrenIn(const std::filesystem::path& root) {
  std::set<int> found;
  for (const auto& [pid, process] : MeasuringChildren()) {
    if (WorksIn(process, root)) found.insert(pid);
  }
  return found;
}

TEST(ParallelRun, WatchdogNamesTheSystemsStillMeasuredAndEndsTheirChildren) {
  // A hangs in GET_CPU_ALL, B in its open; C and D are measured. At the
  // deadline the document names A and B with their steps, in listing order.
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#");
  files.push_back(LandscapeText()
                      .Add(At("SA", "hosta", "01").Set("hang", "GET_CPU_ALL"))
                      .Add(At("SB", "hostb", "02").Set("hang", "open"))
                      .Add(At("SC", "hostc", "03"))
                      .Add(At("SD", "hostd", "04"))
                      .File());
  std::filesystem::path root;
  Clock::time_point start = Clock::now();
  std::map<std::string, std::string> left;
  ProgramResult result = RunProgramInPreparedTree(
      files,
      [&root](const std::filesystem::path& tree_root) {
        root = tree_root;
        return true;
      },
      {"--timeout=2", "--parallel=4", "x", "ITEM=N"}, {}, &left);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  ExpectErrorInsideDocument(result,
                            "Error 1140: No answer from A.P00, B.P00 within 2 s (GET_CPU_ALL, " +
                                ByLibrary("RfcOpen", "RfcOpenConnection") + ")...",
                            kXmlOpening);
  // The children were ended with the run (give the system a moment to
  // finish them off).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(ChildrenIn(root).empty());
}

/// The number of entries of a directory under /proc (a process's open
/// descriptors, its threads); 0 once the process is gone.
int EntriesOf(const std::filesystem::path& directory) {
  int count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    ++count;
  }
  return count;
}

/// The processes whose parent is `run`: not the helpers that a child may
/// start of its own (a sanitizer's leak check at its end).
int ChildrenOf(const std::filesystem::path& run) {
  const std::string parent = run.filename().string();
  return static_cast<int>(
      ProcessesWhere([&parent](const std::filesystem::path& process, const std::string&) {
        // "PID (NAME) STATE PPID ...": the name may hold blanks and brackets.
        const std::string stat = ProcText(process, "stat");
        const std::size_t name_end = stat.rfind(')');
        return name_end != std::string::npos && stat.size() > name_end + 4 &&
               stat.substr(name_end + 4).starts_with(parent + " ");
      }).size());
}

/// The run's own process among those working in `root`: the program's, not
/// a child's; empty while none is seen.
std::filesystem::path RunIn(const std::filesystem::path& root) {
  std::map<int, std::filesystem::path> runs = ProcessesWhere(
      [&root](const std::filesystem::path& process, const std::string& command_line) {
        return command_line.starts_with(KESTRELON_BINARY) && !NamesMeasuringChild(command_line) &&
               WorksIn(process, root);
      });
  return runs.empty() ? std::filesystem::path() : runs.begin()->second;
}

/// The most the run's process held at once while it was watched.
struct Held {
  int samples = 0;
  int descriptors = 0;
  int threads = 0;
  int children = 0;
};

/// Watches the run working in a drive tree from the moment the tree is
/// known until Stop: how many descriptors and threads its process holds and
/// how many children it has.
class RunWatcher {
 public:
  ~RunWatcher() { (void)Stop(); }

  void Start(const std::filesystem::path& root) {
    thread_ = std::thread([this, root] { Watch(root); });
  }
  Held Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return held_;
  }

 private:
  void Watch(const std::filesystem::path& root) {
    std::filesystem::path run;
    while (!stop_) {
      if (run.empty()) run = RunIn(root);
      if (!run.empty()) {
        // Read before the children, whose count needs a scan of /proc.
        const int descriptors = EntriesOf(run / "fd");
        const int threads = EntriesOf(run / "task");
        const int children = ChildrenOf(run);
        if (descriptors > 0) {
          ++held_.samples;
          held_.descriptors = std::max(held_.descriptors, descriptors);
          held_.threads = std::max(held_.threads, threads);
          held_.children = std::max(held_.children, children);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::atomic<bool> stop_ = false;
  Held held_;
  std::thread thread_;
};

/// The global server listing of sensor PRD, item N, listing `names`.
HostFile GlobalListing(const std::string& names) {
  return {
      kGlobalFile,
      SpreadOverLines(names, 170, [](std::string_view text) { return ListingLine("PRD", text); }) +
          AllocationLine("PRD", "Item=N," + std::string(kSensorItem)) + "\n"};
}

/// The end of a run of item N with every system processed.
std::string AllProcessed(int systems) {
  return std::string(kXmlOpening) + XmlSummary(SummaryCounts("N", systems, systems, 0));
}

TEST(ParallelRun, WhatTheRunHoldsIsBoundedByNNotByTheListing) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "reads the run's process under /proc";
  // 227 systems (the most a listing holds), all on the one system SA, whose
  // calls take 3 ms each: the run lasts long enough to be watched.
  constexpr int kParallel = 8;
  constexpr int kSystems = 227;
  std::vector<HostFile> files;
  std::string names;
  for (int i = 1; i <= kSystems; ++i) {
    const std::string name = "S" + std::to_string(1000 + i).substr(1) + ".P00";
    names += name + "#";
    files.push_back(Listed(name, "hosta", "01"));
  }
  files.push_back(GlobalListing(names));
  files.push_back(LandscapeOf({At("SA", "hosta", "01").Set("delay_ms", "3")}));
  RunWatcher watcher;
  ProgramResult result = RunProgramInPreparedTree(
      files,
      [&watcher](const std::filesystem::path& root) {
        watcher.Start(root);
        return true;
      },
      {"--parallel=" + std::to_string(kParallel), "global", "PRD"}, {}, nullptr);
  const Held held = watcher.Stop();
  ExpectOutput(result, AllProcessed(kSystems), 0);
  ASSERT_GE(held.samples, 20) << "the run was hardly seen";
  // Its standard streams, per child the two pipe ends, and while a child
  // starts the two ends that become the child's; its own thread and one
  // reader a child. A run that kept what finished children held grew to
  // about one descriptor a system.
  EXPECT_LE(held.children, kParallel);
  EXPECT_LE(held.descriptors, 3 + 2 * kParallel + 2);
  EXPECT_LE(held.threads, 1 + kParallel);
}

/// Whether the process waits to read its standard input (its request), as
/// a child that waits for a system does.
bool WaitsForInput(int pid) {
  const std::string call = ProcText("/proc/" + std::to_string(pid), "syscall");
  return call.starts_with(std::to_string(SYS_read) + " 0x0 ");
}

TEST(ParallelRun, AChildThatEndsIsReplacedOrItsSystemIsLost) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "finds the children under /proc";
  // Two at a time: A's eight calls take 400 ms each, those of B, C and D
  // 15 ms (not so quick that a child takes the next system while it
  // measures one). B's result waits to be counted after A's, and the run
  // holds no more than two systems: for seconds one child measures A while
  // the other waits for a system. The case ends one of them.
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#B.P00#C.P00#");
  files.push_back(LandscapeText()
                      .Add(At("SA", "hosta", "01").Set("delay_ms", "400"))
                      .Add(At("SB", "hostb", "02").Set("delay_ms", "15"))
                      .Add(At("SC", "hostc", "03").Set("delay_ms", "15"))
                      .Add(At("SD", "hostd", "04").Set("delay_ms", "15"))
                      .File());
  const std::vector<std::string> args = {"x", "ITEM=N"};
  const ProgramResult one_after_another = RunProgram(files, args);
  ASSERT_EQ(one_after_another.exit_code, 0);
  const struct {
    const char* what;
    bool waiting;  // the child that waits for a system, else the one measuring A
  } kCases[] = {{"the waiting child", true}, {"the measuring child", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::promise<std::filesystem::path> tree;
    std::future<ProgramResult> run = std::async(std::launch::async, [&] {
      return RunProgramInPreparedTree(
          files,
          [&tree](const std::filesystem::path& root) {
            tree.set_value(root);
            return true;
          },
          {"--parallel=2", "x", "ITEM=N"}, {}, nullptr);
    });
    const std::filesystem::path root = tree.get_future().get();
    std::set<int> seen;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
    while (ChildrenIn(root).size() < 2 && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // B is measured within 0.2 s; A takes 3.2 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    int ended = 0;
    for (int pid : ChildrenIn(root)) {
      seen.insert(pid);
      if (WaitsForInput(pid) == c.waiting) ended = pid;
    }
    ASSERT_NE(ended, 0) << "no such child among " << seen.size();
    kill(ended, SIGKILL);
    while (run.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
      for (int pid : ChildrenIn(root)) seen.insert(pid);
    }
    ProgramResult result = run.get();
    if (c.waiting) {
      // Nothing was lost: a new child measures the systems after A.
      ExpectOutput(result, one_after_another.out, 0);
      EXPECT_GE(seen.size(), 3u);
    } else {
      ExpectErrorInsideDocument(
          result,
          "Error 1130: Internal failure: the measurement of A.P00 ended without a result...",
          kXmlOpening);
    }
  }
}

TEST(ParallelRun, WithoutChildrenTheRunMeasuresOneAfterAnotherAndLogsIt) {
  if (RunsWindowsProgram()) GTEST_SKIP() << "limits the descriptors of a POSIX process";
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime opens descriptors of its own while it checks
  // (a pipe for each look at memory): under so tight a limit it fails.
  GTEST_SKIP() << "the sanitizers need descriptors beyond the limit";
#endif
  // With six descriptors the run has three beyond its standard streams: not
  // the four that the pipes of a child take, but enough for the run log, the
  // files the stand-in reads one at a time, and a sanitizer's own.
  constexpr int kOpenFiles = 6;
  std::vector<HostFile> files = FourSystems("A.P00#B.P00#C.P00#D.P00#");
  files.push_back(FourSystemsLandscape("0"));
  const std::vector<std::string> kept = {std::string(kRunLogFile)};
  std::map<std::string, std::string> left_one;
  const ProgramResult one = RunProgramKeepingFiles(files, {"x", "ITEM=N,SYSLOG"}, kept, &left_one);
  ASSERT_EQ(one.out, AllProcessed(4));
  std::map<std::string, std::string> left;
  ProcessSetup setup;
  setup.open_files = kOpenFiles;
  ProgramResult result =
      RunProgramWithSetup(files, {"--parallel=4", "x", "ITEM=N,SYSLOG"}, setup, kept, &left);
  ExpectOutput(result, one.out, 0);
  EXPECT_EQ(left[std::string(kRunLogFile)],
            "0 measuring child not started \n"
            "0 measuring one after another no measuring child runs\n" +
                left_one[std::string(kRunLogFile)]);
}

/// How a person might start the program with the child's argument alone.
struct ByHand {
  const char* what;
  bool report_pipe;    // descriptor 3 a pipe, else a file
  bool input_pipe;     // standard input a pipe that stays open, else the null device
  const char* marker;  // the parent marker's value, "parent" for the test's own id; none if null
};

/// Runs the program with "--measuring-child=3" alone, as `how` says; gives
/// it 10 seconds.
ProgramResult RunByHand(const ByHand& how) {
  ProgramResult result;
  int out[2];
  int input[2];
  int report[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(input, O_CLOEXEC) != 0 || pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "cannot create pipes";
    return result;
  }
  std::FILE* file = std::tmpfile();
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  if (how.marker != nullptr) {
    environment.push_back("KESTRELON_MEASURING_PARENT=" + (std::strcmp(how.marker, "parent") == 0
                                                               ? std::to_string(getpid())
                                                               : std::string(how.marker)));
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = KESTRELON_BINARY;
  std::string argument = "--measuring-child=3";
  char* argv[] = {program.data(), argument.data(), nullptr};
  const int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(how.input_pipe ? input[0] : null_in, 0) < 0 || dup2(out[1], 1) < 0 ||
        dup2(how.report_pipe ? report[1] : fileno(file), 3) < 0) {
      _exit(126);
    }
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(out[1]);
  pollfd wait_for_out = {out[0], POLLIN, 0};
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || poll(&wait_for_out, 1, static_cast<int>(left)) <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    char chunk[4096];
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    result.out.append(chunk, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  for (int descriptor : {out[0], input[0], input[1], report[0], report[1], null_in}) {
    close(descriptor);
  }
  std::fclose(file);
  return result;
}

TEST(ParallelRun, TheChildsArgumentTypedByHandIsAnUnknownOption) {
  const std::string kUnknown = "Error 1101: Option --measuring-child=3 is unknown...";
  // Typed alone at a prompt whose input ends at once.
  ExpectErrorDocument(RunProgram({}, {"--measuring-child=3"}, DriveRootOption::kOmitted), kUnknown);
  if (RunsWindowsProgram()) return;
  // With standard input that never ends, and all but one sign of a parent.
  const ByHand kCases[] = {
      {"descriptor 3 a file", false, true, "parent"},
      {"standard input no pipe", true, false, "parent"},
      {"no marker", true, true, nullptr},
      {"the marker of another process", true, true, "1"},
  };
  for (const ByHand& c : kCases) {
    SCOPED_TRACE(c.what);
    ProgramResult result = RunByHand(c);
    EXPECT_FALSE(result.timed_out);
    ExpectErrorDocument(result, kUnknown);
  }
}

}  // namespace
