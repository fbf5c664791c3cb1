#include "driver/parallel_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/child_process.h"
#include "base/parameter_keywords.h"
#include "driver/listed_system.h"
#include "driver/measurement.h"
#include "driver/measuring_child.h"
#include "driver/sequential_run.h"
#include "output/messages.h"
#include "rfc/run_log.h"

namespace {

struct Worker;

// One listed system whose profile was read, from its turn to its count.
struct Slot {
  ListedSystem system;
  /// The values it is measured with, carried ones included, as they stood
  /// once its profile was read.
  ConnectionParameters connection;
  // Set under ParallelListing::mutex_ from here on.
  /// The child it is handed to (measuring it, or holding it next): null
  /// before it is handed over, and once its outcome is known.
  Worker* worker = nullptr;
  std::string step;
  /// The outcome is known: a result came, or its child ended without one.
  bool done = false;
  std::optional<SystemMeasurement> measured;
  std::optional<ChildFailure> failure;

  bool EndsRun() const {
    return failure || (measured && measured->end == MeasurementEnd::kEndsRun);
  }
  /// Neither measured nor handed to a child: it waits for one.
  bool Waiting() const { return !done && worker == nullptr; }
  /// Its child measures it now: it is the first the child holds.
  bool Measuring() const;
};

// A measuring child and the thread that reads its reports, made whole or not
// at all: the child's entry in the run's children goes with it, and a reader
// that cannot be started takes the entry and the child back with it.
struct Worker {
  Worker(ChildProcesses& children, std::unique_ptr<ChildProcess> started,
         const std::function<void(Worker&)>& read)
      : child(std::move(started)), entry(children, *child), reader([this, read] { read(*this); }) {}
  /// Once the child has ended: waits for the reader.
  ~Worker() {
    if (reader.joinable()) reader.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  std::unique_ptr<ChildProcess> child;
  ChildProcesses::Entry entry;
  // Set under ParallelListing::mutex_.
  /// The systems handed to it, in the order it measures them: the first
  /// is being measured; empty while it waits for one.
  std::deque<Slot*> systems;
  /// When it began on the system it measures.
  std::chrono::steady_clock::time_point began;
  /// Its last system took less than kQuickSystem.
  bool quick = false;
  /// It has come up (reported that it is ready), so it reads its requests.
  bool ready = false;
  /// It has been handed a system: its library is loaded and installed.
  bool measured_before = false;
  /// It takes no further system: its reports ended or it is being ended.
  bool gone = false;
  /// Its reports have ended and its reader is done.
  bool exited = false;
  std::thread reader;  // last: starts once everything above is set
};

bool Slot::Measuring() const {
  return worker != nullptr && !worker->systems.empty() && worker->systems.front() == this;
}

// A child whose last system took less than this gets the next one while it
// measures the current one, so that it goes on at once without waiting for
// the run; slower systems are handed to a child only when it waits, and a
// landscape of them gets more children instead.
constexpr std::chrono::milliseconds kQuickSystem{10};

// Its last system took less than kQuickSystem, and so far the one it
// measures too: one more may wait behind it.
bool IsQuick(const Worker& worker, std::chrono::steady_clock::time_point now) {
  return !worker.gone && worker.quick &&
         (worker.systems.empty() || now - worker.began < kQuickSystem);
}

// How long children get to end by themselves when the run ends (an idle one
// once its input is closed), before they are ended.
constexpr std::chrono::seconds kEndingGrace{2};

SystemMeasurement RunEnding(std::string message) {
  SystemMeasurement measured;
  measured.end = MeasurementEnd::kEndsRun;
  measured.message = std::move(message);
  return measured;
}

class ParallelListing {
 public:
  ParallelListing(const RunTexts& run, RunState& state, std::FILE* out)
      : run_(run), state_(state), out_(out) {}
  ~ParallelListing();
  ParallelListing(const ParallelListing&) = delete;
  ParallelListing& operator=(const ParallelListing&) = delete;

  Outcome Run();

 private:
  Outcome TakeSystems();
  void HandOverWaiting();
  bool HandOver(Slot& slot);
  bool Send(Worker& worker, Slot& slot);
  bool SendLocked(Worker& worker, Slot& slot);
  void HandNextTo(Worker& worker);
  Worker* IdleWorker();
  Worker* QuickWorker();
  void Begin(Worker& worker);
  bool MayStartChild() const;
  Worker* StartWorker();
  void NoMoreChildren();
  int LiveWorkers() const;
  void MeasureHereWhenNoChildRuns();
  void MeasureHere(Slot& slot);
  void ReadReports(Worker& worker);
  void TakeReport(Worker& worker, ChildReport& report);
  void Finish(Slot& slot);
  Outcome CountFinished();
  void ReleaseExitedWorkers();
  void StopAfter(const Slot& ending);
  bool Before(const Slot& a, const Slot& b) const;
  void ShowRunningSystems();
  bool MayGoOn() const;
  bool MayHandOver(const Slot& slot) const;
  void WriteLog(int code, std::string_view event, std::string_view detail);

