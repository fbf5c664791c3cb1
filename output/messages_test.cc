#include "output/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

// The README's table of messages: code to message, each message without the
// remark in parentheses that may follow its "..." or " !".
std::map<std::string, std::string> ReadmeMessages() {
  std::ifstream readme(std::string(KESTRELON_SOURCE_DIR) + "/README.md");
  std::map<std::string, std::string> messages;
  std::string line;
  bool in_table = false;
  while (std::getline(readme, line)) {
    if (line == "| Code | Message |") {
      in_table = true;
      continue;
    }
    if (!in_table || line.starts_with("|---")) continue;
    if (!line.starts_with("| ")) break;
    std::size_t bar = line.find(" | ", 2);
    std::string code = line.substr(2, bar - 2);
    std::string message = line.substr(bar + 3, line.size() - bar - 5);
    for (std::string_view end : {"...", " !"}) {
      std::size_t remark = message.find(std::string(end) + " (");
      if (remark != std::string::npos) message.resize(remark + end.size());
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

TEST(MessageCatalogueTest, HoldsTheReadmesTable) {
  std::map<std::string, std::string> readme = ReadmeMessages();
#ifdef _WIN32
  if (readme.empty()) GTEST_SKIP() << "the README is not reachable from this Windows test";
#endif
  ASSERT_FALSE(readme.empty());
  std::set<std::string> codes;
  for (const MessageForm& form : MessageForms()) {
    std::string code(form.code);
    SCOPED_TRACE(code);
    EXPECT_TRUE(codes.insert(code).second) << "a code twice";
    ASSERT_TRUE(readme.contains(code)) << "not in the README";
    std::string_view text = readme[code];
    std::string number = "Error " + code + ": ";
    if (code != "none") {
      ASSERT_TRUE(text.starts_with(number)) << text;
      text.remove_prefix(number.size());
    }
    EXPECT_TRUE(MatchesForm(text, form)) << readme[code];
  }
  EXPECT_EQ(codes.size(), readme.size()) << "the README lists a message the catalogue lacks";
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
