// Child processes on Windows: anonymous pipes, a handle list that names the
// only handles a child inherits, and a job object that ends the children with
// the program.
#ifdef _WIN32

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/child_process.h"
#include "base/process_guard.h"
#include "base/text.h"

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE report = nullptr;  // the parent's read end of the report pipe
  HANDLE input = nullptr;   // the parent's write end of the child's standard input
  bool ended = false;       // Wait has seen the process end
  int exit_code = -1;
  // When End was first asked (steady-clock milliseconds, 0 before): a child
  // ended then is waited for no longer than kEndWait.
  std::atomic<std::int64_t> end_asked_ms{0};
};

namespace {

// How long a reader waits on the child between looks at an empty pipe.
constexpr DWORD kReportPollMilliseconds = 5;

// How long the parent waits for a child it has ended to be gone. Under Wine
// a process ended while it starts or exits may linger; the run must not
// wait for it for ever.
constexpr std::chrono::seconds kEndWait{2};

std::int64_t NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// True once a child that was ended has been waited for long enough.
bool GaveUp(const ChildProcess::Handles& handles) {
  const std::int64_t asked = handles.end_asked_ms.load();
  return asked != 0 && NowMilliseconds() - asked > std::chrono::milliseconds(kEndWait).count();
}

// Closes the handle it holds unless released; null and INVALID_HANDLE_VALUE
// hold none.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Close(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return handle_; }
  HANDLE* out() {
    Close();
    return &handle_;
  }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void Close() {
    if (valid()) CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_ = nullptr;
};

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
DWORD ChunkSize(std::size_t size) {
  return static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
}

// The path of this process's executable, so that a child runs this very
// program; empty when it cannot be found.
std::wstring OwnExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L"";
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    // Cut off: the buffer was too small. Paths end at 32767 characters.
    if (path.size() >= 32768) return L"";
    path.resize(path.size() * 2);
  }
}

std::wstring Widen(std::string_view text) {
  if (text.empty()) return L"";
  int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return L"";
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The job every child is put in, made once: the system ends its processes
// when its last handle closes, which is when this process ends, however it
// ends. Null when it cannot be made; the children then run without it.
HANDLE ChildrenJob() {
  static const HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      CloseHandle(made);
      return HANDLE{nullptr};
    }
    return made;
  }();
  return job;
}

// The null device, for a child's standard output and standard error, opened
// so that a child may inherit it.
HANDLE OpenNullDevice() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &inheritable, OPEN_EXISTING, 0, nullptr);
}

// A pipe whose `inherited` end (0 the read end, 1 the write end) a child may
// inherit, the other end not. Its buffer is asked for `size` bytes (the
// system takes that as a hint), so that writing the request need not wait
// until the child reads it; 0 asks for the default.
bool CreateChildPipe(OwnedHandle& read, OwnedHandle& write, int inherited, std::size_t size) {
  if (!CreatePipe(read.out(), write.out(), nullptr, ChunkSize(size))) return false;
  HANDLE child_end = inherited == 0 ? read.get() : write.get();
  return SetHandleInformation(child_end, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0;
}

// Starts `program` suspended with `command_line`, standard input `input`,
// standard output `output` and standard error `error`, inheriting exactly
// those handles and `report`. Fills `started` when it succeeds.
bool CreateSuspended(const std::wstring& program, std::wstring& command_line, HANDLE input,
                     HANDLE output, HANDLE error, HANDLE report, PROCESS_INFORMATION& started) {
  HANDLE inherited[] = {input, output, error, report};
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  if (list_size == 0) return false;
  std::vector<std::byte> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size)) return false;
  bool created = false;
  if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                sizeof inherited, nullptr, nullptr)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = list;
    created = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                             EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW | CREATE_SUSPENDED,
                             nullptr, nullptr, &startup.StartupInfo, &started) != 0;
  }
  DeleteProcThreadAttributeList(list);
  return created;
}

