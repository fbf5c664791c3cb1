/*
 * Reads the command line into the run's texts and flags, then derives which profile file to open
 * and whether the run is multi-system. Leading "--" options are applied first, and the first other
 * argument is the profile name. Up to two further arguments are joined by a blank as the
 * parameters. ITEM= in the parameters selects the item file, a name without an extension gets
 * ".P00", and a name equal to GLOBAL.P00 selects the global listing. A directory part is split off
 * into ProfileDir. PrintStartReport later prints the optional report lines and opens the document.
 */
#include "driver/start_up.h"

#include <string>
#include <vector>

#include "base/text.h"
#include "driver/parallel_run.h"
#include "driver/watchdog.h"
#include "output/messages.h"
#include "profile/key_kind.h"
#include "profile/server_listing.h"
#include "rfc/rfc_library.h"

namespace {

// Searched for in the upper-cased ParameterKeys, so "item=" and "Item=" match as well.
constexpr std::string_view kItemKey = "ITEM=";
// Compared with the upper-cased name after WithExtension, so "global" and "Global.P00" both become
// the global listing.
constexpr std::string_view kGlobalProfile = "GLOBAL.P00";
constexpr std::string_view kGlobalListingFile = "SAP Quadrant.Gbl";
constexpr std::string_view kItemFile = "Quadrant.Prf";

constexpr std::string_view kUsage =
    "Usage: kestrelon [OPTIONS] PROFILE [PARAMETERS [MORE-PARAMETERS]]\n"
    "\n"
    "Measures the DB4 database of an SAP system and prints a PRTG EXE/XML\n"
    "document. PROFILE names the system profile (extension .P00 by default),\n"
    "\"global\" for the global server listing, or anything with ITEM=NAME in\n"
    "the parameters for the item file.\n"
    "\n"
    "Options (before PROFILE):\n"
    "  --mode=NAME          output mode: EXEXML (default) for PRTG; Vantrel and\n"
    "                       Mirabel print the same XML for other monitoring\n"
    "                       hosts, Tessaryn \"Message.\" and \"Statistic.\" lines,\n"
    "                       Corvane plain lines or one channel's bare value;\n"
    "                       outside EXEXML the profile is taken from the typed\n"
    "                       directory or the working directory\n"
    "  --drive-root=DIR     host directory holding the drive letters, so that\n"
    "                       C:\\a\\b opens DIR/C/a/b (not on Windows; default /)\n"
    "  --rfc-library=NAME   the RFC library file beside the program to load\n"
    "                       instead of the default\n"
    "  --timeout=SECONDS    end the run with an error document after SECONDS\n"
    "                       (1 to 3600), naming the system and the step that\n"
    "                       did not answer; set it below the sensor's timeout\n"
    "  --parallel=N         measure up to N systems of a multi-system run at\n"
    "                       once, in up to N child processes (1 to 32;\n"
    "                       default 1, one after another)\n"
    "  --diagnose           print what a run with PROFILE and PARAMETERS would\n"
    "                       use (program, RFC library, directories, profile)\n"
    "                       without logging on; try it first on a new probe\n"
    "  --help, -h, /?       print this text\n"
    "  --version            print the program's name and version\n"
    "\n"
    "Parameter keywords: ITEM=, #, @, $, %, ,SYSLOG, CH=, ,HOST=, ,NO=, GIGABYTE,\n"
    "                    ,STORAGE\n";

// substr clamps to the text's size, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Handles one "--" argument. Options with a value are written --NAME=VALUE.
Outcome ApplyOption(std::string_view option, RunTexts& run, Output& output, std::FILE* out) {
  if (option == "--diagnose") {
    run.diagnose = true;
    return Outcome::GoOn();
  }
  if (option == "--help") {
    std::fputs(std::string(kUsage).c_str(), out);
    return Outcome::End(0);
  }
  if (option == "--version") {
    // A build with the development key says so: it must not reach a probe
    // unnoticed.
    std::fprintf(out, "%s %s%s\n", std::string(kProgramName).c_str(),
                 std::string(kProgramVersion).c_str(), std::string(kKeyKindNote).c_str());
    return Outcome::End(0);
  }
  // Without "=", find gives npos and substr takes the whole option, so the name is the whole
  // option and has_value is false. Example: "--mode" has no value, while "--mode=" has an empty
  // one.
  std::string_view name = option.substr(0, option.find('='));
  bool has_value = name.size() < option.size();
  std::string_view value = has_value ? option.substr(name.size() + 1) : "";
  bool known = name == "--mode" || name == "--drive-root" || name == "--rfc-library" ||
               name == "--timeout" || name == "--parallel";
  if (!known) {
    return Outcome::Fail(MessageText(Message::kUnknownOption, {option}));
  }
#ifdef _WIN32
  if (name == "--drive-root") {
    return Outcome::Fail(MessageText(Message::kDriveRootOnWindows));
  }
#endif
  // Only --mode may carry an empty value, which is then refused by OutputModeNamed. Every other
  // option needs a non-empty value, so "--rfc-library=" fails here with the needs-a-value message.
  if (!has_value || (value.empty() && name != "--mode")) {
    return Outcome::Fail(MessageText(Message::kOptionNeedsValue, {name}));
  }
  if (name == "--mode") {
    std::optional<OutputMode> mode = OutputModeNamed(value);
    if (!mode) {
      return Outcome::Fail(MessageText(Message::kUnknownOutputMode, {value}) +
                           " - the modes are EXEXML, Vantrel, Mirabel, Tessaryn and Corvane");
    }
    output.mode = *mode;
  } else if (name == "--timeout") {
    // A result of 0 marks a refused value; accepted values run from 1 to kMaxTimeoutSeconds.
    run.timeout_seconds = TimeoutSeconds(value);
    if (run.timeout_seconds == 0) {
      return Outcome::Fail(MessageText(Message::kUnknownTimeout, {value}) +
                           " - a whole number of seconds from 1 to " +
                           std::to_string(kMaxTimeoutSeconds));
    }
  } else if (name == "--parallel") {
    // As with the timeout, 0 marks a value outside 1 to kMaxParallel.
    run.parallel = ParallelCount(value);
    if (run.parallel == 0) {
      return Outcome::Fail(MessageText(Message::kUnknownParallel, {value}) +
                           " - a whole number from 1 to " + std::to_string(kMaxParallel));
    }
  } else if (name == "--drive-root") {
    run.paths.drive_root = value;
  } else {
    // Only a file name: the library is loaded from the program's directory,
    // and a value naming another place is refused before anything is opened.
    if (!IsPlainLibraryName(value)) {
      return Outcome::Fail(MessageText(Message::kLibraryNotPlain, {value}));
    }
    run.rfc_library = value;
  }
  return Outcome::GoOn();
}

// Appends ".P00" unless the fourth-last character is a dot.
std::string WithExtension(std::string name) {
  // Example: "prd" becomes "prd.P00", "prd.p01" and "PRD.TXT" stay as they are, and "ab" is
  // shorter than four characters, so it becomes "ab.P00".
  if (name.size() < 4 || name[name.size() - 4] != '.') name += ".P00";
  return name;
}

bool IsGlobalProfile(std::string_view name) { return UpperCase(name) == kGlobalProfile; }

}  // namespace

