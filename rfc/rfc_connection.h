// Opening the RFC connection to the system of the current profile.
//
// Two ways: when a destination file "SapRfc." + destination lies in the
// working directory, the connection is opened with RfcOpenEx and a connect
// string that carries the profile's logon and the parameters of the
// destination's entry in that file (rfc/destination_entry.h); otherwise with
// RfcOpen and an options record built from the profile's values. The
// NetWeaver library takes the same values as name/value pairs
// (rfc/nwrfc_connection.h), planned here alike.
//
// Many runs may start at once in one working directory (a PRTG probe starts
// its sensors together). The destination file is only read, and nothing is
// written for the library to read: each open carries its own parameters, so
// no run waits for another's open, and none can be sent to the destination
// of another.
#ifndef KESTRELON_RFC_RFC_CONNECTION_H_
#define KESTRELON_RFC_RFC_CONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/fixed_text.h"
#include "base/host_files.h"
#include "base/parameter_keywords.h"
#include "base/progress.h"
#include "profile/system_profile.h"
#include "rfc/destination_entry.h"
#include "rfc/rfc_library.h"
#include "rfc/run_log.h"

/// The largest destination file that is read: 1 MiB.
inline constexpr std::uint64_t kMaxConnectionFileBytes = std::uint64_t{1024} * 1024;
/// The longest connect string handed to RfcOpenEx: what the library takes.
inline constexpr std::size_t kMaxConnectString = 1023;

/// Private copies of the profile values handed to RfcOpen; the records point
/// into them, so they live as long as the session.
struct OpenOptionTexts {
  FixedText<16> destination;
  FixedText<28> client;
  FixedText<40> user;
  /// Blank-padded to 10 characters; a longer password as it is, whole.
  FixedText<kMaxPasswordLength + 1> password;
  FixedText<24> language;
  FixedText<8> mode;
  FixedText<80> host;
  FixedText<52> system_number;
  FixedText<60> gateway_host;
  FixedText<52> gateway_service;
};

/// The RFC side of a run: the library, the connection, the run log and the
/// open records, which every open refills.
struct RfcSession {
  RfcLibrary library;
  RfcConnectionHandle RfcHandle = 0;
  RunLog log;
  OpenOptionTexts texts;
  RfcOpenOptions open_options{};
  RfcServerOptions server_options{};
  RfcGatewayOptions gateway_options{};
};

/// What the connection needs of the run besides the profile values.
struct ConnectionContext {
  const PathMap& paths;
  /// ",HOST=" and ",NO=" replace the profile's server; ",SYSLOG" writes
  /// the run log.
  const ParameterKeywords& keywords;
  std::FILE* out;  // the "* SapRfc.Ini" line goes here
  /// Whether that line is printed: only for a person watching the console.
  /// PRTG reads standard output as one XML document, which the line would
  /// break (before the document, or with its "<" inside the one a
  /// multi-system run has opened).
  bool announce_connection_file = false;
  /// When set, that line is kept here instead of printed: a process that
  /// measures for another leaves printing to its parent, which prints the
  /// lines of its systems in the order of its listing.
  std::string* kept_lines = nullptr;
  /// Told each step ("RfcOpen", "RfcOpenEx" or "RfcOpenConnection"), so that a watchdog can
  /// name the one that hangs.
  Progress* progress = nullptr;
  /// The name of the system's profile, for a refusal that names it.
  std::string_view profile_name = {};

  /// Tells `progress`, when there is one, the step the run now waits for.
  void MarkStep(std::string_view step) const {
    if (progress != nullptr) progress->SetStep(step);
  }
};

/// How an open goes: not at all, by the profile's values, or by the
/// destination's entry in the destination file.
enum class OpenWay { kNone, kProfile, kDestinationFile };

struct OpenPlan {
  OpenWay way = OpenWay::kNone;
  /// kDestinationFile: the profile's logon (CLIENT, USER, PASSWD, and LANG
  /// "D") followed by the entry's own parameters but its DEST and logon.
  std::vector<ConnectionParameter> parameters;
};

/// Fills the option texts and the open records from the profile, and finds
/// the way to open. kNone when a value does not fit its option text, or the
/// destination file cannot be read, holds no entry of the destination, or
/// one with a key or value that cannot be passed (a key not of capitals,
/// digits and "_", a value with a blank or a control character); a
/// destination file larger than kMaxConnectionFileBytes is not read, and
/// then `*refusal` (when given) gets ConnectionFileTooLarge's message. When
/// the destination file is used, its "* SapRfc.Ini" line is announced.
OpenPlan PlanRfcOpen(RfcSession& session, const ConnectionParameters& profile,
                     const ConnectionContext& context, std::string* refusal);

/// Opens the connection through the classic library (RfcOpen by the
/// profile, RfcOpenEx by a connect string of the destination's parameters)
/// and answers its handle; 0 when none was opened (the library refused, the plan is kNone, or the
/// connect string of the destination's parameters grows past kMaxConnectString).
/// When the library refused, `*refusal` (when given) gets Error 1011 with " - "
/// and RfcLastError's message, or Error 1011 alone when the library gives none.
RfcConnectionHandle OpenRfcConnection(RfcSession& session, const ConnectionParameters& profile,
                                      const ConnectionContext& context,
                                      std::string* refusal = nullptr);

/// The destination file of the profile's system in the working directory:
/// "SapRfc." + Destination.
std::string DestinationFileName(const ConnectionParameters& profile);

/// "Error 1113: Destination-File NAME too large...".
std::string ConnectionFileTooLarge(std::string_view file_name);

/// The system number of a text: the decimal number at its start after
/// leading blanks, 0 when it starts with no digit.
std::int32_t SystemNumber(std::string_view text);

#endif  // KESTRELON_RFC_RFC_CONNECTION_H_
