// RfcOpen, RfcOpenEx and RfcClose: finding the system an open addresses,
// the logon, and the connections that are open.
#include <optional>
#include <string>

#include "rfcsim/checks.h"
#include "rfcsim/destination_file.h"
#include "rfcsim/journal.h"
#include "rfcsim/sim_text.h"
#include "rfcsim/simulator.h"

namespace rfcsim {

// ---- Opening and closing.

RfcConnectionHandle Simulator::Logon(std::string_view operation, const Target& target,
                                     std::string_view client, std::string_view user,
                                     std::string_view password, PasswordPadding padding,
                                     bool* call_handler) {
  // CheckLogon judges target and credentials; only kOk creates a connection.
  LogonVerdict verdict = CheckLogon(target, client, user, password, padding);
  std::string_view key;
  switch (verdict.kind) {
    case LogonVerdict::Kind::kOk: {
      // Handles start at 1 and only grow, so a closed handle is never issued again and 0 can mean
      // failure.
      RfcConnectionHandle handle = next_connection_++;
      connections_[handle] = Connection{target.system, {}};
      return handle;
    }
    case LogonVerdict::Kind::kNotReached:
      key = "RFC_ERROR_COMMUNICATION";
      break;
    case LogonVerdict::Kind::kWrongClient:
    case LogonVerdict::Kind::kWrongLogon:
      key = "RFC_ERROR_LOGON_FAILURE";
      break;
    // Reported as a communication error like kNotReached, but the caller also calls the error
    // handler after journaling the open.
    case LogonVerdict::Kind::kHandler:
      key = "RFC_ERROR_COMMUNICATION";
      *call_handler = true;
      break;
  }
  // No connection exists, so the trace gets handle 0 and the open answers 0.
  FailRemote(target.system, 0, key, operation, std::move(verdict.message),
             std::move(verdict.internal_status));
  return 0;
}

RfcConnectionHandle Simulator::Open(RfcOpenOptions* options) {
  if (!options) ReportMismatch("RfcOpen options=null", "RfcOpen: no options record");
  std::string line =
      "RfcOpen dest=" + QuoteText(options->destination) + " mode=" + Number(options->mode);
  const RfcServerOptions* server = nullptr;
  const RfcGatewayOptions* gateway = nullptr;
  // The type of the connection record follows the mode: 0 is server options with host and system
  // number, 1 gateway options; any other mode leaves both pointers null and is refused below.
  if (!options->connection) {
    line += " connection=null";
  } else if (options->mode == 0) {
    server = static_cast<const RfcServerOptions*>(options->connection);
    line += " host=" + QuoteText(server->host) + " sysnr=" + Number(server->system_number) +
            " gwhost=" + QuoteText(server->gateway_host) +
            " gwservice=" + QuoteText(server->gateway_service);
  } else if (options->mode == 1) {
    gateway = static_cast<const RfcGatewayOptions*>(options->connection);
    line += " gwhost=" + QuoteText(gateway->gateway_host) +
            " gwservice=" + QuoteText(gateway->gateway_service);
  }
  line += " client=" + QuoteText(options->client) + " user=" + QuoteText(options->user) +
          " password=" + QuoteText(options->password) + " lang=" + QuoteText(options->language) +
          " trace=" + Number(options->trace);

  // Checks run in order and only the first problem is reported: a bad mode, then missing
  // connection options, then a missing text.
  std::string mismatch;
  if (options->mode != 0 && options->mode != 1) {
    mismatch = "RfcOpen: mode " + Number(options->mode) + " is neither 0 nor 1";
  } else if (!options->connection) {
    mismatch = "RfcOpen: no connection options for mode " + Number(options->mode);
  } else if (!options->destination || !options->client || !options->user || !options->password ||
             !options->language) {
    mismatch = "RfcOpen: destination, client, user, password and language must be texts";
  }
  if (!mismatch.empty()) ReportMismatch(line, mismatch);

  // Reached only without a mismatch, so exactly one of server and gateway is set.
  Target target = server ? FindByHost(server->host, server->system_number)
                         : FindByGateway(gateway->gateway_host, gateway->gateway_service);
  bool call_handler = false;
  // RfcOpen's password is checked blank-padded, RfcOpenEx's as it is.
  RfcConnectionHandle handle =
      Logon("RfcOpen", target, options->client, options->user, options->password,
            PasswordPadding::kBlankPadded, &call_handler);
  WriteJournal(line + " -> " + Number(handle));
  if (call_handler) CallErrorHandler("RfcOpen");
  // The "open" delay applies only when a handle was issued.
  Pause(target.system, handle != 0 ? "open" : "");
  return handle;
}

RfcConnectionHandle Simulator::OpenByConnectString(std::string_view connect_string,
                                                   bool* call_handler) {
  constexpr std::string_view kOperation = "RfcOpenEx";
  ConnectFields words;
  // A word without "=" fails the whole open with that word in the message; no system is known, so
  // nothing is traced.
  if (std::string word; !ParseConnectString(connect_string, &words, &word)) {
    Fail("RFC_ERROR_PROGRAM", kOperation, "invalid connect string: " + word,
         "rfcsim: a word without \"=\" in the connect string");
    return 0;
  }
  const std::string& dest = words["DEST"];
  std::optional<Destination> destination = DestinationOf(words);
  std::string source = "the connect string";
  // With DEST, the partner comes from the destination file, read anew at each open; a missing file
  // and a missing entry both report the destination as not found, with different internal
  // statuses.
  if (!dest.empty()) {
    // As the library does, DEST= sends it to the destination file.
    std::optional<std::string> text = ReadWholeFile(kDestinationFile);
    if (!text) {
      Fail("RFC_ERROR_PROGRAM", kOperation, "destination " + dest + " not found",
           std::string("rfcsim: no ") + kDestinationFile + " in the working directory");
      return 0;
    }
    destination = FindDestination(*text, dest);
    if (!destination) {
      Fail("RFC_ERROR_PROGRAM", kOperation, "destination " + dest + " not found",
           std::string("rfcsim: no DEST=") + dest + " in " + kDestinationFile);
      return 0;
    }
    source = "DEST=" + dest + " in " + kDestinationFile;
  }
  Target target;
  // Host and system number win when both kinds of partner are given, e.g. ASHOST, SYSNR and GWHOST
  // together address by host; a SYSNR of 0 still counts, as only its presence is tested.
  if (!destination->host.empty() && destination->sysnr) {
    target = FindByHost(destination->host.c_str(), *destination->sysnr);
  } else if (!destination->gateway_host.empty() && !destination->gateway_service.empty()) {
    target = FindByGateway(destination->gateway_host.c_str(), destination->gateway_service.c_str());
  } else {
    Fail("RFC_ERROR_PROGRAM", kOperation, "no partner given",
         "rfcsim: " + source + " gives neither ASHOST and SYSNR nor GWHOST and GWSERV");
    return 0;
  }
  // Client, user and password always come from the connect string, even when DEST supplies the
  // partner.
  return Logon(kOperation, target, words["CLIENT"], words["USER"], words["PASSWD"],
               PasswordPadding::kAsItIs, call_handler);
}

RfcConnectionHandle Simulator::OpenEx(const char* connect_string, RfcErrorInfoEx* error_info) {
  std::string line = "RfcOpenEx connect=" + QuoteText(connect_string);
  if (!connect_string || !error_info) {
    ReportMismatch(line,
                   !connect_string ? "RfcOpenEx: no connect string" : "RfcOpenEx: no error record");
  }
  bool call_handler = false;
  RfcConnectionHandle handle = OpenByConnectString(connect_string, &call_handler);
  // Only a failed open passes last_error_ to the extended record; a success passes null.
  FillErrorInfoEx(handle == 0 ? &last_error_ : nullptr, error_info);
  WriteJournal(line + " -> " + Number(handle));
  if (call_handler) CallErrorHandler("RfcOpenEx");
  // The system is found from the new handle, so a failed open pauses without one.
  auto connection = connections_.find(handle);
  Pause(connection == connections_.end() ? nullptr : connection->second.system, "open");
  return handle;
}

Simulator::Connection& Simulator::OpenConnection(RfcConnectionHandle connection,
                                                 std::string_view what,
                                                 const std::string& journal_line) {
  // Returns through found, relying on ReportMismatch not returning for a handle that is not open.
  auto found = connections_.find(connection);
  if (found == connections_.end()) {
    ReportMismatch(journal_line,
                   std::string(what) + ": connection " + Number(connection) + " is not open");
  }
  return found->second;
}

void Simulator::Close(RfcConnectionHandle connection) {
  const std::string line = "RfcClose handle=" + Number(connection);
  // Closing "no connection" is allowed: a failure report closes handle 0.
  const SystemConfig* system = nullptr;
  // Any other handle must be open; erasing it drops any pending call with it and makes later use
  // of the handle a mismatch.
  if (connection != 0) {
    system = OpenConnection(connection, "RfcClose", line).system;
    connections_.erase(connection);
  }
  WriteJournal(line);
  Pause(system, "close");
}
}  // namespace rfcsim