  const RunTexts& run_;
  RunState& state_;
  std::FILE* const out_;
  // The systems taken off the listing and not yet counted, in listing
  // order: at most N. Only this thread adds and takes.
  std::deque<std::unique_ptr<Slot>> slots_;
  // The children: at most N. Only this thread adds and takes.
  std::vector<std::unique_ptr<Worker>> workers_;
  bool stopping_ = false;          // an outcome ends the run: nothing more starts
  const Slot* ending_ = nullptr;   // the first in listing order whose outcome ends the run
  bool closing_ = false;           // the run is over: no child is handed another system
  bool no_more_children_ = false;  // a child could not be started
  bool measure_here_ = false;      // no child runs: the rest is measured in this process
  mutable std::mutex mutex_;
  std::condition_variable changed_;
};

ParallelListing::~ParallelListing() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    closing_ = true;  // no child is handed another system
    for (const std::unique_ptr<Worker>& worker : workers_) {
      // A child waiting for a system ends once its input ends; one still
      // measuring is ended, its result would be dropped.
      worker->child->CloseInput();
      if (!worker->systems.empty()) worker->child->End();
    }
    changed_.wait_for(lock, kEndingGrace, [this] {
      return std::all_of(workers_.begin(), workers_.end(),
                         [](const std::unique_ptr<Worker>& worker) { return worker->exited; });
    });
    for (const std::unique_ptr<Worker>& worker : workers_) {
      if (!worker->exited) worker->child->End();
    }
  }
  workers_.clear();
}

Outcome ParallelListing::Run() {
  for (;;) {
    ReleaseExitedWorkers();
    Outcome taken = TakeSystems();
    if (taken.ended()) return taken;
    Outcome counted = CountFinished();
    if (counted.ended()) return counted;
    if (measure_here_ && slots_.empty()) return MeasureListingOneAfterAnother(run_, state_, out_);
    std::unique_lock<std::mutex> lock(mutex_);
    if (slots_.empty() && (stopping_ || state_.allocation.ServerListing.empty())) {
      return Outcome::GoOn();
    }
    // Looked at again at least as often as a child stops being quick.
    changed_.wait_for(lock, kQuickSystem, [this] { return MayGoOn(); });
  }
}

// Whether the run has something to do: a system to count, a child to let
// go, a system to hand over or one to take. Called under the lock.
bool ParallelListing::MayGoOn() const {
  if (!slots_.empty() && slots_.front()->done) return true;
  if (std::any_of(workers_.begin(), workers_.end(),
                  [](const std::unique_ptr<Worker>& worker) { return worker->exited; })) {
    return true;
  }
  if (measure_here_) return false;
  bool waiting =
      std::any_of(slots_.begin(), slots_.end(),
                  [this](const std::unique_ptr<Slot>& slot) { return MayHandOver(*slot); });
  if (waiting) {
    bool idle = std::any_of(workers_.begin(), workers_.end(), [](const auto& worker) {
      return !worker->gone && worker->systems.empty();
    });
    return idle || MayStartChild() || LiveWorkers() == 0;
  }
  return !stopping_ && !state_.allocation.ServerListing.empty() &&
         slots_.size() < static_cast<std::size_t>(run_.parallel);
}

// Whether the system waits and may be handed to a child: once an outcome
// ends the run, only a system before it in listing order is (one whose
// child ended before it came up). Called under the lock.
bool ParallelListing::MayHandOver(const Slot& slot) const {
  return !closing_ && !measure_here_ && slot.Waiting() &&
         (ending_ == nullptr || Before(slot, *ending_));
}

