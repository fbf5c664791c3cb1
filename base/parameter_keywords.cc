/*
 * ReadKeywords fills a ParameterKeywords record from the parameters as typed and their upper-cased
 * copy. Flags come from plain substring search in the copy. SelectedChannel and OverrideValue find
 * their key in the copy and read the value from the typed text at the same index, so both texts
 * must be equally long. BoundedWholeNumber stands apart and checks a decimal text against
 * inclusive bounds.
 */
#include "base/parameter_keywords.h"

#include <algorithm>

#include "base/text.h"

ParameterKeywords ReadKeywords(std::string_view parameter_text, std::string_view parameter_keys) {
  ParameterKeywords keywords;
  keywords.gigabyte = Contains(parameter_keys, "GIGABYTE");
  keywords.storage = Contains(parameter_keys, ",STORAGE");
  keywords.syslog = Contains(parameter_keys, ",SYSLOG");
  keywords.profile_as_typed = Contains(parameter_keys, "@");
  // Because profile_as_typed is set first, "@" also turns on the console report: "a@b" sets both
  // flags.
  keywords.console_report = Contains(parameter_keys, "#") || keywords.profile_as_typed ||
                            Contains(parameter_keys, "$") || Contains(parameter_keys, "%");
  // Without "CH=" the channel stays nullopt; with it, even "CH=x" gives 0, so absent and selected
  // stay distinct.
  if (Contains(parameter_keys, "CH=")) {
    keywords.channel = SelectedChannel(parameter_text, parameter_keys);
  }
  keywords.host = OverrideValue(parameter_text, parameter_keys, ",HOST=");
  keywords.system_number = OverrideValue(parameter_text, parameter_keys, ",NO=");
  return keywords;
}

std::optional<std::string> OverrideValue(std::string_view parameter_text,
                                         std::string_view parameter_keys, std::string_view key) {
  std::size_t at = parameter_keys.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  // Texts of different lengths would be a caller's fault; they give no value
  // rather than a value from the wrong place or a read past the end.
  if (parameter_text.size() != parameter_keys.size()) return std::string();
  // With the text "x,host=SapAlt,no=07" and the key ",HOST=", the key is found at 1 and the value
  // starts at 7 and stops before the comma, giving "SapAlt". With no comma or blank after it, the
  // value runs to the end.
  std::string_view rest = parameter_text.substr(at + key.size());
  return std::string(rest.substr(0, rest.find_first_of(", ")));
}

long SelectedChannel(std::string_view parameter_text, std::string_view parameter_keys) {
  std::size_t at = parameter_keys.find("CH=");
  if (at == std::string_view::npos) return 0;
  // The min keeps substr from throwing when "CH=" ends the text. The window holds at most three
  // characters, so "CH=0123" reads "012", which gives 12.
  std::string_view digits = parameter_text.substr(std::min(at + 3, parameter_text.size()), 3);
  digits = digits.substr(0, digits.find(','));
  // Blanks and tab to carriage return are skipped, then one sign, then digits until the first
  // other character. Three characters cannot overflow a long.
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || (digits[i] >= '\t' && digits[i] <= '\r'))) ++i;
  bool negative = i < digits.size() && digits[i] == '-';
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) ++i;
  long number = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    number = number * 10 + (digits[i] - '0');
  }
  return negative ? -number : number;
}

// The first-digit test rejects an empty text and a leading minus, which DecimalNumber would
// accept.
std::optional<int> BoundedWholeNumber(std::string_view text, int minimum, int maximum) {
  // from_chars takes a minus sign; a value of ours never has one.
  if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
  std::optional<int> number = DecimalNumber<int>(text);
  // The bounds are inclusive: with 1 to 3600, both "0" and "3601" give nullopt.
  if (!number || *number < minimum || *number > maximum) return std::nullopt;
  return number;
}
