// Multi-system runs side by side (--parallel=N), beyond the tables the
// multi-system and fault-injection suites run both ways: a single-system run
// is not changed; the systems really are measured at once; no password
// reaches a child's command line or environment; no system starts after one
// whose outcome ends the run; and the watchdog names every system still being
// measured and ends the children.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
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

/// The directories under /proc of the processes whose command line names a
/// measuring child of the program, by process id.
std::map<int, std::filesystem::path> MeasuringChildren() {
  std::map<int, std::filesystem::path> children;
  // Processes come and go while the directory is read: no step may throw.
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::filesystem::path process = entry->path();
    const std::string name = process.filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ProcText(process, "cmdline").find("--measuring-child=") == std::string::npos) continue;
    children[std::stoi(name)] = process;
  }
  return children;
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
  ExpectOutput(result,
               std::string(kXmlOpening) +
                   "\n<Text>(***) N: NoSystems=4, Processed=4, Failed=0</Text>\n\n</Prtg>\n\n",
               0);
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
  ExpectOutput(result,
               std::string(kXmlOpening) +
                   "\n<Text>(***) N: NoSystems=6, Processed=6, Failed=0</Text>\n\n</Prtg>\n\n",
               0);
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
    EXPECT_NE(journal.find("RfcOpen dest=\"DSB\""), std::string::npos);
    EXPECT_EQ(journal.find("RfcOpen dest=\"DSC\""), std::string::npos);
    EXPECT_EQ(journal.find("RfcOpen dest=\"DSD\""), std::string::npos);
    // One environment installed for A and one for B, in the run or in their
    // children: none for a C started and ended before its open.
    EXPECT_EQ(SortedLines(JournalLines(journal, {"RfcEnvironment "})),
              "RfcEnvironment handler=set allocator=null\n"
              "RfcEnvironment handler=set allocator=null\n");
  }
}

/// The processes whose working directory lies in `root` (also once it is
/// removed) and whose command line names a measuring child.
std::set<int> ChildrenIn(const std::filesystem::path& root) {
  std::set<int> found;
  for (const auto& [pid, process] : MeasuringChildren()) {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::read_symlink(process / "cwd", error);
    if (!error && cwd.string().starts_with(root.string())) found.insert(pid);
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
  ExpectErrorInsideDocument(
      result, "Error 1140: No answer from A.P00, B.P00 within 2 s (GET_CPU_ALL, RfcOpen)...",
      kXmlOpening);
  // The children were ended with the run (give the system a moment to
  // finish them off).
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(ChildrenIn(root).empty());
}

}  // namespace