Outcome StartUp(int argc, const char* const* argv, RunTexts& run, Output& output, std::FILE* out,
                std::FILE* hint) {
  run.StartTime = TimeText();
  // AssignCut fits the text into its field. Assign, used below, instead returns false when the
  // text is too long, and that ends the run.
  run.HeaderLine.AssignCut(HeaderText(run.StartTime));
  run.program_path = argc > 0 ? argv[0] : "";

  // The short forms of --help that people try first.
  if (argc > 1 && (std::string_view(argv[1]) == "-h" || std::string_view(argv[1]) == "/?")) {
    return ApplyOption("--help", run, output, out);
  }
  int next = 1;
  // The first argument not starting with "--" ends the options, so a later "--mode=x" is kept as
  // parameter text. A failing option or --help/--version returns at once, and later options are
  // not read.
  for (; next < argc && StartsWith(argv[next], "--"); ++next) {
    Outcome option = ApplyOption(argv[next], run, output, out);
    if (option.ended()) return option;
  }
  // arguments[0] is the profile, and [1] and [2] are the parameters. Any argument after index 2 is
  // ignored.
  std::vector<std::string_view> arguments(argv + next, argv + argc);
  if (arguments.empty()) {
    // PRTG reads the error document on standard output; a person at a
    // terminal also learns where to look.
    if (hint != nullptr) std::fputs("kestrelon: no profile named; see kestrelon --help\n", hint);
    return Outcome::Fail(MessageText(Message::kProfileNameMissing));
  }

  std::string profile(arguments[0]);
  std::string parameters(arguments.size() > 1 ? arguments[1] : "");
  // Example: "prd a b" gives the parameters "a b".
  if (arguments.size() > 2) parameters.append(" ").append(arguments[2]);
  // Keeps argument 1 alone, without the third argument appended.
  run.second_argument = arguments.size() > 1 ? arguments[1] : "";
  if (!run.ParameterText.Assign(parameters)) {
    return Outcome::Fail(MessageText(Message::kParametersTooLong));
  }
  // Keywords are looked for in this upper-cased copy, while ParameterText keeps the typed case for
  // display and for the item id.
  run.ParameterKeys.AssignCut(UpperCase(parameters));

  std::size_t item = run.ParameterKeys.view().find(kItemKey);
  if (item != std::string_view::npos) {
    // The position found in the keys indexes the typed text, so the item id keeps its case, as in
    // "ITEM=Plant:North,more" giving "Plant North". The profile argument is then replaced by the
    // item file whatever it named.
    run.ItemId.AssignCut(TakeItemId(run.ParameterText.view().substr(item + kItemKey.size())));
    run.MultiSystemRun = true;
    profile = kItemFile;
  }

  // Runs before the global check, so a bare "global" becomes "global.P00" and matches.
  profile = WithExtension(profile);
  if (IsGlobalProfile(profile)) {
    run.MultiSystemRun = true;
    profile = kGlobalListingFile;
  }

  run.keywords = ReadKeywords(run.ParameterText.view(), run.ParameterKeys.view());

  // Windows takes "/" as a directory separator as it takes "\", so both
  // split: a name never reaches the profile search with a directory in it.
  // A separator in the first position alone does not split: "\x" is a name.
  std::string directory;
  std::size_t last_separator = profile.find_last_of("\\/");
  // A separator at position 0 does not split, so "\prd" stays one name, "\prd.P00".
  if (last_separator != std::string::npos && last_separator >= 1) {
    // The directory keeps its trailing separator, so the directory followed by a name forms a path
    // directly.
    directory = profile.substr(0, last_separator + 1);
    profile.erase(0, last_separator + 1);
  }
  // Catches a global name that only shows once its directory is gone. Example: "D:\x\GLOBAL" is
  // "D:\x\GLOBAL.P00" at the first check, but "GLOBAL.P00" here.
  if (IsGlobalProfile(profile)) {
    run.MultiSystemRun = true;
    profile = kGlobalListingFile;
  }

  // Example: "C:\" with 93 characters and a trailing "\" is refused with the Profile-Path message.
  if (!run.ProfileDir.Assign(directory)) {
    return Outcome::Fail(MessageText(Message::kProfilePathTooLong, {directory}));
  }
  if (!run.ProfileName.Assign(profile)) {
    return Outcome::Fail(MessageText(Message::kProfileNameTooLong, {profile}));
  }
  return Outcome::GoOn();
}

void PrintStartReport(const RunTexts& run, Output& output, std::FILE* out) {
  if (run.keywords.console_report) {
    std::fprintf(out, "%s\n", run.HeaderLine.c_str());
    // The executing line shows the parameters with every ":" a blank and cut
    // before " @"; the run's own text stays as it is.
    std::string shown = ReplaceAll(run.ParameterText.view(), ':', ' ');
    PrintReportLine(ListingExecutingText(run.StartTime, CutBefore(shown, " @")), out);
  }
  // The document is opened after the report lines, so those lines precede "<Prtg>" in the output.
  OpenDocument(output);
  PrintOpening(output, out);
}

std::string_view UsageText() { return kUsage; }
