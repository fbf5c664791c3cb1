#include "driver/parallel_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/child_process.h"
#include "base/parameter_keywords.h"
#include "driver/listed_system.h"
#include "driver/measuring_child.h"
#include "output/messages.h"

namespace {

// One listed system whose profile was opened, from its start to its count.
struct Slot {
  ListedSystem system;
  std::unique_ptr<ChildProcess> child;
  std::thread reader;
  // Set by the reader under ParallelListing::mutex_.
  std::string step;
  /// The outcome is known: a result came, or the child ended without one.
  bool done = false;
  /// The child's process has ended (or there is none).
  bool exited = false;
  std::optional<SystemMeasurement> measured;
  std::optional<ChildFailure> failure;

  bool EndsRun() const {
    return failure || (measured && measured->end == MeasurementEnd::kEndsRun);
  }
  /// Still measuring: it runs and has reported no result yet. A child that
  /// has reported is ending by itself.
  bool Measuring() const { return child && !done; }
};

// How long a child that has reported its result gets to end by itself when
// the run ends, before it is ended.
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
  Outcome StartSystems();
  void StartChild(Slot& slot);
  void ReadReports(Slot& slot);
  void Finish(Slot& slot);
  Outcome CountFinished();
  void StopAfter(const Slot& ending);
  void ShowRunningSystems();
  int Running();

  const RunTexts& run_;
  RunState& state_;
  std::FILE* const out_;
  std::deque<std::unique_ptr<Slot>> slots_;  // in listing order; only this thread adds and takes
  // Counted systems whose children may still be on their way out: a child
  // is counted once its result is in, not once its process has ended.
  std::vector<std::unique_ptr<Slot>> counted_;
  bool stopping_ = false;  // an outcome ends the run: no further start
  std::mutex mutex_;
  std::condition_variable changed_;
};

ParallelListing::~ParallelListing() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    for (std::unique_ptr<Slot>& slot : slots_) counted_.push_back(std::move(slot));
    slots_.clear();
    auto all_exited = [this] {
      return std::all_of(counted_.begin(), counted_.end(),
                         [](const std::unique_ptr<Slot>& slot) { return slot->exited; });
    };
    for (const std::unique_ptr<Slot>& slot : counted_) {
      if (slot->Measuring()) slot->child->End();
    }
    changed_.wait_for(lock, kEndingGrace, all_exited);
    for (const std::unique_ptr<Slot>& slot : counted_) {
      if (!slot->exited) slot->child->End();
    }
  }
  for (const std::unique_ptr<Slot>& slot : counted_) {
    if (slot->reader.joinable()) slot->reader.join();
    if (slot->child) state_.children.Remove(slot->child.get());
  }
}

int ParallelListing::Running() {
  int running = 0;
  for (const std::unique_ptr<Slot>& slot : slots_) running += slot->Measuring() ? 1 : 0;
  return running;
}

Outcome ParallelListing::Run() {
  for (;;) {
    Outcome started = StartSystems();
    if (started.ended()) return started;
    Outcome counted = CountFinished();
    if (counted.ended()) return counted;
    std::unique_lock<std::mutex> lock(mutex_);
    if (slots_.empty() && (stopping_ || state_.allocation.ServerListing.empty())) {
      return Outcome::GoOn();
    }
    changed_.wait(lock, [this] {
      bool front_done = !slots_.empty() && slots_.front()->done;
      bool may_start =
          !stopping_ && !state_.allocation.ServerListing.empty() && Running() < run_.parallel;
      return front_done || may_start;
    });
  }
}