// Puts the marker naming this process as the parent of its children into
// its own environment, which every child it starts inherits; once.
void MarkChildrensParent() {
  static const bool marked = [] {
    const std::wstring name = Widen(kChildParentVariable);
    const std::wstring id = std::to_wstring(GetCurrentProcessId());
    return SetEnvironmentVariableW(name.c_str(), id.c_str()) != 0;
  }();
  (void)marked;
}

// The id of the process that created this one; 0 when it is not found.
DWORD ParentProcessId() {
  OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self) return entry.th32ParentProcessID;
  }
  return 0;
}

bool IsPipe(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_PIPE;
}

// How long a child gets to come up (its first report in the pipe) before it
// is ended and started again, how often a start is tried, and how long a
// start that failed waits before the next try.
constexpr DWORD kComingUpMilliseconds = 5000;
constexpr int kStartAttempts = 3;
constexpr DWORD kRestartPauseMilliseconds = 50;

// Waits until the child has come up: its first report is in the pipe, or it
// has ended (its reader sees why). Under Wine a child now and then never
// runs at all; it has done nothing yet, so it may be started again.
bool CameUp(const ChildProcess::Handles& handles) {
  for (DWORD waited = 0; waited < kComingUpMilliseconds; waited += 5) {
    DWORD available = 0;
    if (!PeekNamedPipe(handles.report, nullptr, 0, nullptr, &available, nullptr) || available > 0 ||
        WaitForSingleObject(handles.process, 5) == WAIT_OBJECT_0) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(std::string_view option) {
  // A start that fails is tried again as well: under Wine, on a busy
  // machine, starting a process fails now and then.
  for (int attempt = 1;; ++attempt) {
    std::unique_ptr<ChildProcess> child = StartOnce(option);
    if (attempt == kStartAttempts) return child;
    if (!child) {
      Sleep(kRestartPauseMilliseconds);
    } else if (CameUp(*child->handles_)) {
      return child;
    }
  }
}

std::unique_ptr<ChildProcess> ChildProcess::StartOnce(std::string_view option) {
  MarkChildrensParent();
  const std::wstring program = OwnExecutable();
  const std::wstring wide_option = Widen(option);
  if (program.empty() || (!option.empty() && wide_option.empty())) return nullptr;

  OwnedHandle request_read;
  OwnedHandle request_write;
  OwnedHandle report_read;
  OwnedHandle report_write;
  if (!CreateChildPipe(request_read, request_write, 0, kChildInputBuffer) ||
      !CreateChildPipe(report_read, report_write, 1, 0)) {
    return nullptr;
  }
  OwnedHandle output(OpenNullDevice());
  // Standard error too is the null device: no child ever holds one of the
  // run's own output streams, so a child that lingers (under Wine, one ended
  // while it starts or exits) cannot keep whoever reads the run's output
  // waiting for its end.
  OwnedHandle error(OpenNullDevice());
  if (!output.valid() || !error.valid()) return nullptr;

  // A handle's value is the same in the child that inherits it.
  std::wstring command_line = L"\"" + program + L"\" " + wide_option +
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(report_write.get()));
  PROCESS_INFORMATION started{};
  const bool created = CreateSuspended(program, command_line, request_read.get(), output.get(),
                                       error.get(), report_write.get(), started);
  // The child holds its own copies now: the parent's go at once, so that the
  // pipes end when the child ends.
  request_read.Close();
  output.Close();
  error.Close();
  report_write.Close();
  if (!created) return nullptr;
  OwnedHandle process(started.hProcess);
  OwnedHandle thread(started.hThread);

  // Put in the job before it runs a single instruction, so that whatever it
  // starts is in the job too. Without the job it still runs.
  HANDLE job = ChildrenJob();
  if (job != nullptr) (void)AssignProcessToJobObject(job, process.get());
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
    return nullptr;
  }
  thread.Close();

  auto handles = std::make_unique<Handles>();
  handles->process = process.release();
  handles->report = report_read.release();
  handles->input = request_write.release();
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(handles)));
}

