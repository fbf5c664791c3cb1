// --diagnose: what a run with the given profile and parameters would use,
// told where the administrator looks, without measuring anything.
//
// PRTG starts a sensor in a working directory, under an account and with an
// environment that nobody documents; an administrator otherwise learns them
// only from failures. The diagnosis loads the RFC library (it never logs
// on), finds the profile or listing as the run would and reads it, and
// reports each step's result. In the XML family it is one PRTG document, the
// facts in its text and two channels, so that it can be added as a sensor
// and shows the probe's own view; in the other modes it prints plain lines.
// It never shows a password.
#ifndef KESTRELON_DRIVER_DIAGNOSIS_H_
#define KESTRELON_DRIVER_DIAGNOSIS_H_

#include <cstdio>
#include <string>
#include <vector>

#include "base/outcome.h"
#include "driver/run_state.h"
#include "driver/run_texts.h"

/// One fact: what it is about, and what the program found.
struct DiagnosisFact {
  std::string label;
  std::string value;

  bool operator==(const DiagnosisFact&) const = default;
};

/// What the diagnosis found.
struct Diagnosis {
  std::vector<DiagnosisFact> facts;
  bool library_loaded = false;
  /// The profile (or the listing) was found and reads without a fault.
  bool profile_readable = false;
};

/// Gathers the facts of a run of `run` in `state.output.mode`: the program,
/// the RFC library, the directories, the profile or listing and how it
/// reads. Changes `run` as the profile location does.
Diagnosis DiagnoseRun(RunTexts& run, RunState& state);

/// Writes the diagnosis: in the XML family one document with the facts in
/// its text and the channels "RFC Library Loaded" and "Profile Readable"
/// (each 1 or 0, below 1 an error), printed from the output buffer; in the
/// other modes one line per fact.
void WriteDiagnosis(const Diagnosis& diagnosis, const RunTexts& run, Output& output,
                    std::FILE* out);

/// DiagnoseRun and WriteDiagnosis; the run ends with exit code 0, whatever
/// was found, since the diagnosis itself succeeded.
Outcome RunDiagnosis(RunTexts& run, RunState& state, std::FILE* out);

#endif  // KESTRELON_DRIVER_DIAGNOSIS_H_
