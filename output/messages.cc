/*
 * Holds the table of message forms and turns a message id plus its values into the final text.
 * kForms pairs each id with its printed code and up to four fixed pieces. FormOf finds the form of
 * an id by a linear search. MessageText then writes "Error CODE: " unless the code is "none", and
 * interleaves pieces with values. MessageForms hands out the table in its declared order for the
 * catalogue tests.
 */
#include "output/messages.h"

namespace {

// clang-format off
const std::array<MessageForm, 41> kForms = {{
    {Message::kProfileNameMissing, "1001", {"Parameter for Profile-Name is missing !"}},
    {Message::kProfileMissing, "1002", {"Profile ", " is missing..."}},
    {Message::kInvalidPathUsage, "none", {"Sorry, invalid Path-Usage..."}},
    {Message::kInvalidParameters, "1003", {"Invalid Parameter(s) at ", " found..."}},
    {Message::kInvalidPassword, "1004", {"Invalid Password in Profile ", " found..."}},
    {Message::kWrongPassword, "1005", {"Wrong Password in Profile ", " found..."}},
    {Message::kUsernameMissing, "1006", {"Username in Profile ", " is missing..."}},
    {Message::kPasswordMissing, "1007", {"Password in Profile ", " is missing..."}},
    {Message::kRfcOpenFailed, "1011", {"RFC-Open for ", " failed !"}},
    {Message::kException, "1012", {"Exception.: ", ""}},
    {Message::kSysException, "1013", {"Sys-Exception raised !"}},
    {Message::kRfcFailure, "1014", {"RFC-Failure raised !"}},
    {Message::kOtherFailure, "1015", {"Other Failure raised !"}},
    {Message::kDatabaseMismatch, "1018", {"DataBase mismatch !"}},
    {Message::kListedProfileMissing, "1024", {"ProFile ", " is missing..."}},
    {Message::kItemProfileMissing, "10x1", {"ProFile ", " is missing..."}},
    {Message::kListingMissing, "1025", {"Global Server Listing missing..."}},
    {Message::kItemMissing, "1026", {"Global Item Idenification missing..."}},
    {Message::kInvalidAllocation, "1029", {"Invalid Sensor-Allocation..."}},
    {Message::kSensorNotFound, "1030", {"Global Sensor ", " not found..."}},
    {Message::kUnknownOption, "1101", {"Option ", " is unknown..."}},
    {Message::kUnknownOutputMode, "1102", {"Output-Mode ", " is unknown..."}},
    {Message::kDriveRootOnWindows, "1103", {"Option --drive-root is not supported on Windows..."}},
    {Message::kOptionNeedsValue, "1104", {"Option ", " needs a value..."}},
    {Message::kParametersTooLong, "1105", {"Parameters too long..."}},
    {Message::kProfileNameTooLong, "1106", {"Profile-Name ", " too long..."}},
    {Message::kProfilePathTooLong, "1107", {"Profile-Path ", " too long..."}},
    {Message::kListingTooLong, "1108", {"Global Server Listing too long..."}},
    {Message::kAllocationTooLong, "1109", {"Sensor-Allocation too long..."}},
    {Message::kLibraryNotAvailable, "1110", {"RFC-Library ", " is not available..."}},
    {Message::kLibraryLacksFunction, "1111", {"RFC-Library ", " lacks function ", "..."}},
    {Message::kLibraryNotPlain, "1112", {"RFC-Library ", " is no file name beside the program..."}},
    {Message::kDestinationFileTooLarge, "1113", {"Destination-File ", " too large..."}},
    {Message::kListingLineTooLong, "1114", {"Line in ProFile ", " too long..."}},
    {Message::kR2NotServed, "1116", {"Profile ", " needs an R/2 connection, which the NetWeaver RFC-Library cannot open..."}},
    {Message::kInvalidFigure, "1120", {"Invalid ", " figure received..."}},
    {Message::kInternalFailure, "1130", {"Internal failure: ", "..."}},
    {Message::kNoAnswer, "1140", {"No answer from ", " within ", " s (", ")..."}},
    {Message::kUnknownTimeout, "1141", {"Timeout ", " is unknown..."}},
    {Message::kUnknownParallel, "1142", {"Parallel ", " is unknown..."}},
    {Message::kCrashed, "1150", {"The program crashed (", "), most likely inside the RFC library..."}},
}};
// clang-format on

const MessageForm& FormOf(Message id) {
  // Search by id over all 41 entries, so the order of kForms need not follow the enum's order.
  for (const MessageForm& form : kForms) {
    if (form.id == id) return form;
  }
  return kForms[0];  // every id has its form; the table test holds them together
}

}  // namespace

// The span refers to the static table itself and covers all 41 forms.
std::span<const MessageForm> MessageForms() { return kForms; }

std::string MessageText(Message id, std::initializer_list<std::string_view> values) {
  const MessageForm& form = FormOf(id);
  std::string text;
  // Only the form coded "none" goes without a prefix, so kInvalidPathUsage yields "Sorry, invalid
  // Path-Usage..." alone.
  if (form.code != "none") text.append("Error ").append(form.code).append(": ");
  const std::string_view* value = values.begin();
  bool first = true;
  // A value goes before every piece except the first. For kNoAnswer with {"PRD", "50",
  // "RFC_SYSTEM_INFO"} this alternates to "No answer from PRD within 50 s (RFC_SYSTEM_INFO)...".
  // When the values run out, the remaining pieces are still appended, so the missing values come
  // out empty. Values beyond the form's gaps are never read.
  for (const char* piece : form.pieces) {
    // Slots left out of a form's brace list are value-initialised to null, and the first null ends
    // the form.
    if (piece == nullptr) break;
    if (!first && value != values.end()) text.append(*value++);
    first = false;
    text.append(piece);
  }
  return text;
}
