/*
 * Builds the inputs of the end-to-end cases. Profiles start from one fixed list of eleven labelled
 * lines, and the variants replace, drop or retarget lines of a fresh copy, so no state is shared
 * between calls. Stored passwords come from the program's own encoder with a fixed seed. The
 * corrupted forms are found by flipping bits one at a time and asking the decoder which change
 * fails in the wanted way. Listing helpers pad sensor names to 10 columns so that their text
 * starts at a fixed column.
 */
#include "tests/e2e/sample_files.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "profile/password.h"

namespace {

/// The seed of every stored form the cases write, so runs are repeatable.
constexpr std::uint32_t kSeed = 7;

// Accepts only printable ASCII other than space, so a flipped character can never become a blank,
// a control character or a line break inside the profile text.
bool StandsInProfileLine(char c) { return c > ' ' && c < 0x7f; }

/// Where the header of a stored form lies: after the long form's marker.
struct HeaderSpan {
  std::size_t first;
  std::size_t end;
};
// The long form carries a one-character marker before its header, so its header starts at 1. Any
// other length is taken as the short form, whose header starts at 0.
HeaderSpan HeaderOf(std::string_view stored) {
  if (stored.size() == kLongStoredPasswordLength) return {1, 1 + kLongPasswordHeaderLength};
  return {0, kPasswordHeaderLength};
}

/// One line per label, in the order of the field table.
std::vector<std::string> UsableProfileLines() {
  // Each call encodes "secret" afresh through StoredPassword, so a refusal by the encoder is
  // reported once per call.
  return {
      std::string(kExtcompany) + " Kestrel Test Company",
      std::string(kDestination) + " PRD",
      std::string(kClient) + " 100",
      std::string(kUser) + " monitor",
      std::string(kPassword) + " " + StoredPassword("secret"),
      std::string(kLanguage) + " E",
      std::string(kMode) + " R/3",
      std::string(kHostname) + " sapprd",
      std::string(kSysnr) + " 00",
      std::string(kGwhost) + " sapgw",
      std::string(kGwservice) + " sapgw00",
  };
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  // Every line, the last included, ends in "\n". An empty vector gives "".
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

/// The usable profile with the line of `label` replaced by `line`.
std::string ProfileChanging(std::string_view label, const std::string& line) {
  std::vector<std::string> lines;
  bool found = false;
  for (std::string& old_line : UsableProfileLines()) {
    // Labels match by prefix, and every matching line is replaced, not just the first.
    found = found || old_line.starts_with(label);
    lines.push_back(old_line.starts_with(label) ? line : old_line);
  }
  // A missing label only records a failure; the unchanged usable profile is still returned.
  EXPECT_TRUE(found) << "no profile line labelled " << label;
  return Joined(lines);
}

std::string Padded(std::string_view sensor) {
  std::string name(sensor);
  // Shorter names get trailing blanks, and longer ones stay whole. For example, "PRD" gets 7
  // blanks, while "PRODUCTION" is already 10 characters.
  if (name.size() < 10) name.resize(10, ' ');
  return name;
}

}  // namespace

std::string StoredPassword(std::string_view clear) {
  std::string why;
  std::optional<std::string> stored = StoredFormFor(clear, AssemblePasswordKey(), kSeed, &why);
  if (!stored) {
    ADD_FAILURE() << "the encoder refused a test password: " << why;
    // The test is already marked failed; "" lets the caller go on building its files.
    return "";
  }
  return *stored;
}

std::string StoredPasswordWithBadHeader(std::string_view clear) {
  const PasswordKey key = AssemblePasswordKey();
  const std::string stored = StoredPassword(clear);
  const HeaderSpan header = HeaderOf(stored);
  // The bound on stored.size() keeps the loop inside a short or empty form, such as the "" left by
  // a refusal. The first change that stays printable and that the decoder rejects as a form is
  // returned.
  for (std::size_t at = header.first; at < header.end && at < stored.size(); ++at) {
    for (unsigned char mask : {0x40, 0x20, 0x10, 0x08}) {
      std::string changed = stored;
      changed[at] = static_cast<char>(changed[at] ^ mask);
      if (StandsInProfileLine(changed[at]) && !DecodeProfilePassword(changed, key).form_ok) {
        return changed;
      }
    }
  }
  // If no change qualifies, the valid form is returned, and the case then fails on its own
  // expectation too.
  ADD_FAILURE() << "no printable header change breaks the form";
  return stored;
}

std::string StoredPasswordWithBadCheckDigit(std::string_view clear) {
  const PasswordKey key = AssemblePasswordKey();
  const std::string stored = StoredPassword(clear);
  // Only body characters after the header are tried. A change that breaks the form itself is
  // skipped, because it must pass the form check yet fail the check digit.
  for (std::size_t at = HeaderOf(stored).end; at < stored.size(); ++at) {
    for (unsigned char mask : {0x01, 0x02, 0x04, 0x08, 0x10}) {
      std::string changed = stored;
      changed[at] = static_cast<char>(changed[at] ^ mask);
      if (!StandsInProfileLine(changed[at])) continue;
      DecodedPassword decoded = DecodeProfilePassword(changed, key);
      if (decoded.form_ok && !decoded.check_ok) return changed;
    }
  }
  ADD_FAILURE() << "no printable body change breaks the check digit";
  return stored;
}

std::string UsableProfile() { return Joined(UsableProfileLines()); }

std::string ProfileWithValue(std::string_view label, std::string_view value) {
  return ProfileChanging(label, std::string(label) + " " + std::string(value));
}

std::string ProfileWithLine(std::string_view label, std::string_view line) {
  return ProfileChanging(label, std::string(line));
}

std::string ProfileWithout(std::initializer_list<std::string_view> labels) {
  std::vector<std::string> lines;
  for (std::string& line : UsableProfileLines()) {
    bool dropped = false;
    for (std::string_view label : labels) dropped = dropped || line.starts_with(label);
    if (!dropped) lines.push_back(line);
  }
  // Each label must drop exactly one line. A label that is absent, or that is given twice, makes
  // the sum differ from eleven.
  EXPECT_EQ(lines.size() + labels.size(), UsableProfileLines().size())
      << "a label to drop is not in the usable profile";
  return Joined(lines);
}

std::string WithCrLf(std::string_view text) {
  std::string converted;
  for (char c : text) {
    // Inserts "\r" before every "\n", so an existing "\r\n" would become "\r\r\n".
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

std::string ListingLine(std::string_view sensor, std::string_view text) {
  // Uses 8 + 10 + 2 columns, so `text` starts at index 20. With empty text the line is exactly 20
  // characters.
  return "# GSNG: " + Padded(sensor) + "  " + std::string(text);
}

std::string AllocationLine(std::string_view sensor, std::string_view text) {
  // Uses 8 + 10 + 1 columns, so `text` starts at column 20.
  return "# GSNX: " + Padded(sensor) + " " + std::string(text);
}

std::string ItemLine(std::string_view text) {
  // "unread cols " is 12 characters, so `text` starts at column 21.
  return "# Gsng: " + std::string("unread cols ") + std::string(text);
}

std::string ListingOfLength(std::size_t length, int* names) {
  std::string listing;
  *names = 0;
  // Adds 9-character names while at least 11 characters remain or exactly 9 remain. It stops at 10
  // rather than leave 1, which would be a bare "#". For 2048 it stops after 227 names with 5 left.
  while (length - listing.size() >= 9 + 2 || length - listing.size() == 9) {
    // 1000 + n minus its first digit gives a three-digit number, so n = 0 gives "N000.P00#".
    std::string number = std::to_string(1000 + *names);
    listing += "N" + number.substr(1) + ".P00#";  // 9 characters
    ++*names;
  }
  std::size_t rest = length - listing.size();
  if (rest > 0) {
    // Fills the rest with one name of Z's. For 2048 this is "ZZZZ#", giving 228 names.
    listing += std::string(rest - 1, 'Z') + "#";
    ++*names;
  }
  EXPECT_EQ(listing.size(), length) << "listing of the wrong length";
  return listing;
}

std::string ProfileReaching(std::string_view destination, std::string_view host,
                            std::string_view sysnr) {
  std::string profile;
  for (std::string& line : UsableProfileLines()) {
    for (auto [label, value] : {std::pair{kDestination, destination}, std::pair{kHostname, host},
                                std::pair{kSysnr, sysnr}}) {
      // Rewrites only the destination, host name and system number lines; the other eight lines
      // stay as in the usable profile.
      if (line.starts_with(label)) line = std::string(label) + " " + std::string(value);
    }
    profile += line + "\n";
  }
  return profile;
}

HostFile ProfileIn(std::string_view dir, std::string_view name, std::string profile) {
  // `dir` is joined directly to the name, so it must end in "/", as the directory constants do.
  return {std::string(dir) + std::string(name), std::move(profile)};
}

HostFile ListedProfile(std::string_view dir, std::string_view name, std::string_view destination,
                       std::string_view host, std::string_view sysnr) {
  return ProfileIn(dir, name, ProfileReaching(destination, host, sysnr));
}
