#include "output/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// The table of messages in the document `file` of the source tree (the
// README's, or the one of the administrator's guide): the table whose header
// begins "| Code | Message |", code to message, each message without the
// remark in parentheses that may follow its "..." or " !". Columns after the
// message are not read.
std::map<std::string, std::string> DocumentMessages(std::string_view file) {
  std::ifstream document(std::string(KESTRELON_SOURCE_DIR) + "/" + std::string(file));
  std::map<std::string, std::string> messages;
  std::string line;
  bool in_table = false;
  while (std::getline(document, line)) {
    if (line.starts_with("| Code | Message |")) {
      in_table = true;
      continue;
    }
    if (!in_table || line.starts_with("|---")) continue;
    if (!line.starts_with("| ")) break;
    std::size_t bar = line.find(" | ", 2);
    std::string code = line.substr(2, bar - 2);
    std::size_t end = line.find(" |", bar + 3);
    std::string message = line.substr(bar + 3, end - bar - 3);
    for (std::string_view ending : {"...", " !"}) {
      std::size_t remark = message.find(std::string(ending) + " (");
      if (remark != std::string::npos) message.resize(remark + ending.size());
    }
    messages[code] = message;
  }
  return messages;
}

// Whether `text` is the form's pieces with a value in capitals (or N)
// between each two.
bool MatchesForm(std::string_view text, const MessageForm& form) {
  bool first = true;
  for (const char* piece : form.pieces) {
    if (piece == nullptr) break;
    if (!first) {
      std::size_t value = 0;
      while (value < text.size() && text[value] >= 'A' && text[value] <= 'Z') ++value;
      if (value == 0) return false;
      text.remove_prefix(value);
    }
    first = false;
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(std::string_view(piece).size());
  }
  return text.empty();
}

// Expects the table of messages of `file` to hold every message of the
// catalogue, exactly as the program writes it, and no other.
void ExpectDocumentHoldsTheCatalogue(std::string_view file) {
  SCOPED_TRACE(file);
  std::map<std::string, std::string> document = DocumentMessages(file);
#ifdef _WIN32
  if (document.empty()) GTEST_SKIP() << "the document is not reachable from this Windows test";
#endif
  ASSERT_FALSE(document.empty());
  std::set<std::string> codes;
  for (const MessageForm& form : MessageForms()) {
    std::string code(form.code);
    SCOPED_TRACE(code);
    EXPECT_TRUE(codes.insert(code).second) << "a code twice";
    ASSERT_TRUE(document.contains(code)) << "not in the document";
    std::string_view text = document[code];
    std::string number = "Error " + code + ": ";
    if (code != "none") {
      ASSERT_TRUE(text.starts_with(number)) << text;
      text.remove_prefix(number.size());
    }
    EXPECT_TRUE(MatchesForm(text, form)) << document[code];
  }
  EXPECT_EQ(codes.size(), document.size()) << "the document lists a message the catalogue lacks";
}

TEST(MessageCatalogueTest, HoldsTheReadmesTable) { ExpectDocumentHoldsTheCatalogue("README.md"); }

// The guide that ships to the probe administrator lists every message with
// what to do about it; its texts are the program's.
TEST(MessageCatalogueTest, HoldsThePrtgGuidesTable) {
  ExpectDocumentHoldsTheCatalogue("PRTG-GUIDE.md");
}

TEST(MessageCatalogueTest, EveryMessageHasItsForm) {
  std::set<Message> ids;
  for (const MessageForm& form : MessageForms()) ids.insert(form.id);
  EXPECT_EQ(ids.size(), MessageForms().size());
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(Message::kCrashed) + 1);
}

TEST(MessageTextTest, ValuesGoBetweenThePieces) {
  EXPECT_EQ(MessageText(Message::kProfileMissing, {"PRD.P00"}),
            "Error 1002: Profile PRD.P00 is missing...");
  EXPECT_EQ(MessageText(Message::kInvalidPathUsage), "Sorry, invalid Path-Usage...");
  EXPECT_EQ(MessageText(Message::kException, {"NOT_FOUND"}), "Error 1012: Exception.: NOT_FOUND");
  EXPECT_EQ(MessageText(Message::kItemProfileMissing, {"Quadrant.Prf"}),
            "Error 10x1: ProFile Quadrant.Prf is missing...");
  EXPECT_EQ(MessageText(Message::kNoAnswer, {"PRD", "50", "RFC_SYSTEM_INFO"}),
            "Error 1140: No answer from PRD within 50 s (RFC_SYSTEM_INFO)...");
  // A missing value is empty; the pieces stay.
  EXPECT_EQ(MessageText(Message::kLibraryLacksFunction, {"librfc32.dll"}),
            "Error 1111: RFC-Library librfc32.dll lacks function ...");
}

}  // namespace
