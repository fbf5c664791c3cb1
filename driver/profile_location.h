// Finding the profile file named by the command line.
//
// In the "EXEXML" mode the program runs as a PRTG custom sensor: the profile
// is looked for only in PRTG's custom-sensor directory, found through the
// path file "C:\PRTG_Path.Txt" or the standard installation directories, and
// a profile outside a directory named ExeXml is refused. In the other modes,
// and with "@" in the parameters (a person testing by hand), the profile is
// taken from the directory typed on the command line, else the working
// directory.
#ifndef KESTRELON_DRIVER_PROFILE_LOCATION_H_
#define KESTRELON_DRIVER_PROFILE_LOCATION_H_

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/host_files.h"
#include "base/outcome.h"
#include "driver/run_texts.h"
#include "output/output_document.h"

/// The path file that names PRTG's installation directory.
inline constexpr std::string_view kPathFile = "C:\\PRTG_Path.Txt";

/// The directory the path file names (its last line that names one, ending
/// in a backslash); nullopt when there is no path file.
std::optional<std::string> PathFileDirectory(const PathMap& paths);

/// Whether a run in `mode` looks for the profile in PRTG's directories
/// (through the path file); otherwise it takes it as typed.
bool SearchesPrtgDirectories(const RunTexts& run, OutputMode mode);

/// A directory of the profile search as the program names it: the
/// directory, or "(the working directory)" for the empty one.
std::string SearchedDirectoryText(const std::string& directory);

/// Opens the profile as `profile_file` and sets run.ProfileDir and
/// run.ProfilePath to where it was found; the profile is looked for as
/// `mode` asks. Fails with Error 1002, "Sorry, invalid Path-Usage..." or a
/// too-long path. `searched`, when given, gets each directory the profile
/// was looked for in, in order ("" for the working directory).
Outcome LocateProfile(RunTexts& run, OutputMode mode, FilePtr& profile_file,
                      std::vector<std::string>* searched = nullptr);

/// One console report line per directory: "* Searched.........: " and the
/// directory, or "(the working directory)". Printed before Error 1002 when
/// the parameters ask for report lines, so that the reader sees where the
/// profile was looked for.
void PrintSearchedDirectories(const std::vector<std::string>& searched, std::FILE* out);

#endif  // KESTRELON_DRIVER_PROFILE_LOCATION_H_
