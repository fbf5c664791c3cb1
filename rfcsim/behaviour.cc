/*
 * Decides how a simulated system answers whichever library reaches it. The landscape is read once
 * and kept for the process. FindByHost and FindByGateway turn an open's address into a Target that
 * carries the chosen system, a partner text and a not-found status. CheckLogon runs that Target
 * through reachability, client, user, password and handler checks in a fixed order. Pause applies
 * a step's delay and then its configured crash or hang. DescribeOutcome and OutcomeMessage turn a
 * CallOutcome into landscape wording and an error message.
 */
#include "rfcsim/behaviour.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>

#include "rfcsim/journal.h"
#include "rfcsim/sim_text.h"

namespace rfcsim {
namespace {

// A missing file gives a default landscape and leaves the journal as it is. A parse error aborts,
// so no caller ever sees a half-read landscape. The journal setting is applied only after a
// successful parse.
Landscape ReadLandscape() {
  Landscape landscape;
  std::optional<std::string> text = ReadWholeFile(kLandscapeFile);
  if (!text) return landscape;
  std::string error;
  if (!ParseLandscape(*text, &landscape, &error)) {
    std::cerr << "rfcsim: " << kLandscapeFile << ": " << error << std::endl;
    std::abort();
  }
  EnableJournal(landscape.journal);
  return landscape;
}

// Pads to two digits for the gateway service name: 0 gives "00" and 7 gives "07". 42 and any
// longer number stay as they are.
std::string TwoDigits(int number) {
  std::string digits = Number(number);
  return digits.size() < 2 ? "0" + digits : digits;
}

std::string_view TextOrEmpty(const char* text) { return text ? text : ""; }

// Ends the process as a crashing library does: abort(), or a write through
// a null pointer.
[[noreturn]] void Crash(bool by_fault) {
  if (by_fault) {
#ifdef _WIN32
    // A real access violation, which only the unhandled-exception filter
    // sees. The address is read from a volatile, so that the compiler
    // cannot tell it is null and must keep the write.
    volatile std::uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
#else
    // The signal a write through a null pointer raises; raised outright,
    // since a sanitizer build would stop at the write itself.
    std::raise(SIGSEGV);
#endif
  }
  // Reached when `by_fault` is false, and also if the raised fault does not end the process, which
  // keeps the function noreturn.
  std::abort();
}

}  // namespace

const Landscape& ProcessLandscape() {
  // Initialised once, on the first call from any thread. It lives until the process ends, so the
  // SystemConfig pointers handed out in Target stay valid.
  static const Landscape landscape = ReadLandscape();
  return landscape;
}

Target FindByHost(const char* host, int sysnr) {
  Target target;
  // The partner text is built before the null check, so even a null host yields one: host
  // "sapprd01" with sysnr 0 gives "sapprd01:sapgw00", and a null host gives ":sapgw00".
  target.partner = std::string(TextOrEmpty(host)) + ":sapgw" + TwoDigits(sysnr);
  target.not_found =
      "rfcsim: no system with host " + QuoteText(host) + " and system number " + Number(sysnr);
  if (!host) return target;
  // The loop does not stop at a match, so when several systems share host and number the last one
  // in the landscape wins. Systems with an empty host never match.
  for (const SystemConfig& system : ProcessLandscape().systems) {
    if (!system.host.empty() && EqualNoCase(system.host, host) && system.sysnr == sysnr) {
      target.system = &system;
    }
  }
  return target;
}

Target FindByGateway(const char* gateway_host, const char* gateway_service) {
  Target target;
  target.partner =
      std::string(TextOrEmpty(gateway_host)) + ":" + std::string(TextOrEmpty(gateway_service));
  target.not_found = "rfcsim: no system with gateway host " + QuoteText(gateway_host) +
                     " and service " + QuoteText(gateway_service);
  if (!gateway_host || !gateway_service) return target;
  for (const SystemConfig& system : ProcessLandscape().systems) {
    // Unlike the host, the gateway service is compared with letter case.
    if (!system.gateway_host.empty() && EqualNoCase(system.gateway_host, gateway_host) &&
        system.gateway_service == gateway_service) {
      target.system = &system;
    }
  }
  return target;
}

LogonVerdict CheckLogon(const Target& target, std::string_view client, std::string_view user,
                        std::string_view password, PasswordPadding padding) {
  using Kind = LogonVerdict::Kind;
  const SystemConfig* system = target.system;
  const std::string not_reached = "partner '" + target.partner + "' not reached";
  if (!system) return {Kind::kNotReached, not_reached, target.not_found};
  const std::string sid = "rfcsim: system " + system->sid;
  // Unreachable is checked before any logon field, so such a system refuses whatever client, user
  // and password are given.
  if (system->open == OpenBehaviour::kUnreachable) {
    return {Kind::kNotReached, not_reached, sid + " is unreachable"};
  }
  client = TrimTrailingBlanks(client);
  user = TrimTrailingBlanks(user);
  // Only padded passwords lose trailing blanks: "secret  " matches "secret" through RfcOpen but
  // not through the connect string.
  if (padding == PasswordPadding::kBlankPadded) password = TrimTrailingBlanks(password);
  // The client is compared exactly after trimming; only the user ignores letter case.
  if (client != system->client) {
    return {Kind::kWrongClient,
            "Client " + std::string(client) + " is not available in this system",
            sid + " has client " + system->client};
  }
  if (!EqualNoCase(user, system->user) || password != system->password) {
    return {Kind::kWrongLogon, "Name or password is incorrect (repeat logon)",
            sid + " refuses user " + std::string(user) + " with this password"};
  }
  // The handler break comes only after a successful logon, so wrong credentials are reported
  // first.
  if (system->open == OpenBehaviour::kHandler) {
    return {Kind::kHandler, "connection to partner '" + target.partner + "' broken",
            sid + " calls the error handler during the open"};
  }
  // The default verdict is kOk with empty texts.
  return {};
}

void Pause(const SystemConfig* system, std::string_view step) {
  // The system's own delay, when set, replaces the landscape's; for the step "open" the open delay
  // then overrides both. With a landscape delay of 100, no system delay and an open delay of 500,
  // "open" waits 500 and every other step waits 100.
  int delay = system && system->delay_ms ? *system->delay_ms : ProcessLandscape().delay_ms;
  if (system && step == "open" && system->open_delay_ms) delay = *system->open_delay_ms;
  if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  if (system == nullptr || step.empty()) return;
  // Crash is tested before hang, so a step named by both crashes.
  if (system->crash == step) Crash(system->crash_by_fault);
  if (system->hang != step) return;
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

std::string DescribeOutcome(const CallOutcome& outcome) {
  std::string text;
  // kOk and kMissing return early, without the " on call"/" on receive" suffix the other kinds
  // get.
  switch (outcome.kind) {
    case CallOutcome::Kind::kOk:
      return "ok";
    case CallOutcome::Kind::kMissing:
      return "missing";
    case CallOutcome::Kind::kHandler:
      text = "handler";
      break;
    case CallOutcome::Kind::kFailure:
      text = "failure " + Number(outcome.code);
      break;
    case CallOutcome::Kind::kException:
      text = "exception " + outcome.exception;
      break;
  }
  return text + (outcome.on_call ? " on call" : " on receive");
}

std::string OutcomeMessage(const CallOutcome& outcome, std::string_view function) {
  const std::string name(function);
  switch (outcome.kind) {
    case CallOutcome::Kind::kOk:
      return {};
    case CallOutcome::Kind::kMissing:
      return "Function module \"" + name + "\" not found";
    case CallOutcome::Kind::kHandler:
      return "connection to partner broken during " + name;
    case CallOutcome::Kind::kFailure:
      // Codes 1 and 3 have their own wording; any other code, e.g. 2 for GET_CPU_ALL, gives
      // "GET_CPU_ALL failed with code 2".
      if (outcome.code == 1) return "connection to partner broken during " + name;
      if (outcome.code == 3) return outcome.exception + " raised by " + name;
      return name + " failed with code " + Number(outcome.code);
    case CallOutcome::Kind::kException:
      return "exception " + outcome.exception + " raised by " + name;
  }
  return {};
}

}  // namespace rfcsim