// Reads the next profiles, in listing order, and starts a child for each
// usable one while fewer than N run.
Outcome ParallelListing::StartSystems() {
  ListingField& listing = state_.allocation.ServerListing;
  for (;;) {
    bool others_run = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_ || listing.empty() || Running() >= run_.parallel) return Outcome::GoOn();
      others_run = Running() > 0;
    }
    auto [name, profile] = TakeListedSystem(run_, state_);
    if (!profile) continue;
    // While children run, the watchdog names them rather than this moment's
    // reading.
    if (!others_run) state_.progress.Set(name, "profile");
    auto slot = std::make_unique<Slot>();
    slot->system = ReadListedProfile(state_, name, std::move(profile));
    // The library is loaded for the first profile that opens, as in a run
    // one after another: a missing library ends the run there.
    std::optional<std::string> missing = LoadLibraryOnce(run_, state_, out_);
    if (missing) return Outcome::Fail(*missing);
    if (slot->system.usable) {
      StartChild(*slot);
    } else {
      // An unusable profile is not logged on to: nothing to measure.
      slot->done = true;
      slot->exited = true;
      slot->measured = SystemMeasurement{};
    }
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back(std::move(slot));
    ShowRunningSystems();
  }
}

void ParallelListing::StartChild(Slot& slot) {
  MeasuringRequest request{
      run_.paths.drive_root, run_.rfc_library,   state_.output.mode, run_.keywords.console_report,
      run_.ParameterText,    run_.ParameterKeys, slot.system.name,   state_.connection};
  slot.child = ChildProcess::Start(kMeasuringChildOption, EncodeRequest(request));
  if (!slot.child) {
    slot.done = true;
    slot.exited = true;
    slot.measured = RunEnding(
        MessageText(Message::kInternalFailure, {"no process to measure " + slot.system.name}));
    return;
  }
  state_.children.Add(slot.child.get());
  slot.step = "RfcEnvironment";
  slot.reader = std::thread(&ParallelListing::ReadReports, this, std::ref(slot));
}

// On the slot's own thread: the child's records until it ends.
void ParallelListing::ReadReports(Slot& slot) {
  ChildReportReader reader;
  char bytes[4096];
  while (std::size_t got = slot.child->Read(bytes, sizeof bytes)) {
    reader.Add({bytes, got});
    while (std::optional<ChildReport> report = reader.Next()) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (slot.done) continue;  // nothing counts after the result
      if (report->kind == ChildReport::Kind::kStep) {
        slot.step = report->step;
        ShowRunningSystems();
        continue;
      }
      if (report->kind == ChildReport::Kind::kMeasured) {
        slot.measured = std::move(report->measured);
      } else {
        slot.failure = std::move(report->failure);
      }
      Finish(slot);
    }
  }
  (void)slot.child->Wait();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!slot.done) {
    // Ended without a result: killed, crashed, or its report was garbled.
    slot.measured =
        RunEnding(MessageText(Message::kInternalFailure, {"the measurement of " + slot.system.name +
                                                          " ended without a result"}));
    Finish(slot);
  }
  slot.exited = true;
  changed_.notify_all();
}

// The slot's outcome is known: it can be counted, and a child that has
// reported no longer takes a place. Called under the lock.
void ParallelListing::Finish(Slot& slot) {
  slot.done = true;
  if (slot.EndsRun()) StopAfter(slot);
  ShowRunningSystems();
  changed_.notify_all();
}

// Once a system's outcome ends the run nothing more starts, even before the
// systems ahead of it are counted, and the children after it in listing
// order are ended: their results would be dropped. The systems ahead of it
// are still waited for, since one of them may end the run first. Called
// under the lock.
void ParallelListing::StopAfter(const Slot& ending) {
  stopping_ = true;
  bool after = false;
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (after && slot->Measuring()) slot->child->End();
    after = after || slot.get() == &ending;
  }
}

// Counts the finished systems at the front of the listing, in its order.
Outcome ParallelListing::CountFinished() {
  while (!slots_.empty()) {
    Slot& slot = *slots_.front();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!slot.done) return Outcome::GoOn();
    }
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
    counted_.push_back(std::move(slots_.front()));
    slots_.pop_front();
  }
  return Outcome::GoOn();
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
