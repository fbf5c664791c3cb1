// Fuzzes the stored password forms with the key of this build and a fixed
// test key: the input decoded as a stored form (short or long, by its length
// and first character), and its first 9 and 40 bytes taken as clear passwords,
// encoded in the short and the long form and decoded again.
#include "fuzz/fuzz_support.h"
#include "profile/password.h"

namespace {

constexpr PasswordKey kTestKey = {{0x3a, 0x07, 0x51, 0x6c, 0x12, 0x00, 0x7f, 0x25, 0x48, 0x19, 0x63,
                                   0x0e, 0x2d, 0x74, 0x01, 0x5b, 0x36, 0x6e, 0x09, 0x42, 0x1f, 0x70,
                                   0x28, 0x55, 0x0b, 0x67, 0x3c, 0x14, 0x4d, 0x7a, 0x02, 0x31}};

/// The length of the form `stored` is read as.
std::size_t FormLength(std::string_view stored) {
  const bool long_form =
      stored.size() != kStoredPasswordLength && stored.starts_with(kLongFormMarker);
  return long_form ? kLongStoredPasswordLength : kStoredPasswordLength;
}

void CheckDecoding(std::string_view input, const PasswordKey& key) {
  const DecodedPassword decoded = DecodeProfilePassword(input, key);
  Require(decoded.clear.size() <= kMaxPasswordLength);
  Require(decoded.clear.view().find('\0') == std::string_view::npos);
  Require(!decoded.form_ok || input.size() == FormLength(input));
  // Only the first characters of the form are decoded: what follows them
  // changes the form check alone.
  if (input.size() > FormLength(input)) {
    const DecodedPassword first = DecodeProfilePassword(input.substr(0, FormLength(input)), key);
    Require(!decoded.form_ok);
    Require(decoded.check_ok == first.check_ok && decoded.clear == first.clear.view());
  }
}

using Encoder = std::optional<std::string> (*)(std::string_view, const PasswordKey&, std::uint32_t,
                                               std::string*);

void CheckRoundTrip(std::string_view input, const PasswordKey& key, Encoder encode,
                    std::size_t max_length, std::size_t form_length) {
  const std::string clear(input.substr(0, max_length));
  std::uint32_t seed = 0;
  for (char c : input) seed = seed * 31 + static_cast<unsigned char>(c);
  const std::optional<std::string> stored = encode(clear, key, seed, nullptr);
  if (!stored) return;
  Require(stored->size() == form_length);
  for (char c : *stored) Require(c >= 0x21 && c <= 0x7e);
  const DecodedPassword again = DecodeProfilePassword(*stored, key);
  Require(again.form_ok && again.check_ok && again.clear == clear);
}

void Check(std::string_view input, const PasswordKey& key) {
  CheckDecoding(input, key);
  CheckRoundTrip(input, key, EncodeProfilePassword, kMaxShortFormPasswordLength,
                 kStoredPasswordLength);
  CheckRoundTrip(input, key, EncodeLongProfilePassword, kMaxPasswordLength,
                 kLongStoredPasswordLength);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PasswordKey build_key = AssemblePasswordKey();
  Check(AsText(data, size), build_key);
  Check(AsText(data, size), kTestKey);
  return 0;
}
