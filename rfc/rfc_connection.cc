#include "rfc/rfc_connection.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "output/messages.h"
#include "rfc/destination_entry.h"
#include "rfc/rfc_record_text.h"

namespace {

const char* TextOrNull(const auto& text) { return text.empty() ? nullptr : text.c_str(); }

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

// Fills the option texts; false when a value does not fit its text, since a
// cut host, user or password would log on somewhere else or fail obscurely.
bool FillOptionTexts(OpenOptionTexts& texts, const ConnectionParameters& profile,
                     const ConnectionContext& context) {
  const std::optional<std::string>& host = context.keywords.host;
  const std::optional<std::string>& number = context.keywords.system_number;
  return texts.destination.Assign(profile.Destination.view()) &&
         texts.client.Assign(profile.Client.view()) &&
         texts.user.Assign(Padded(profile.User.view(), 12)) &&
         texts.password.Assign(Padded(profile.Password.view(), 10)) &&
         texts.language.Assign(profile.Language.view()) && texts.mode.Assign(profile.Mode.view()) &&
         texts.host.Assign(host ? *host : profile.Hostname.str()) &&
         texts.system_number.Assign(number ? *number : profile.Sysnr.str()) &&
         texts.gateway_host.Assign(profile.Gwhost.view()) &&
         texts.gateway_service.Assign(profile.Gwservice.view());
}

void FillOpenRecords(RfcSession& session) {
  const OpenOptionTexts& texts = session.texts;
  bool gateway_mode = texts.mode == "R/2";
  session.gateway_options = {TextOrNull(texts.gateway_host), TextOrNull(texts.gateway_service)};
  // An empty system number text leaves the previous number in place.
  if (!texts.system_number.empty()) {
    session.server_options.system_number = SystemNumber(texts.system_number.view());
  }
  session.server_options.host = TextOrNull(texts.host);
  session.server_options.gateway_host = TextOrNull(texts.gateway_host);
  session.server_options.gateway_service = TextOrNull(texts.gateway_service);
  session.open_options = {
      texts.destination.c_str(),
      gateway_mode ? 1 : 0,
      gateway_mode ? static_cast<const void*>(&session.gateway_options)
                   : static_cast<const void*>(&session.server_options),
      texts.client.c_str(),
      texts.user.c_str(),
      texts.password.c_str(),
      texts.language.c_str(),
      0,
  };
}

// The logon words of the connect string come from the profile; an entry's
// own are left out, as is its "DEST=", which would send the library to a
// "SapRfc.ini" of its own finding.
bool IsLogonKey(std::string_view key) {
  return key == "CLIENT" || key == "USER" || key == "PASSWD" || key == "LANG" || key == "DEST";
}

bool IsKeyCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A connect string is blank-separated words of text: a key or a value that
// would break into two words (or add one), or that holds a control
// character (a zero byte would end the whole string there), cannot be
// passed.
bool FitsConnectString(const ConnectionParameter& parameter) {
  auto is_word_character = [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; };
  return std::ranges::all_of(parameter.name, IsKeyCharacter) &&
         std::ranges::all_of(parameter.value, is_word_character);
}

// The profile's logon followed by the entry's parameters; nullopt when a
// parameter cannot be passed.
std::optional<std::vector<ConnectionParameter>> DestinationParameters(
    const ConnectionParameters& profile, const std::vector<ConnectionParameter>& entry) {
  std::vector<ConnectionParameter> parameters = {{"CLIENT", profile.Client.str()},
                                                 {"USER", profile.User.str()},
                                                 {"PASSWD", profile.Password.str()},
                                                 {"LANG", "D"}};
  for (const ConnectionParameter& parameter : entry) {
    if (IsLogonKey(parameter.name)) continue;
    if (!FitsConnectString(parameter)) return std::nullopt;
    parameters.push_back(parameter);
  }
  return parameters;
}

// The words of the connect string; nullopt when it grows past what the
// library takes.
std::optional<std::string> ConnectString(const std::vector<ConnectionParameter>& parameters) {
  std::string text;
  for (const ConnectionParameter& parameter : parameters) {
    if (!text.empty()) text += ' ';
    text += parameter.name + "=" + parameter.value;
  }
  if (text.size() > kMaxConnectString) return std::nullopt;
  return text;
}

// The whole destination file; nullopt when it cannot be read or is larger
// than kMaxConnectionFileBytes.
std::optional<std::string> ReadDestinationFile(std::FILE* destination_file) {
  std::string text;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, destination_file)) > 0) {
    // A file that grew past the bound since it was measured is not read.
    if (text.size() + got > kMaxConnectionFileBytes) return std::nullopt;
    text.append(chunk, got);
  }
  if (std::ferror(destination_file)) return std::nullopt;
  return text;
}

