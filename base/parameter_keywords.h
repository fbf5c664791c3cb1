// The keywords of a run's parameters, read once.
//
// Every keyword is found by plain substring search in the upper-cased
// parameter text, without word boundaries ("GIGABYTES" holds GIGABYTE,
// "#,syslog" holds ,SYSLOG); a keyword's value is taken from the text as
// typed, at the position where the key was found in the upper-cased copy.
// The record is made at start-up from the command line's parameters, and a
// global run makes it again from its allocation line's.
#ifndef KESTRELON_BASE_PARAMETER_KEYWORDS_H_
#define KESTRELON_BASE_PARAMETER_KEYWORDS_H_

#include <optional>
#include <string>
#include <string_view>

struct ParameterKeywords {
  /// "GIGABYTE": the sizes in GByte.
  bool gigabyte = false;
  /// ",STORAGE": the storage figures are measured as well (System ASP Used,
  /// Data Age, objects missing in the database and in the dictionary).
  bool storage = false;
  /// ",SYSLOG": the run log is written.
  bool syslog = false;
  /// "#", "@", "$" or "%": console report lines for a person.
  bool console_report = false;
  /// "@": the profile is taken from the directory typed, as outside PRTG.
  bool profile_as_typed = false;
  /// "CH=": the number of the one channel to write (Corvane), as
  /// SelectedChannel reads it.
  std::optional<long> channel;
  /// ",HOST=" and ",NO=": the application server and system number that
  /// replace the profile's, as OverrideValue reads them.
  std::optional<std::string> host;
  std::optional<std::string> system_number;
};

/// The keywords of `parameter_text` and its upper-case copy
/// `parameter_keys`.
ParameterKeywords ReadKeywords(std::string_view parameter_text, std::string_view parameter_keys);

/// The override value after `key` (",HOST=" or ",NO=") in the parameters: up
/// to the next comma or blank or the end. The key is found in the keys, the
/// value taken from the text at the same position; both must be the same
/// text in two letter cases. nullopt when the key is absent.
std::optional<std::string> OverrideValue(std::string_view parameter_text,
                                         std::string_view parameter_keys, std::string_view key);

/// The channel number selected by "CH=" in the parameters: up to three
/// characters after it, stopping before a comma, read as a decimal integer
/// (leading blanks, optional sign, digits; 0 when there are none). 0 when
/// there is no "CH=".
long SelectedChannel(std::string_view parameter_text, std::string_view parameter_keys);

/// The number of `text` when it is written in decimal digits alone (no
/// sign, no blanks) and lies from `minimum` to `maximum`; nullopt for
/// anything else.
std::optional<int> BoundedWholeNumber(std::string_view text, int minimum, int maximum);

#endif  // KESTRELON_BASE_PARAMETER_KEYWORDS_H_
