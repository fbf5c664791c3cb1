/*
 * Builds the exact output the program is expected to print and checks real runs against it.
 * Expected documents are assembled as strings (escaped text, error documents, a summary end with
 * four count channels). ExpectOutput compares them byte for byte after MaskTimes has replaced
 * every time in the real output. The error and summary checks also parse the output with pugixml
 * through ParsePrtg. HasOnlyXmlCharacters adds the UTF-8 and XML 1.0 character rules that pugixml
 * leaves unchecked.
 */
#include "tests/e2e/expected_output.h"

#include <algorithm>
#include <cctype>

#include "pugixml.hpp"

namespace {

// The cast matters because std::isdigit is undefined for negative values, which a plain char holds
// for bytes 0x80 and up where char is signed.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

/// True when `text` holds a time "DD:DD:DD" at `at`.
bool TimeAt(std::string_view text, std::size_t at) {
  // A time needs all 8 characters inside the text: at 0 in the 8-character text "12:34:56", 0 + 8
  // equals the size and passes.
  if (at + 8 > text.size()) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    char c = text[at + i];
    // Offsets 2 and 5 must be colons and the rest any digits, so "99:99:99" counts as a time too.
    bool ok = (i == 2 || i == 5) ? c == ':' : IsDigit(c);
    if (!ok) return false;
  }
  return true;
}

