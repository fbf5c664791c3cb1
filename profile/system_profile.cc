#include "profile/system_profile.h"

#include "base/line_reader.h"
#include "base/text.h"
#include "output/messages.h"

namespace {

constexpr std::size_t kLabelLength = 12;
constexpr std::size_t kValueColumn = 14;
constexpr std::size_t kMaxValue = 60;
// The strict reader reads lines in pieces of 159 characters, the listed 199;
// a longer line counts with its first piece, which holds its label and value.
constexpr std::size_t kStrictPiece = 159;
constexpr std::size_t kListedPiece = 199;

enum class Handling { kCopy, kUpperCase, kPassword, kHost };

struct ProfileField {
  std::string_view label;
  std::size_t minimum;
  Handling handling;
  bool (*assign)(ConnectionParameters&, std::string_view);
  std::size_t (*length)(const ConnectionParameters&);
  std::size_t capacity;  // the most characters the field holds
};

template <auto Member>
bool AssignField(ConnectionParameters& p, std::string_view value) {
  return (p.*Member).Assign(value);
}
template <auto Member>
std::size_t FieldLength(const ConnectionParameters& p) {
  return (p.*Member).size();
}
#define KESTRELON_FIELD(member)                                                           \
  AssignField<&ConnectionParameters::member>, FieldLength<&ConnectionParameters::member>, \
      decltype(ConnectionParameters::member)::kCapacity

// In the order of the minimum-length checks.
const ProfileField kProfileFields[] = {
    {"Extcompany.:", 2, Handling::kCopy, KESTRELON_FIELD(Extcompany)},
    {"Destination:", 3, Handling::kCopy, KESTRELON_FIELD(Destination)},
    {"Client.....:", 3, Handling::kCopy, KESTRELON_FIELD(Client)},
    {"User.......:", 2, Handling::kUpperCase, KESTRELON_FIELD(User)},
    {"Password...:", 2, Handling::kPassword, KESTRELON_FIELD(Password)},
    {"Language...:", 1, Handling::kCopy, KESTRELON_FIELD(Language)},
    {"Mode.......:", 3, Handling::kCopy, KESTRELON_FIELD(Mode)},
    {"Hostname...:", 2, Handling::kHost, KESTRELON_FIELD(Hostname)},
    {"Sysnr......:", 2, Handling::kCopy, KESTRELON_FIELD(Sysnr)},
    {"Gwhost.....:", 2, Handling::kCopy, KESTRELON_FIELD(Gwhost)},
    {"Gwservice..:", 2, Handling::kCopy, KESTRELON_FIELD(Gwservice)},
};
#undef KESTRELON_FIELD

// "1 character", "3 characters".
std::string CharactersText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// The destination names the file "SapRfc." + destination in the working
// directory: a separator, a drive or ".." would name a file elsewhere.
bool IsDestinationName(std::string_view destination) {
  return destination.find_first_of("/\\:") == std::string_view::npos &&
         destination.find("..") == std::string_view::npos;
}

// One profile being read: the first fault ends a strict read; a listed read
// only remembers that there was one.
class ProfileRead {
 public:
  ProfileRead(ProfileReader variant, std::string_view profile_name, const PasswordKey& key,
              ConnectionParameters& parameters)
      : variant_(variant), profile_name_(profile_name), key_(key), parameters_(parameters) {}

  bool stopped() const { return fault_.has_value(); }
  std::optional<std::string> fault() const { return fault_; }

  void HandleLine(std::string_view line) {
    std::string_view label = line.substr(0, kLabelLength);
    std::string_view value = FromColumn(line, kValueColumn).substr(0, kMaxValue);
    for (const ProfileField& field : kProfileFields) {
      if (label == field.label) {
        HandleValue(field, value);
        return;
      }
    }
  }

  void CheckFields() {
    if (parameters_.User.empty()) {
      return Fail(Message::kUsernameMissing);
    }
    if (parameters_.Password.empty()) {
      return Fail(Message::kPasswordMissing);
    }
    for (const ProfileField& field : kProfileFields) {
      std::size_t length = field.length(parameters_);
      if (length == 0) return FailInvalidParameters(field, "missing");
      if (length < field.minimum) {
        return FailInvalidParameters(field,
                                     "too short (at least " + CharactersText(field.minimum) + ")");
      }
    }
    if (!IsDestinationName(parameters_.Destination.view())) {
      return FailInvalidParameters(kProfileFields[1], "no plain name (it names a path)");
    }
  }

 private:
  void HandleValue(const ProfileField& field, std::string_view value) {
    switch (field.handling) {
      case Handling::kPassword:
        return HandlePassword(value);
      case Handling::kUpperCase:
        return Store(field, UpperCase(value));
      case Handling::kHost:
        Store(field, value);
        return parameters_.ReportHost.AssignCut(parameters_.Hostname.view());
      case Handling::kCopy:
        return Store(field, value);
    }
  }

  // A value too long for its field is refused, never cut: it names a system
  // or a logon value, and a cut one would log on somewhere else.
  void Store(const ProfileField& field, std::string_view value) {
    if (!field.assign(parameters_, value)) {
      FailInvalidParameters(field, "too long (at most " + CharactersText(field.capacity) + ")");
    }
  }

  void HandlePassword(std::string_view stored) {
    if (stored.empty()) {
      parameters_.Password.Clear();
      return;
    }
    DecodedPassword decoded = DecodeProfilePassword(stored, key_);
    if (!decoded.form_ok) {
      Fail(Message::kInvalidPassword);
      if (variant_ == ProfileReader::kStrict) return;
    }
    if (!decoded.check_ok) {
      return Fail(Message::kWrongPassword);
    }
    parameters_.Password.AssignCut(decoded.clear.view());
  }

  // Error 1003 with the label of the field at fault and why, so that a
  // label one dot short shows as "Sysnr......: missing" rather than as a
  // riddle.
  void FailInvalidParameters(const ProfileField& field, const std::string& why) {
    Fail(Message::kInvalidParameters, " - " + std::string(field.label) + " " + why);
  }

  void Fail(Message message, std::string_view detail = {}) {
    if (variant_ == ProfileReader::kListed) {
      parameters_.ProfileState = kProfileUnusable;
    } else if (!fault_) {
      fault_ = MessageText(message, {profile_name_}).append(detail);
    }
  }

  ProfileReader variant_;
  std::string_view profile_name_;
  const PasswordKey& key_;
  ConnectionParameters& parameters_;
  std::optional<std::string> fault_;
};

}  // namespace

std::optional<std::string> ReadSystemProfile(FilePtr file, ProfileReader variant,
                                             std::string_view profile_name, const PasswordKey& key,
                                             ConnectionParameters& parameters) {
  ProfileRead read(variant, profile_name, key, parameters);
  LineReader reader(file.get());
  std::size_t piece = variant == ProfileReader::kStrict ? kStrictPiece : kListedPiece;
  std::string line;
  while (!read.stopped() && reader.ReadPiece(piece, line)) {
    // The rest of an over-long line is no line of its own, whatever it reads.
    if (reader.piece_starts_line()) read.HandleLine(line);
  }
  file.reset();
  if (!read.stopped()) read.CheckFields();
  return read.fault();
}
