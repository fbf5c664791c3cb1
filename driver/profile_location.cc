#include "driver/profile_location.h"

#include <algorithm>
#include <string>

#include "base/line_reader.h"
#include "base/text.h"
#include "output/console_report.h"
#include "output/messages.h"

namespace {

// The path file is read in pieces of at most 99 characters.
constexpr std::size_t kPathFilePiece = 99;
constexpr std::string_view kInstallLevel = "PRTG Network Monitor\\Custom Sensors\\ExeXml\\";
constexpr std::string_view kSensorLevel = "Custom Sensors\\ExeXml\\";
// Tried in this order when there is no path file; each names the root of
// the current drive.
constexpr std::string_view kFixedDirectories[] = {
    "\\Programme\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
    "\\Program Files\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
    "\\Program Files (x86)\\PRTG Network Monitor\\Custom Sensors\\ExeXml\\",
};

Outcome MissingProfile(std::string_view name) {
  return Outcome::Fail(MessageText(Message::kProfileMissing, {name}));
}

Outcome PathTooLong(std::string_view directory) {
  return Outcome::Fail(MessageText(Message::kProfilePathTooLong, {directory}));
}

// A line names the PRTG installation directory when it starts with a
// backslash, or has a colon second or a backslash third.
bool QualifiesAsDirectory(std::string_view line) {
  return (line.size() >= 1 && line[0] == '\\') || (line.size() >= 2 && line[1] == ':') ||
         (line.size() >= 3 && line[2] == '\\');
}

// The last qualifying line of the path file, ending in a backslash.
std::string DirectoryFromPathFile(std::FILE* path_file) {
  std::string directory;
  LineReader reader(path_file);
  std::string line;
  while (reader.ReadPiece(kPathFilePiece, line)) {
    if (reader.piece_starts_line() && QualifiesAsDirectory(line)) directory = line;
  }
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

// The directory of the profile must end in ExeXml, in any letter case; the
// character after the six letters (the closing backslash) is not examined.
bool PassesPathCheck(std::string_view directory) {
  return directory.size() >= 7 && UpperCase(directory.substr(directory.size() - 7, 6)) == "EXEXML";
}

// Notes a directory the profile is looked for in, once.
void NoteSearched(std::vector<std::string>* searched, const std::string& directory) {
  if (searched == nullptr) return;
  if (std::find(searched->begin(), searched->end(), directory) != searched->end()) return;
  searched->push_back(directory);
}

Outcome OpenAsTyped(RunTexts& run, FilePtr& profile_file, std::vector<std::string>* searched) {
  run.ProfilePath = run.ProfileDir.str() + run.ProfileName.str();
  NoteSearched(searched, run.ProfileDir.str());
  profile_file = OpenForReading(run.paths, run.ProfilePath);
  if (!profile_file) return MissingProfile(run.ProfilePath);
  return Outcome::GoOn();
}

// Under the directory of the path file, the profile may lie at the
// installation level, the custom-sensor level or in the directory itself.
Outcome DescendFromPathFile(std::string& directory, const RunTexts& run,
                            std::vector<std::string>* searched) {
  const std::string name = run.ProfileName.str();
  for (std::string_view level : {kInstallLevel, kSensorLevel}) {
    std::string deeper = directory + std::string(level);
    NoteSearched(searched, deeper);
    if (!CanOpen(run.paths, deeper + name)) continue;
    if (deeper.size() > DirectoryField::kCapacity) {
      return PathTooLong(deeper);
    }
    directory = deeper;
  }
  NoteSearched(searched, directory);
  if (!CanOpen(run.paths, directory + name)) {
    return MissingProfile(name);
  }
  return Outcome::GoOn();
}

Outcome SearchPrtgDirectories(RunTexts& run, FilePtr& profile_file,
                              std::vector<std::string>* searched) {
  std::string directory;
  if (FilePtr path_file = OpenForReading(run.paths, kPathFile)) {
    directory = DirectoryFromPathFile(path_file.get());
    if (directory.size() > DirectoryField::kCapacity) {
      return PathTooLong(directory);
    }
    Outcome descended = DescendFromPathFile(directory, run, searched);
    if (descended.ended()) return descended;
  }
  const std::string name = run.ProfileName.str();
  NoteSearched(searched, directory);
  profile_file = OpenForReading(run.paths, directory + name);
  for (std::string_view fixed : kFixedDirectories) {
    if (profile_file) break;
    directory = fixed;
    NoteSearched(searched, directory);
    profile_file = OpenForReading(run.paths, directory + name);
  }
  if (!profile_file) return MissingProfile(name);
  run.ProfileDir.AssignCut(directory);
  run.ProfilePath = directory + name;
  if (!PassesPathCheck(directory)) return Outcome::Fail(MessageText(Message::kInvalidPathUsage));
  return Outcome::GoOn();
}

}  // namespace

std::optional<std::string> PathFileDirectory(const PathMap& paths) {
  FilePtr path_file = OpenForReading(paths, kPathFile);
  if (!path_file) return std::nullopt;
  return DirectoryFromPathFile(path_file.get());
}

bool SearchesPrtgDirectories(const RunTexts& run, OutputMode mode) {
  return mode == OutputMode::kExeXml && !run.keywords.profile_as_typed;
}

std::string SearchedDirectoryText(const std::string& directory) {
  return directory.empty() ? "(the working directory)" : directory;
}

Outcome LocateProfile(RunTexts& run, OutputMode mode, FilePtr& profile_file,
                      std::vector<std::string>* searched) {
  if (!SearchesPrtgDirectories(run, mode)) {
    return OpenAsTyped(run, profile_file, searched);
  }
  run.ProfileDir.Clear();
  return SearchPrtgDirectories(run, profile_file, searched);
}

void PrintSearchedDirectories(const std::vector<std::string>& searched, std::FILE* out) {
  for (const std::string& directory : searched) {
    PrintReportLine("* Searched.........: " + SearchedDirectoryText(directory), out);
  }
}