/// Parses `document` and finds its Prtg element.
::testing::AssertionResult ParsePrtg(std::string_view document, pugi::xml_document& parsed,
                                     pugi::xml_node& prtg) {
  // The explicit length and forced UTF-8 let a string_view that is not null-terminated be parsed
  // as it stands.
  pugi::xml_parse_result parse = parsed.load_buffer(document.data(), document.size(),
                                                    pugi::parse_default, pugi::encoding_utf8);
  if (!parse) {
    return ::testing::AssertionFailure() << "not well-formed XML (" << parse.description()
                                         << " at offset " << parse.offset << "):\n"
                                         << document;
  }
  // A missing element yields an empty node, which tests false. Leading newlines before <Prtg> are
  // whitespace the parser skips.
  prtg = parsed.child("Prtg");
  if (!prtg) {
    return ::testing::AssertionFailure() << "no Prtg element in:\n" << document;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  // Only the three characters named are replaced. Quotes stay as they are, since the text only
  // goes into element content.
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ErrorDocument(std::string_view message) {
  return "<Prtg>\n<Error>1</Error>\n<Text>" + XmlEscaped(message) + "</Text>\n</Prtg>\n";
}

std::string ErrorInsideDocument(std::string_view message) {
  return "<Error>1</Error>\n<Text>" + XmlEscaped(message) + "</Text>\n</Prtg>\n";
}

std::string MaskTimes(std::string_view text) {
  std::string masked(text);
  // The replacement has the same length and holds no digits, so later offsets stay valid and a
  // masked time never matches again: "12:34:56:78" becomes "HH:MM:SS:78".
  for (std::size_t at = 0; at + 8 <= masked.size(); ++at) {
    if (TimeAt(masked, at)) masked.replace(at, 8, "HH:MM:SS");
  }
  return masked;
}

::testing::AssertionResult ParsesAsErrorDocument(std::string_view document,
                                                 std::string_view message) {
  pugi::xml_document parsed;
  pugi::xml_node prtg;
  ::testing::AssertionResult found = ParsePrtg(document, parsed, prtg);
  if (!found) return found;
  // A missing Error or Text element reads as "", so the failure message shows an empty value.
  std::string error = prtg.child("Error").text().get();
  std::string text = prtg.child("Text").text().get();
  if (error != "1") {
    return ::testing::AssertionFailure() << "Prtg/Error is \"" << error << "\"";
  }
  if (text != message) {
    return ::testing::AssertionFailure()
           << "Prtg/Text reads \"" << text << "\", expected \"" << message << "\"";
  }
  return ::testing::AssertionSuccess();
}

std::vector<std::string> ParsedChannels(std::string_view document) {
  pugi::xml_document parsed;
  pugi::xml_node prtg;
  ::testing::AssertionResult found = ParsePrtg(document, parsed, prtg);
  // The failure is recorded but the function returns an empty list, so the caller's own comparison
  // still runs.
  EXPECT_TRUE(found);
  std::vector<std::string> channels;
  if (!found) return channels;
  for (pugi::xml_node result : prtg.children("Result")) {
    std::string line;
    for (pugi::xml_node element : result.children()) {
      // Pairs are joined by one blank in document order, e.g. "Channel=Systems Unit=Count
      // Value=3".
      if (!line.empty()) line += " ";
      line += std::string(element.name()) + "=" + element.text().get();
    }
    channels.push_back(line);
  }
  return channels;
}

::testing::AssertionResult ParsesWithText(std::string_view document, std::string_view message) {
  pugi::xml_document parsed;
  pugi::xml_node prtg;
  ::testing::AssertionResult found = ParsePrtg(document, parsed, prtg);
  if (!found) return found;
  std::string text = prtg.child("Text").text().get();
  if (text != message) {
    return ::testing::AssertionFailure()
           << "Prtg/Text reads \"" << text << "\", expected \"" << message << "\"";
  }
  return ::testing::AssertionSuccess();
}

void ExpectErrorDocument(const ProgramResult& result, std::string_view message,
                         std::string_view before) {
  ExpectOutput(result, std::string(before) + ErrorDocument(message), 2);
  // Masking keeps lengths, so the document starts where `before` ends.
  std::string_view document = result.out;
  // ExpectOutput has already reported any mismatch. std::min only keeps remove_prefix within
  // bounds when the output is shorter than `before`.
  document.remove_prefix(std::min(before.size(), document.size()));
  EXPECT_TRUE(ParsesAsErrorDocument(document, message));
}

void ExpectErrorInsideDocument(const ProgramResult& result, std::string_view message,
                               std::string_view before) {
  ExpectOutput(result, std::string(before) + ErrorInsideDocument(message), 2);
  std::string_view inside = result.out;
  inside.remove_prefix(std::min(before.size(), inside.size()));
  // The opening "<Prtg>" belongs to `before`, so it is put back in front for the remainder to
  // parse as one document.
  EXPECT_TRUE(ParsesAsErrorDocument("<Prtg>\n" + std::string(inside), message));
}

void ExpectOutput(const ProgramResult& result, std::string_view expected, int exit_code) {
  // Only the real output is masked: expectations already carry "HH:MM:SS". Standard error is shown
  // to explain a mismatch.
  EXPECT_EQ(MaskTimes(result.out), expected) << "standard error:\n" << result.err;
  EXPECT_EQ(result.exit_code, exit_code);
}

::testing::AssertionResult HasOnlyXmlCharacters(std::string_view document) {
  std::size_t at = 0;
  while (at < document.size()) {
    const auto lead = static_cast<unsigned char>(document[at]);
    // The length of the sequence and the smallest code point it may carry
    // (a longer form of a smaller one is not UTF-8).
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // The lead byte's payload bits start the code point. A length of 0 leaves `ok` false below, so
    // its value does not matter.
    char32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1F
                    : length == 3 ? lead & 0x0F
                                  : lead & 0x07;
    // 0xC0, 0xC1 and 0xF5 and up have no length and fail, as does a continuation byte met as a
    // lead.
    bool ok = length != 0 && at + length <= document.size();
    for (std::size_t i = 1; ok && i < length; ++i) {
      const auto next = static_cast<unsigned char>(document[at + i]);
      ok = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Two-byte forms need no floor, since a lead of at least 0xC2 already gives at least 0x80. E0
    // 80 80 decodes to 0 and fails the 0x800 floor.
    const char32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0;
    // Code points above 0x10FFFF and the surrogates D800 to DFFF are not characters in UTF-8.
    ok = ok && code >= smallest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    // XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
    ok = ok && (code == 0x9 || code == 0xA || code == 0xD ||
                (code >= 0x20 && code != 0xFFFE && code != 0xFFFF));
    if (!ok) {
      // The lead byte is printed as two hex digits, e.g. 0x01 for a control character.
      static constexpr char kHex[] = "0123456789ABCDEF";
      return ::testing::AssertionFailure()
             << "byte 0x" << kHex[lead >> 4] << kHex[lead & 0xF] << " at offset " << at
             << " is no character that XML 1.0 allows in a UTF-8 document:\n"
             << document;
    }
    at += length;
  }
  return ::testing::AssertionSuccess();
}

void ExpectOrderlyEnd(const ProgramResult& result) {
  EXPECT_FALSE(result.timed_out) << "the program hung";
  // An exit code of 128 + N is the shell's way of reporting death by signal N.
  EXPECT_TRUE(result.exit_code >= 0 && result.exit_code <= 2)
      << "exit code " << result.exit_code << " (128 + N: killed by signal N)";
  EXPECT_EQ(result.err, "") << "the program wrote on standard error";
}

namespace {

// The number after `key` in a summary message.
int CountAfter(std::string_view message, std::string_view key) {
  // rfind takes the last occurrence, so an item name holding the key does not mislead the count.
  std::size_t at = message.rfind(key);
  EXPECT_NE(at, std::string_view::npos) << key << " in " << message;
  if (at == std::string_view::npos) return -1;
  // std::stoi reads the digits and stops at the comma. It throws when no digit follows.
  return std::stoi(std::string(message.substr(at + key.size())));
}

std::string CountChannel(std::string_view name, int value, std::string_view limits) {
  return "\n<Result><Channel>" + std::string(name) + "</Channel>\n<Unit>Count</Unit>" +
         std::string(limits) + "\n<Value>" + std::to_string(value) + "</Value></Result>\n";
}

}  // namespace

std::string XmlSummaryEnd(std::string_view message) {
  // For "(***) N: NoSystems=3, Processed=2, Failed=1" the counts are 3, 2 and 1, and Profiles
  // Missing is 3 - 2 - 1 = 0.
  const int systems = CountAfter(message, ": NoSystems=");
  const int processed = CountAfter(message, ", Processed=");
  const int failed = CountAfter(message, ", Failed=");
  return "\n<Text>" + XmlEscaped(message) + "</Text>\n" + CountChannel("Systems", systems, "") +
         CountChannel("Processed", processed,
                      "\n<LimitMinError>1</LimitMinError>"
                      "\n<LimitErrorMsg>No listed system was processed</LimitErrorMsg>"
                      "\n<LimitMode>1</LimitMode>") +
         CountChannel("Failed", failed,
                      "\n<LimitMaxWarning>0</LimitMaxWarning>"
                      "\n<LimitWarningMsg>A listed system failed</LimitWarningMsg>"
                      "\n<LimitMode>1</LimitMode>") +
         CountChannel("Profiles Missing", systems - processed - failed,
                      "\n<LimitMaxWarning>0</LimitMaxWarning>"
                      "\n<LimitWarningMsg>The profile of a listed system is missing"
                      "</LimitWarningMsg>\n<LimitMode>1</LimitMode>") +
         "\n</Prtg>\n";
}

std::string XmlSummary(std::string_view message, std::string_view leftover) {
  // The newline the program prints after the document is appended here, not in XmlSummaryEnd.
  return std::string(leftover) + XmlSummaryEnd(message) + "\n";
}

// SummaryCounts("North", 4, 4, 0) gives "(***) North: NoSystems=4, Processed=4, Failed=0", the
// form CountAfter reads back.
std::string SummaryCounts(std::string_view item, int systems, int processed, int failed) {
  return "(***) " + std::string(item) + ": NoSystems=" + std::to_string(systems) +
         ", Processed=" + std::to_string(processed) + ", Failed=" + std::to_string(failed);
}