// A destination file holds a few destinations: one larger than the bound
// is no destination file.
bool FitsConnectionFile(std::FILE* destination_file) {
  std::optional<std::uint64_t> size = FileSize(destination_file);
  return size && *size <= kMaxConnectionFileBytes;
}

// The logon and entry parameters of the destination's entry; nullopt when
// the file cannot be read, holds no entry of the destination, or the entry
// cannot be passed.
std::optional<std::vector<ConnectionParameter>> ReadDestinationEntry(
    std::FILE* destination_file, const ConnectionParameters& profile) {
  std::optional<std::string> file_text = ReadDestinationFile(destination_file);
  if (!file_text) return std::nullopt;
  std::optional<std::vector<ConnectionParameter>> entry =
      FindDestinationEntry(*file_text, profile.Destination.view());
  if (!entry) return std::nullopt;
  return DestinationParameters(profile, *entry);
}

// Prints (or keeps) the line that tells a person at the console that the
// destination file is used.
void AnnounceConnectionFile(const ConnectionContext& context, const ConnectionParameters& profile) {
  if (!context.announce_connection_file) return;
  std::string line = "* SapRfc.Ini.......: " + profile.Destination.str() + "<\n";
  if (context.kept_lines != nullptr) {
    context.kept_lines->append(line);
  } else {
    std::fputs(line.c_str(), context.out);
  }
}

// Error 1011 for an open the library refused, with the library's own reason
// ("Name or password is incorrect") when it gives one: otherwise that reason
// would stand only in the trace file.
std::string OpenRefusal(const RfcLibrary& rfc, const ConnectionParameters& profile) {
  RfcErrorInfo error{};
  rfc.RfcLastError(&error);
  std::string text = MessageText(Message::kRfcOpenFailed, {profile.Destination.view()});
  std::string_view reason = RfcRecordText(error.message);
  if (!reason.empty()) text.append(" - ").append(reason);
  return text;
}

}  // namespace

std::int32_t SystemNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  std::int32_t number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (number > (INT32_MAX - 9) / 10) break;  // more digits than a system number has
    number = number * 10 + (text[at] - '0');
  }
  return number;
}

std::string DestinationFileName(const ConnectionParameters& profile) {
  return "SapRfc." + profile.Destination.str();
}

std::string ConnectionFileTooLarge(std::string_view file_name) {
  return MessageText(Message::kDestinationFileTooLarge, {file_name});
}

OpenPlan PlanRfcOpen(RfcSession& session, const ConnectionParameters& profile,
                     const ConnectionContext& context, std::string* refusal) {
  if (!FillOptionTexts(session.texts, profile, context)) return {};
  FillOpenRecords(session);

  const std::string destination_name = DestinationFileName(profile);
  FilePtr destination_file = OpenForReading(context.paths, destination_name);
  if (!destination_file) return {OpenWay::kProfile, {}};
  if (!FitsConnectionFile(destination_file.get())) {
    if (refusal != nullptr) *refusal = ConnectionFileTooLarge(destination_name);
    return {};
  }
  AnnounceConnectionFile(context, profile);
  std::optional<std::vector<ConnectionParameter>> parameters =
      ReadDestinationEntry(destination_file.get(), profile);
  if (!parameters) return {};
  return {OpenWay::kDestinationFile, std::move(*parameters)};
}

RfcConnectionHandle OpenRfcConnection(RfcSession& session, const ConnectionParameters& profile,
                                      const ConnectionContext& context, std::string* refusal) {
  OpenPlan plan = PlanRfcOpen(session, profile, context, refusal);
  const RfcLibrary& rfc = session.library;
  if (plan.way == OpenWay::kProfile) {
    context.MarkStep("RfcOpen");
    RfcConnectionHandle handle = rfc.RfcOpen(&session.open_options);
    WriteRunLog(session.log, context.paths, context.keywords.syslog,
                static_cast<std::int32_t>(handle), "RfcOpen called", "");
    if (handle == 0 && refusal != nullptr) *refusal = OpenRefusal(rfc, profile);
    return handle;
  }
  if (plan.way != OpenWay::kDestinationFile) return 0;
  context.MarkStep("RfcOpenEx");
  std::optional<std::string> connect_string = ConnectString(plan.parameters);
  if (!connect_string) return 0;
  // The library may write the whole extended record; the program does not
  // read it (RfcLastError tells the failure report what went wrong).
  RfcErrorInfoEx error_info{};
  RfcConnectionHandle handle = rfc.RfcOpenEx(connect_string->c_str(), &error_info);
  WriteRunLog(session.log, context.paths, context.keywords.syslog,
              static_cast<std::int32_t>(handle), "RfcOpenEx called", "");
  if (handle == 0 && refusal != nullptr) *refusal = OpenRefusal(rfc, profile);
  return handle;
}