// Reads the next profiles, in listing order, while fewer than N systems are
// on their way, and hands each usable one to a child.
Outcome ParallelListing::TakeSystems() {
  HandOverWaiting();
  ListingField& listing = state_.allocation.ServerListing;
  for (;;) {
    bool others_run = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || measure_here_ || listing.empty() ||
          slots_.size() >= static_cast<std::size_t>(run_.parallel)) {
        return Outcome::GoOn();
      }
      others_run = std::any_of(slots_.begin(), slots_.end(),
                               [](const std::unique_ptr<Slot>& slot) { return slot->worker; });
    }
    auto [name, profile] = TakeListedSystem(run_, state_);
    if (!profile) continue;
    // While children run, the watchdog names them rather than this moment's
    // reading.
    if (!others_run) state_.progress.Set(name, "profile");
    auto slot = std::make_unique<Slot>();
    slot->system = ReadListedProfile(state_, name, std::move(profile));
    slot->connection = state_.connection;
    // The library is loaded for the first profile that opens, as in a run
    // one after another: a missing library ends the run there.
    std::optional<std::string> missing = LoadLibraryOnce(run_, state_, out_);
    if (missing) return Outcome::Fail(*missing);
    // An unusable profile is not logged on to: nothing to measure.
    if (!slot->system.usable) {
      slot->done = true;
      slot->measured = SystemMeasurement{};
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slots_.push_back(std::move(slot));
    }
    HandOverWaiting();
  }
}

// Hands the systems that wait, in listing order, to children that wait for
// one, starting children up to N; stops at the first that finds none.
void ParallelListing::HandOverWaiting() {
  for (const std::unique_ptr<Slot>& slot : slots_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!MayHandOver(*slot)) continue;
    }
    if (!HandOver(*slot)) return;
  }
}

// To a child that waits, else to a quick child to take next, else to a new
// child. When no child can take it and none runs, the rest of the run is
// measured in this process.
bool ParallelListing::HandOver(Slot& slot) {
  for (;;) {
    Worker* worker = IdleWorker();
    if (worker == nullptr) worker = QuickWorker();
    if (worker == nullptr) worker = StartWorker();
    if (worker == nullptr) {
      MeasureHereWhenNoChildRuns();
      return false;
    }
    if (Send(*worker, slot)) return true;
  }
}

// Sends the system's request. A child that takes it no more is ended, and
// its reader sees its end.
bool ParallelListing::Send(Worker& worker, Slot& slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SendLocked(worker, slot);
}

// True once the system no longer waits: sent, or another thread has handed
// it over meanwhile. Called under the lock.
bool ParallelListing::SendLocked(Worker& worker, Slot& slot) {
  if (!slot.Waiting()) return true;
  // A child whose reports have ended would never report on the system.
  if (worker.gone) return false;
  MeasuringRequest request{
      run_.paths.drive_root, run_.rfc_library,   state_.output.mode, run_.keywords.console_report,
      run_.ParameterText,    run_.ParameterKeys, slot.system.name,   slot.connection};
  // Set before the request goes, so that the first report finds them. A
  // child holds at most two requests: they fit the pipe.
  worker.systems.push_back(&slot);
  slot.worker = &worker;
  if (worker.child->Send(EncodeRequest(request))) {
    if (worker.systems.size() == 1) Begin(worker);
    return true;
  }
  worker.systems.pop_back();
  slot.worker = nullptr;
  worker.gone = true;
  worker.child->End();
  return false;
}

// The child begins on the first system it holds: the step it waits for
// until it tells another. Called under the lock.
void ParallelListing::Begin(Worker& worker) {
  worker.began = std::chrono::steady_clock::now();
  worker.systems.front()->step = worker.measured_before ? "RfcOpen" : "RfcEnvironment";
  worker.measured_before = true;
  ShowRunningSystems();
}

// On the thread of a child that has just reported a result: hands it the
// first systems that wait (one, or two when it is quick), at once, so that
// it does not wait for this thread's turn. Called under the lock.
void ParallelListing::HandNextTo(Worker& worker) {
  const std::size_t most = worker.quick ? 2 : 1;
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (worker.gone || worker.systems.size() >= most) return;
    if (MayHandOver(*slot)) (void)SendLocked(worker, *slot);
  }
}

Worker* ParallelListing::IdleWorker() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::unique_ptr<Worker>& worker : workers_) {
    if (!worker->gone && worker->systems.empty()) return worker.get();
  }
  return nullptr;
}

// A quick child that measures one system and holds no other.
Worker* ParallelListing::QuickWorker() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  for (const std::unique_ptr<Worker>& worker : workers_) {
    if (IsQuick(*worker, now) && worker->systems.size() == 1) return worker.get();
  }
  return nullptr;
}

// Whether a new child may be started: fewer than N are there, none is
// still coming up, and none is quick. Children come up one at a time while
// the systems keep them busy; systems that answer at once are measured by
// the first child, which takes the next while it measures one, and the run
// does not pay for starting children it does not need. Called under the
// lock.
bool ParallelListing::MayStartChild() const {
  const auto now = std::chrono::steady_clock::now();
  return !no_more_children_ && workers_.size() < static_cast<std::size_t>(run_.parallel) &&
         std::none_of(workers_.begin(), workers_.end(),
                      [now](const std::unique_ptr<Worker>& worker) {
                        return (!worker->gone && !worker->ready) || IsQuick(*worker, now);
                      });
}

