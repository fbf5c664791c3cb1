// What the program sets up before anything else, so that every end of the
// process is reported rather than silent.
//
// - Standard streams: a process started with descriptor (or on Windows
//   stream) 0, 1 or 2 closed would hand that number to the next file it
//   opens, and the document would be written into the run log. The null
//   device is opened onto each that is closed.
// - Writes that fail: SIGPIPE (a reader gone) and SIGXFSZ (a file-size
//   limit) would end the process without a word; ignored, they make the
//   write fail, which the program notices and reports through its exit code.
// - Fatal faults: a crash inside the RFC library (SIGSEGV, SIGBUS, SIGILL,
//   SIGFPE, SIGABRT on POSIX; an unhandled exception or abort() on Windows)
//   calls the report given, which may use async-signal-safe calls only, and
//   the process then ends with exit code 2.
#ifndef KESTRELON_BASE_PROCESS_GUARD_H_
#define KESTRELON_BASE_PROCESS_GUARD_H_

#include <cstdint>
#include <cstdio>
#include <string_view>

/// Opens the null device onto each standard stream that is closed.
void OpenClosedStandardStreams();

/// Whether `stream` is a terminal (a console on Windows): a person is
/// reading, not a program.
bool IsTerminal(std::FILE* stream);

/// Ignores the signals that end a process at a failed write.
void IgnoreSignalsOfFailedWrites();

/// Called once with the fault's name ("SIGSEGV", "exception 0xC0000005").
using FatalFaultReport = void (*)(const char* fault);

/// Installs `report` for the fatal faults; after it returns the process
/// ends with exit code 2.
void InstallFatalFaultReport(FatalFaultReport report);

/// Writes all of `bytes` to the open file `handle` (a descriptor on POSIX
/// hosts, a HANDLE on Windows) through the system's own write call, past any
/// C stream and its buffer: safe inside a signal handler. False when a write
/// fails.
bool WriteAllRaw(std::intptr_t handle, std::string_view bytes);

/// WriteAllRaw to standard output.
void WriteStandardOutputRaw(std::string_view text);

#endif  // KESTRELON_BASE_PROCESS_GUARD_H_
