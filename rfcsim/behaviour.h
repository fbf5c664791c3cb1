// How a simulated system behaves, whichever library reaches it: the
// process's landscape, the system an open addresses and whether its logon
// holds, the delay, hang and crash of a step, and the texts that tell a
// call's outcome. The classic library's Simulator and the NetWeaver
// library's NwSimulator both build on it, so that one landscape gives the
// same systems, the same failures and the same messages through either.
#ifndef KESTRELON_RFCSIM_BEHAVIOUR_H_
#define KESTRELON_RFCSIM_BEHAVIOUR_H_

#include <string>
#include <string_view>

#include "rfcsim/landscape.h"

namespace rfcsim {

/// The landscape of the process, read from kLandscapeFile at the first use,
/// which also switches the journal on when the file says so. A file that
/// does not parse ends the process with its fault on standard error; no
/// file means a landscape without systems.
const Landscape& ProcessLandscape();

/// The system an open addresses, and how it was addressed.
struct Target {
  const SystemConfig* system = nullptr;  // nullptr: no system is there
  std::string partner;                   // "host:sapgwNN" or "gwhost:gwservice"
  std::string not_found;                 // the internal status when no system was found
};

/// The system with this host (letter case ignored) and system number; a
/// null host finds none.
Target FindByHost(const char* host, int sysnr);
/// The system with this gateway host (letter case ignored) and service; a
/// null text finds none.
Target FindByGateway(const char* gateway_host, const char* gateway_service);

/// What a logon comes to, in the words both libraries use.
struct LogonVerdict {
  enum class Kind {
    kOk,
    kNotReached,   // no system, or `open = unreachable`
    kWrongClient,  // the system has another client
    kWrongLogon,   // user or password differ
    kHandler,      // `open = handler`: the connection breaks after the logon
  };
  Kind kind = Kind::kOk;
  std::string message;          // e.g. "Name or password is incorrect (repeat logon)"
  std::string internal_status;  // what in the landscape caused it
};

/// How an open hands over the password: RfcOpen blank-padded, as the
/// fixed-width fields of its records are; the connect string and the
/// NetWeaver library's parameters as it is.
enum class PasswordPadding { kBlankPadded, kAsItIs };

/// Logs on to `target`. Client and user are compared after their trailing
/// blanks are removed, the user without regard to letter case; the password
/// exactly, as SAP compares it, after removing the trailing blanks only when
/// they are padding.
LogonVerdict CheckLogon(const Target& target, std::string_view client, std::string_view user,
                        std::string_view password, PasswordPadding padding);

/// Waits the delay of `system` (the landscape's when nullptr or when the
/// system sets none; its open delay for the step "open"). Then, when `step`
/// is the system's crashing step, ends the process as a crashing library
/// does (abort(), or a segmentation fault); when it is its hanging step,
/// waits until something outside ends the process.
void Pause(const SystemConfig* system, std::string_view step = {});

/// How a function module's outcome is written in the landscape, e.g.
/// "failure 1 on call" or "missing".
std::string DescribeOutcome(const CallOutcome& outcome);

/// The message a failed call leaves, e.g. "connection to partner broken
/// during GET_CPU_ALL" or "exception NO_DATA raised by DB02_DB4_GET_INFO";
/// empty for `ok`.
std::string OutcomeMessage(const CallOutcome& outcome, std::string_view function);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_BEHAVIOUR_H_
