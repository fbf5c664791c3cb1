// Runs that share one working directory, as the sensors of a PRTG probe do:
// many programs started at once, opening through destination files, each
// opens its own system, none waits for another's open, and none writes a
// file for the library to read; files and links planted at the names an
// older program wrote stay untouched.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/e2e/expected_output.h"
#include "tests/e2e/landscape.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/sample_files.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

/// One of the systems the runs measure: its destination file and its
/// profile name the same host and system number, and its system information
/// a SYSID of its own, so the document shows which system was measured.
struct Destination {
  std::string name;
  std::string host;
  std::string sysnr;

  std::string Entry() const { return SapRfcEntry(name, host, sysnr); }
  SimSystem System() const { return SystemAt(name, host, sysnr).Set("SYSID", name); }
  HostFile Profile() const {
    return ListedProfile(kProgramFilesDir, name + ".P00", name, host, sysnr);
  }
  std::string Document() const {
    std::string sid = name + std::string(8 - name.size(), ' ');
    return XmlMeasurement(ResultText(name, "DB4", "20240115", "083000", sid), {"0", "0", "0", "0"},
                          "MByte");
  }
};

const Destination kPrd{"PRD", "sapprd", "00"};
const Destination kQas{"QAS", "sapqas", "01"};

/// The names in the working directory of `root` that start with
/// "SapRfc.ini": files written for the library, drafts or locks.
std::vector<std::string> SharedFiles(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(root / kWorkDir, ignored)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("SapRfc.ini")) names.push_back(name);
  }
  return names;
}

TEST(ConcurrentRuns, SensorsStartedTogetherWithSlowOpensAllMeasure) {
  // 40 sensors at once, half PRD, half QAS, all through destination files,
  // each open taking 0.4 s. Runs that took turns at a shared "SapRfc.ini"
  // failed here after waiting 10 s for it (14 of 40); a run whose open met
  // the other destination would fail too, since each entry names its own
  // partner only. Under Wine, where a start costs far more, 20 at once.
  const int runs_at_once = RunsWindowsProgram() ? 20 : 40;
  auto slow = [](const Destination& destination) {
    return destination.System().Set("open_delay_ms", "400");
  };
  SharedTree tree({LandscapeText().Add(slow(kPrd)).Add(slow(kQas)).File(), kPrd.Profile(),
                   kQas.Profile(), DestinationFile("PRD", kPrd.Entry()),
                   DestinationFile("QAS", kQas.Entry())});
  ASSERT_TRUE(tree.ok());
  std::vector<std::vector<std::string>> runs;
  std::vector<const Destination*> measured;
  for (int i = 0; i < runs_at_once; ++i) {
    measured.push_back(i % 2 == 0 ? &kPrd : &kQas);
    runs.push_back({measured.back()->name});
  }
  std::vector<ProgramResult> results = tree.RunTogether(runs);
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i) + " (" + measured[i]->name + ")");
    ExpectOutput(results[i], measured[i]->Document(), 0);
  }
  EXPECT_EQ(SharedFiles(tree.root()), std::vector<std::string>{});
}

TEST(ConcurrentRuns, OneSlowOpenHoldsUpNoOtherSystem) {
  // A listing measured four at a time whose first system takes 11 s to
  // open (an unreachable host holds an open for a network time-out). The
  // others open at once beside it; when they had to wait for the first
  // system's open, they failed after 10 s.
  const std::string dir(kProgramFilesDir);
  const Destination systems[] = {{"SLO", "sapslo", "03"}, kPrd, kQas, {"DEV", "sapdev", "02"}};
  LandscapeText landscape;
  std::vector<HostFile> files = {
      {dir + "Quadrant.Prf", ItemLine("SLO.P00#PRD.P00#QAS.P00#DEV.P00#") + "\n"}};
  for (const Destination& system : systems) {
    SimSystem simulated = system.System();
    if (system.name == "SLO") simulated.Set("open_delay_ms", "11000");
    landscape.Add(simulated);
    files.push_back(system.Profile());
    files.push_back(DestinationFile(system.name, system.Entry()));
  }
  files.push_back(landscape.File());
  ProgramResult result = RunProgram(files, {"--parallel=4", "x", "ITEM=North"});
  ExpectOutput(result, std::string(kXmlOpening) + XmlSummary(SummaryCounts("North", 4, 4, 0)), 0);
}

/// Puts a link at `link` (a host path under the drive root, in the place of
/// any file laid out there) to `target`.
TreePreparation LinkAt(std::string link, std::string target) {
  return [link, target](const fs::path& root) {
    std::error_code error;
    fs::remove(root / link, error);
    fs::create_symlink(root / target, root / link, error);
    return !error;
  };
}

TEST(ConcurrentRuns, PlantedLinksAreNotFollowed) {
  // Links at the names an older program wrote in the working directory: the
  // shared "SapRfc.ini", its draft and its lock. Nothing is written through
  // them, whether their target is there or not.
  static const std::string kTarget = "C/outside/precious.txt";
  static const std::string kMissingTarget = "C/outside/none.txt";
  static const std::string kPrecious = "not to be written\n";
  for (const std::string& link :
       {std::string(kSapRfcIniFile), std::string(kWorkDir) + "SapRfc.ini.new",
        std::string(kWorkDir) + "SapRfc.ini.lock"}) {
    for (const std::string& target : {kTarget, kMissingTarget}) {
      SCOPED_TRACE(link + " to " + target);
      std::map<std::string, std::string> left;
      ProgramResult result =
          RunProgramInPreparedTree({LandscapeWith(kPrd.System()),
                                    kPrd.Profile(),
                                    DestinationFile("PRD", kPrd.Entry()),
                                    {kTarget, kPrecious}},
                                   LinkAt(link, target), {"PRD"}, {kTarget, kMissingTarget}, &left);
      ExpectOutput(result, kPrd.Document(), 0);
      EXPECT_EQ(left[kTarget], kPrecious);
      EXPECT_FALSE(left.contains(kMissingTarget)) << "the missing target was created";
    }
  }
}

}  // namespace