// A new child with its reader, when one may be started; null when not, or
// when it cannot be started, and then no further child is tried.
Worker* ParallelListing::StartWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!MayStartChild()) return nullptr;
  }
  std::unique_ptr<Worker> worker;
  if (std::unique_ptr<ChildProcess> child = ChildProcess::Start(kMeasuringChildOption)) {
    try {
      worker = std::make_unique<Worker>(state_.children, std::move(child),
                                        [this](Worker& started) { ReadReports(started); });
    } catch (const std::system_error&) {
      // No thread to read its reports: as good as no child.
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!worker) {
    NoMoreChildren();
    return nullptr;
  }
  workers_.push_back(std::move(worker));
  return workers_.back().get();
}

// A child could not be started, or ended before it came up: the run goes on
// with the children it has, and tries no further one. Called under the lock.
void ParallelListing::NoMoreChildren() {
  if (no_more_children_) return;
  no_more_children_ = true;
  WriteLog(LiveWorkers(), "measuring child not started", "");
}

// Called under the lock.
int ParallelListing::LiveWorkers() const {
  return static_cast<int>(
      std::count_if(workers_.begin(), workers_.end(),
                    [](const std::unique_ptr<Worker>& worker) { return !worker->gone; }));
}

// When no child runs and none can be started, the systems taken are
// measured here in listing order as their turn to be counted comes, and the
// rest of the listing one after another.
void ParallelListing::MeasureHereWhenNoChildRuns() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (measure_here_ || LiveWorkers() > 0) return;
  measure_here_ = true;
  WriteLog(0, "measuring one after another", "no measuring child runs");
}

// Measures a taken system in this process, once every system before it is
// counted: what it prints comes in listing order.
void ParallelListing::MeasureHere(Slot& slot) {
  state_.progress.Set(slot.system.name, "RfcEnvironment");
  ConnectionContext context = ConnectionContextOf(run_, out_, state_.progress, slot.system.name);
  SystemMeasurement measured =
      MeasureSystem(*state_.library, {slot.connection, slot.system.usable, context, state_.failure,
                                      nullptr, true, StorageScopeOf(run_)});
  std::lock_guard<std::mutex> lock(mutex_);
  slot.measured = std::move(measured);
  slot.done = true;
}

// On the child's own thread: its reports until it ends.
void ParallelListing::ReadReports(Worker& worker) {
  ChildReportReader reader;
  char bytes[4096];
  while (std::size_t got = worker.child->Read(bytes, sizeof bytes)) {
    reader.Add({bytes, got});
    while (std::optional<ChildReport> report = reader.Next()) TakeReport(worker, *report);
    if (reader.failed()) {
      // Nothing it says counts any more.
      worker.child->End();
      break;
    }
  }
  (void)worker.child->Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  worker.gone = true;
  // It had not begun on the systems it held next (none, if it never came
  // up): they wait for another child.
  while (worker.systems.size() > (worker.ready ? 1U : 0U)) {
    worker.systems.back()->worker = nullptr;
    worker.systems.pop_back();
  }
  if (!worker.ready && !stopping_) NoMoreChildren();
  if (!worker.systems.empty()) {
    // Ended without a result: killed, crashed, or its report was garbled.
    Slot& slot = *worker.systems.front();
    slot.measured =
        RunEnding(MessageText(Message::kInternalFailure, {"the measurement of " + slot.system.name +
                                                          " ended without a result"}));
    Finish(slot);
  }
  worker.exited = true;
  changed_.notify_all();
}

void ParallelListing::TakeReport(Worker& worker, ChildReport& report) {
  std::lock_guard<std::mutex> lock(mutex_);
  Slot* slot = worker.systems.empty() ? nullptr : worker.systems.front();
  if (report.kind == ChildReport::Kind::kReady) {
    worker.ready = true;
    return;
  }
  // Nothing counts outside a system.
  if (slot == nullptr) return;
  if (report.kind == ChildReport::Kind::kStep) {
    slot->step = report.step;
    ShowRunningSystems();
    return;
  }
  if (report.kind == ChildReport::Kind::kMeasured) {
    slot->measured = std::move(report.measured);
  } else {
    // The library ends the child's process after its failure.
    slot->failure = std::move(report.failure);
    worker.gone = true;
  }
  worker.quick = std::chrono::steady_clock::now() - worker.began < kQuickSystem;
  Finish(*slot);
  if (!worker.systems.empty()) Begin(worker);
  // The system it holds next comes after the one that ends the run: it must
  // not go on with it.
  if (ending_ != nullptr && !worker.systems.empty() && Before(*ending_, *worker.systems.front())) {
    worker.gone = true;
    worker.child->End();
  }
  HandNextTo(worker);
}

