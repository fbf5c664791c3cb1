// Fuzzes the packed-decimal conversion and the figures read from it: the
// first eight input bytes as the sizing reads a size field and as the
// storage figures read SYS_ASP_P, all bytes after the first with the first
// as the number of decimals, and the input as figure text and as the date,
// time and time zone of the data age. The NetWeaver library's decimal text
// of each field's number must come back as the text its bytes give, and any
// text as a field's text or nothing.
#include <algorithm>
#include <charconv>
#include <chrono>

#include "collect/db4_sizing.h"
#include "collect/storage_figures.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/local_time_text.h"

namespace {

// A figure is a "+" and decimal digits, and the number they write.
void CheckFigure(std::string_view text) {
  std::optional<std::uint64_t> figure = SizeFigure(text);
  if (!figure) return;
  Require(text.size() >= 2 && text[0] == '+');
  Require(text.find_first_not_of("0123456789", 1) == std::string_view::npos);
  std::uint64_t expected = 0;
  std::from_chars_result parsed =
      std::from_chars(text.data() + 1, text.data() + text.size(), expected);
  if (parsed.ec == std::errc()) Require(*figure == expected);
}

// The text of a packed field whose last byte is `last`: empty when its sign
// half-byte is a digit (no packed number), else "-" for B and D, "+" for A,
// C, E and F, then `length` characters more.
void CheckSign(const std::string& text, std::uint8_t last, std::size_t length) {
  const unsigned sign = last & 0x0F;
  if (sign <= 9) return Require(text.empty());
  Require(text.size() == length + 1);
  Require(text[0] == (sign == 0xB || sign == 0xD ? '-' : '+'));
}

// The decimal text the NetWeaver library writes of a packed text's number
// (sign only when negative, no leading zeros) turned back into the field's
// text gives that text again.
void CheckDecimalRoundTrip(const std::string& packed, std::size_t length, unsigned decimals) {
  const std::size_t digits = 2 * length - 1;
  if (length == 0 || decimals > digits || packed.size() < 2) return;
  if (packed.find_first_not_of("0123456789.", 1) != std::string::npos) return;
  std::string whole = packed.substr(1, digits - decimals);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  std::string decimal = (packed[0] == '-' ? "-" : "") + (whole.empty() ? "0" : whole);
  if (decimals > 0) decimal += packed.substr(packed.size() - decimals - 1);
  Require(DecimalToPackedText(decimal, length, decimals) == packed);
}

// Any text comes back as nothing or as a field's text: a sign, the whole
// digits, and "." and the decimals when there are decimals.
void CheckDecimalForm(std::string_view decimal, std::size_t length, unsigned decimals) {
  std::string text = DecimalToPackedText(decimal, length, decimals);
  if (text.empty()) return;
  const std::size_t digits = 2 * length - 1;
  Require(text.size() == 1 + digits + (decimals > 0 ? 1 : 0));
  Require(text[0] == '+' || text[0] == '-');
  if (decimals > 0) Require(text[1 + digits - decimals] == '.');
}

// A share of the system ASP is 0 to 100 percent, of a text that is a sign
// and digits with at most one point, and its whole percent is the text's.
void CheckShare(std::string_view text) {
  std::optional<std::uint32_t> share = AspHundredths(text);
  if (!share) return;
  Require(*share <= 10000);
  Require(text[0] == '+' || text[0] == '-');
  std::string_view number = text.substr(1);
  Require(number.find_first_not_of("0123456789.") == std::string_view::npos);
  Require(std::count(number.begin(), number.end(), '.') <= 1);
  unsigned whole = 0;
  std::string_view digits = number.substr(0, number.find('.'));
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), whole);
  Require(whole == *share / 100);
}

// A moment read from a local date and time, written back in the same local
// time, gives the same date and time; a zone lies within 15 hours of UTC.
void CheckMoment(std::string_view text) {
  using namespace std::chrono;
  auto part = [&](std::size_t at, std::size_t length) {
    return std::string(text.substr(std::min(at, text.size()), length));
  };
  const std::string date = part(0, 8), time = part(8, 6);
  std::optional<seconds> offset = LocalTimeOffset({part(14, 6), part(20, 1)});
  if (!offset) return;
  Require(abs(*offset) <= hours(15));
  std::optional<sys_seconds> moment = UtcMoment(date, time, *offset);
  if (!moment) return;
  Require(LocalDateTimeText(*moment, *offset) == date + time);
  Require(WholeHoursBetween(*moment, *moment - seconds(1)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 8) {
    std::string text = PackedToText(data, 8, 0);
    CheckSign(text, data[7], 15);
    CheckFigure(text);
    CheckShare(PackedToText(data, 8, 5));
  }
  if (size >= 1) {
    const unsigned decimals = data[0] % 32;
    const std::size_t length = size - 1;
    std::string text = PackedToText(data + 1, length, decimals);
    if (length == 0) {
      Require(text == "+");
    } else {
      CheckSign(text, data[size - 1], 2 * length - 1 + (decimals > 0 ? 1 : 0));
      CheckDecimalRoundTrip(text, length, decimals);
      CheckDecimalForm(AsText(data + 1, length), 8, decimals % 16);
    }
    CheckFigure(text);
  }
  CheckFigure(AsText(data, size));
  CheckShare(AsText(data, size));
  CheckMoment(AsText(data, size));
  return 0;
}
