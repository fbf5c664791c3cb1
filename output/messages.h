// The catalogue of the program's numbered messages: every message that ends
// a run with the error document is built here, with its number, from its
// form and the values it names (a profile, a destination, an option).
//
// A form is the message's fixed pieces; the values go between them, in
// order, joined without separators. The README's table of messages lists
// the same forms, its values written in capitals.
#ifndef KESTRELON_OUTPUT_MESSAGES_H_
#define KESTRELON_OUTPUT_MESSAGES_H_

#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

enum class Message {
  kProfileNameMissing,       // 1001
  kProfileMissing,           // 1002
  kInvalidPathUsage,         // no number
  kInvalidParameters,        // 1003
  kInvalidPassword,          // 1004
  kWrongPassword,            // 1005
  kUsernameMissing,          // 1006
  kPasswordMissing,          // 1007
  kRfcOpenFailed,            // 1011
  kException,                // 1012
  kSysException,             // 1013
  kRfcFailure,               // 1014
  kOtherFailure,             // 1015
  kDatabaseMismatch,         // 1018
  kListedProfileMissing,     // 1024
  kItemProfileMissing,       // 10x1
  kListingMissing,           // 1025
  kItemMissing,              // 1026
  kInvalidAllocation,        // 1029
  kSensorNotFound,           // 1030
  kUnknownOption,            // 1101
  kUnknownOutputMode,        // 1102
  kDriveRootOnWindows,       // 1103
  kOptionNeedsValue,         // 1104
  kParametersTooLong,        // 1105
  kProfileNameTooLong,       // 1106
  kProfilePathTooLong,       // 1107
  kListingTooLong,           // 1108
  kAllocationTooLong,        // 1109
  kLibraryNotAvailable,      // 1110
  kLibraryLacksFunction,     // 1111
  kLibraryNotPlain,          // 1112
  kDestinationFileTooLarge,  // 1113
  kListingLineTooLong,       // 1114
  kR2NotServed,              // 1116
  kInvalidFigure,            // 1120
  kInternalFailure,          // 1130
  kNoAnswer,                 // 1140
  kUnknownTimeout,           // 1141
  kUnknownParallel,          // 1142
  kCrashed,                  // 1150
};

/// A message's number as the program writes it ("1002", "10x1"), and its
/// fixed pieces, between which its values go.
struct MessageForm {
  Message id;
  std::string_view code;  // "none" for the one message without a number
  /// The fixed pieces; the unused ones are null.
  std::array<const char*, 4> pieces;
};

/// Every form, in the order of the README's table.
std::span<const MessageForm> MessageForms();

/// The message `id` with `values` between its pieces: "Error CODE: " and
/// the pieces and values (without the number for the message that has
/// none). Missing values are empty; values beyond the form's are ignored.
std::string MessageText(Message id, std::initializer_list<std::string_view> values = {});

#endif  // KESTRELON_OUTPUT_MESSAGES_H_