ChildProcess::ChildProcess(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

ChildProcess::~ChildProcess() {
  CloseInput();
  End();
  (void)Wait();
  CloseHandle(handles_->report);
  CloseHandle(handles_->process);
}

// Writing to a pipe whose reader is gone fails with ERROR_NO_DATA; Windows
// sends no signal.
bool ChildProcess::Send(std::string_view bytes) {
  return handles_->input != nullptr &&
         WriteAllRaw(reinterpret_cast<std::intptr_t>(handles_->input), bytes);
}

void ChildProcess::CloseInput() {
  if (handles_->input != nullptr) CloseHandle(handles_->input);
  handles_->input = nullptr;
}

// The report ends when the pipe does (every write end closed) or when the
// child has ended and its pipe is drained, whichever comes first: a write
// end that outlives the child elsewhere (Wine keeps one of a child ended
// right after its start) must not keep the parent waiting for ever. So the
// pipe is read only when it holds bytes, and between looks the reader waits
// on the process.
std::size_t ChildProcess::Read(char* buffer, std::size_t capacity) {
  if (capacity == 0) return 0;
  for (;;) {
    // Looked at before the pipe: whatever an ended child wrote is in it.
    const bool ended = WaitForSingleObject(handles_->process, 0) == WAIT_OBJECT_0;
    DWORD available = 0;
    if (!PeekNamedPipe(handles_->report, nullptr, 0, nullptr, &available, nullptr)) return 0;
    if (available > 0) {
      DWORD got = 0;
      const DWORD wanted = std::min<DWORD>(available, ChunkSize(capacity));
      if (!ReadFile(handles_->report, buffer, wanted, &got, nullptr)) return 0;
      return got;
    }
    if (ended || GaveUp(*handles_)) return 0;
    WaitForSingleObject(handles_->process, kReportPollMilliseconds);
  }
}

int ChildProcess::Wait() {
  // The process handle stays open until the destructor, so End may still
  // name the process after it has ended; waiting needs no lock.
  DWORD waited = WAIT_TIMEOUT;
  while ((waited = WaitForSingleObject(handles_->process, 50)) == WAIT_TIMEOUT &&
         !GaveUp(*handles_)) {
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!handles_->ended && waited == WAIT_OBJECT_0) {
    DWORD code = 0;
    if (GetExitCodeProcess(handles_->process, &code)) {
      handles_->ended = true;
      handles_->exit_code = static_cast<int>(code);
    }
  }
  return handles_->exit_code;
}

void ChildProcess::End() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!handles_->ended && WaitForSingleObject(handles_->process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(handles_->process, 1);
    std::int64_t not_asked = 0;
    handles_->end_asked_ms.compare_exchange_strong(not_asked, NowMilliseconds());
  }
}

std::optional<ReportPipe> ReportPipe::Open(std::string_view value) {
  // Decimal digits only: an unsigned number takes no sign, blank or prefix.
  std::optional<std::uintptr_t> number = DecimalNumber<std::uintptr_t>(value);
  if (!number) return std::nullopt;
  const char* parent = std::getenv(kChildParentVariable);
  if (parent == nullptr || std::to_string(ParentProcessId()) != parent) return std::nullopt;
  if (!IsPipe(reinterpret_cast<HANDLE>(*number)) || !IsPipe(GetStdHandle(STD_INPUT_HANDLE))) {
    return std::nullopt;
  }
  return ReportPipe(static_cast<std::intptr_t>(*number));
}

bool ReportPipe::Write(std::string_view bytes) const { return WriteAllRaw(handle_, bytes); }

std::size_t ReadInput(char* buffer, std::size_t capacity) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD got = 0;
  // A pipe whose writer has closed it fails with ERROR_BROKEN_PIPE.
  if (!ReadFile(input, buffer, ChunkSize(capacity), &got, nullptr)) return 0;
  return got;
}

#endif  // _WIN32