// The slot's outcome is known: it can be counted, and its child waits for
// the next system. The run's thread is woken only when it can count: the
// slot is the first in listing order or ends the run. Called under the lock.
void ParallelListing::Finish(Slot& slot) {
  slot.done = true;
  if (slot.worker != nullptr) slot.worker->systems.pop_front();
  slot.worker = nullptr;
  if (slot.EndsRun()) StopAfter(slot);
  ShowRunningSystems();
  if (slot.EndsRun() || slots_.front().get() == &slot) changed_.notify_all();
}

// Once a system's outcome ends the run nothing more starts, even before the
// systems ahead of it are counted, and the children measuring systems after
// it in listing order are ended: their results would be dropped. The systems
// ahead of it are still waited for, since one of them may end the run first.
// Called under the lock.
void ParallelListing::StopAfter(const Slot& ending) {
  stopping_ = true;
  if (ending_ == nullptr || Before(ending, *ending_)) ending_ = &ending;
  bool after = false;
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (after && slot->Measuring()) {
      slot->worker->gone = true;
      slot->worker->child->End();
    }
    after = after || slot.get() == &ending;
  }
}

// Counts the finished systems at the front of the listing, in its order;
// without children, measures each here as its turn comes.
Outcome ParallelListing::CountFinished() {
  while (!slots_.empty()) {
    Slot& slot = *slots_.front();
    bool measure_here = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      measure_here = measure_here_ && slot.Waiting();
      if (!slot.done && !measure_here) return Outcome::GoOn();
    }
    if (measure_here) MeasureHere(slot);
    if (slot.failure) {
      std::fputs(slot.failure->kept_lines.c_str(), out_);
      FailureReport report =
          FailureReportFor(state_.library.get(), state_.output, out_, run_.keywords.console_report);
      PrintRfcFailure(report, slot.failure->operation, slot.failure->error);
      return Outcome::End(1);
    }
    Outcome counted = CountListedSystem(run_, state_, slot.system, *slot.measured, out_);
    if (counted.ended()) return counted;
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.pop_front();
  }
  return Outcome::GoOn();
}

// Lets the children whose reports have ended go, with their pipes and
// reader threads.
void ParallelListing::ReleaseExitedWorkers() {
  std::vector<std::unique_ptr<Worker>> exited;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto ended = std::stable_partition(
        workers_.begin(), workers_.end(),
        [](const std::unique_ptr<Worker>& worker) { return !worker->exited; });
    std::move(ended, workers_.end(), std::back_inserter(exited));
    workers_.erase(ended, workers_.end());
  }
  // Their readers are done or about to be: joined outside the lock.
  exited.clear();
}

// Whether `a` comes before `b` in listing order. Called under the lock.
bool ParallelListing::Before(const Slot& a, const Slot& b) const {
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (slot.get() == &b) return false;
    if (slot.get() == &a) return true;
  }
  return false;
}

// Names the systems being measured, and the step each waits for, for the
// watchdog: "A.P00, B.P00" and "RFC_SYSTEM_INFO, RfcOpen". Called under the
// lock.
void ParallelListing::ShowRunningSystems() {
  std::string names;
  std::string steps;
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (!slot->Measuring()) continue;
    if (!names.empty()) {
      names += ", ";
      steps += ", ";
    }
    names += slot->system.name;
    steps += slot->step;
  }
  if (!names.empty()) state_.progress.Set(names, steps);
}

// A line of the run log (",SYSLOG") about the run's children. Called under
// the lock, on this thread.
void ParallelListing::WriteLog(int code, std::string_view event, std::string_view detail) {
  WriteRunLog(state_.rfc.log, run_.paths, run_.keywords.syslog, code, event, detail);
}

}  // namespace

int ParallelCount(std::string_view value) {
  // Two digits at most: "005" is no count.
  if (value.size() > 2) return 0;
  return BoundedWholeNumber(value, 1, kMaxParallel).value_or(0);
}

Outcome MeasureListingInParallel(const RunTexts& run, RunState& state, std::FILE* out) {
  ParallelListing listing(run, state, out);
  return listing.Run();
}
