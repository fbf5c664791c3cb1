// The last words of a process that crashes: one error document, "Error
// 1150: The program crashed (SIGSEGV), most likely inside the RFC
// library...", written inside the document a multi-system run has opened,
// and nothing after a document that is out whole. PRTG then shows the crash
// instead of a parse error over half a document, or nothing at all.
#ifndef KESTRELON_DRIVER_CRASH_REPORT_H_
#define KESTRELON_DRIVER_CRASH_REPORT_H_

#include "output/output_document.h"

/// Prepares the documents for the mode of `output` and installs the report
/// for fatal faults. `output` must live as long as the process; its mode
/// must be set. A crash reads only how much of it was printed.
void InstallCrashReport(const Output& output);

#endif  // KESTRELON_DRIVER_CRASH_REPORT_H_
