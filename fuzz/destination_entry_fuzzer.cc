// Fuzzes the destination file: the input is "SapRfc.PRD" in the working
// directory. Its entry PRD is looked up, and the connection is opened through
// it (against a stand-in RfcOpenEx that records its connect string), which
// must carry the profile's logon and then only whole KEY=value words.
#include "fuzz/fuzz_support.h"
#include "rfc/destination_entry.h"
#include "rfc/rfc_connection.h"

namespace {

std::string g_connect_string;

RfcConnectionHandle RFC_CALL RecordingOpenEx(const char* connect_string, RfcErrorInfoEx*) {
  g_connect_string = connect_string;
  return 1;
}

void CheckEntry(const std::vector<ConnectionParameter>& entry) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  for (const ConnectionParameter& parameter : entry) {
    // A whole key and a whole value of one line, each without its blanks.
    Require(!parameter.name.empty() && !parameter.value.empty());
    Require(parameter.name != "DEST");
    Require(parameter.name.find_first_of("=\n") == std::string::npos);
    Require(parameter.value.find('\n') == std::string::npos);
    for (const std::string& text : {parameter.name, parameter.value}) {
      Require(kBlanks.find(text.front()) == std::string_view::npos);
      Require(kBlanks.find(text.back()) == std::string_view::npos);
    }
    for (char c : parameter.name) Require(!(c >= 'a' && c <= 'z'));
  }
}

void CheckConnectString(std::string_view text) {
  constexpr std::string_view kLogon = "CLIENT=100 USER=MONITOR PASSWD=secret LANG=D";
  Require(text.starts_with(kLogon) && text.size() <= kMaxConnectString);
  std::string_view words = text.substr(kLogon.size());
  // Each further word: " KEY=value", the key of capitals, digits and "_",
  // no logon key again, the value without blanks or control characters.
  while (!words.empty()) {
    Require(words.front() == ' ');
    words.remove_prefix(1);
    std::string_view word = words.substr(0, words.find(' '));
    words.remove_prefix(word.size());
    std::size_t equals = word.find('=');
    Require(equals != std::string_view::npos && equals > 0 && equals + 1 < word.size());
    for (char c : word.substr(0, equals)) {
      Require((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    for (std::string_view logon : {"CLIENT=", "USER=", "PASSWD=", "LANG=", "DEST="}) {
      Require(!word.starts_with(logon));
    }
    for (char c : word) Require(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = AsText(data, size);
  auto entry = FindDestinationEntry(input, "prd");
  Require(entry.has_value() == FindDestinationEntry(input, "PRD").has_value());
  if (entry) CheckEntry(*entry);

  WriteHostFile(ScratchDirectory() / "SapRfc.PRD", input);
  RfcSession session;
  session.library.RfcOpenEx = RecordingOpenEx;
  ConnectionParameters profile;
  Require(profile.Destination.Assign("PRD") && profile.Client.Assign("100") &&
          profile.User.Assign("MONITOR") && profile.Password.Assign("secret"));
  ParameterKeywords keywords;
  g_connect_string.clear();
  RfcConnectionHandle handle;
  {
    InScratchDirectory open_there;
    handle = OpenRfcConnection(session, profile, ConnectionContext{PathMap{}, keywords, nullptr});
  }
  Require((handle != 0) == !g_connect_string.empty());
  if (handle != 0) {
    Require(entry.has_value());
    CheckConnectString(g_connect_string);
  }
  return 0;
}
