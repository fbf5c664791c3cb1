/*
 * Prepares the NetWeaver-style tests: a global gtest environment moves into a temporary directory,
 * writes the test program's landscape there, loads the library and fills the global nw table with
 * its exported functions looked up by name. The helpers below call only through nw. They convert
 * ASCII to UTF-16 and back, hand the library an error record pre-filled with 0xA5 so that
 * unwritten bytes show, and open connections and create functions while counting the successes, so
 * that tests can rebuild the handle numbers the journal prints. JournalTail returns only journal
 * lines appended after it was made. SetUp must have run before any helper, since nw's pointers
 * stay null until then.
 */
#include "rfcsim/rfcsim_nw_test_support.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "rfcsim/rfcsim_resolve.h"
#include "tests/support/test_files.h"

namespace rfcsim_test {
namespace {

// Enters a fresh working directory with the landscape and loads the
// library.
class StandInEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The starting directory is kept so that TearDown can move out of the temporary one before
    // removing it.
    home_ = std::filesystem::current_path();
    directory_ = std::make_unique<TempDirectory>();
    std::filesystem::current_path(directory_->path());
    // The landscape is written before the library is loaded and first called; the header notes
    // that the library reads it only once per process.
    std::ofstream("rfcsim.landscape", std::ios::binary) << TestLandscape();

    // RTLD_NOW binds every symbol at load time, so an unresolved dependency fails here with
    // dlerror's text rather than at a later call; RTLD_LOCAL keeps the library's symbols out of
    // the global namespace.
    void* library = dlopen(RFCSIM_NW_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Each Resolve stops SetUp with ASSERT_NE on a missing name, which leaves that entry and every
    // later entry of nw null.
    Resolve(library, "RfcGetVersion", &nw.get_version);
    Resolve(library, "RfcGetRcAsString", &nw.get_rc_as_string);
    Resolve(library, "RfcOpenConnection", &nw.open_connection);
    Resolve(library, "RfcCloseConnection", &nw.close_connection);
    Resolve(library, "RfcGetFunctionDesc", &nw.get_function_desc);
    Resolve(library, "RfcCreateFunction", &nw.create_function);
    Resolve(library, "RfcDestroyFunction", &nw.destroy_function);
    Resolve(library, "RfcInvoke", &nw.invoke);
    Resolve(library, "RfcSetChars", &nw.set_chars);
    Resolve(library, "RfcGetChars", &nw.get_chars);
    Resolve(library, "RfcGetString", &nw.get_string);
    Resolve(library, "RfcGetInt", &nw.get_int);
    Resolve(library, "RfcGetStructure", &nw.get_structure);
    Resolve(library, "RfcGetTable", &nw.get_table);
    Resolve(library, "RfcGetRowCount", &nw.get_row_count);
    Resolve(library, "RfcMoveTo", &nw.move_to);
    Resolve(library, "RfcGetCurrentRow", &nw.get_current_row);
  }
  void TearDown() override {
    // The process leaves the temporary directory before directory_ is reset, so the TempDirectory
    // destructor never runs while that directory is the working one.
    std::filesystem::current_path(home_);
    directory_.reset();
  }

 private:
  std::filesystem::path home_;
  std::unique_ptr<TempDirectory> directory_;
};

// Registering at static initialization makes gtest run SetUp once before the first test and
// TearDown after the last; gtest takes ownership of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new StandInEnvironment);

// These counts rise only when a handle is not null, so after three successful opens LastConnection
// returns 3, the number the journal shows for the third connection.
int connections_opened = 0;
int functions_created = 0;

}  // namespace

NwLibrary nw;

// Each byte is widened to one char16_t without decoding, so only ASCII text keeps its characters.
std::u16string U(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c <= 0xFF ? static_cast<char>(c) : '?';
  return narrow;
}

// The block holds exactly sizeof(RFC_ERROR_INFO) bytes with no slack, so any write past the record
// lands outside the allocation; the constructor stains it at once.
ErrorRecord::ErrorRecord() : bytes_(new unsigned char[sizeof(RFC_ERROR_INFO)]) { Fresh(); }

RFC_ERROR_INFO* ErrorRecord::Fresh() {
  // Every byte is set to 0xA5, so WrittenWhole can tell a byte the library skipped from the zero
  // it was required to write.
  std::memset(bytes_.get(), 0xA5, sizeof(RFC_ERROR_INFO));
  return get();
}

::testing::AssertionResult ErrorRecord::WrittenWhole() {
  const RFC_ERROR_INFO& info = *get();
  // The texts' characters, terminators excluded, may be anything.
  const std::size_t key_end = offsetof(RFC_ERROR_INFO, key) + 2 * Key().size();
  const std::size_t message_end = offsetof(RFC_ERROR_INFO, message) + 2 * Message().size();
  // Only bytes from the key's offset to the end of the record are checked; outside the two texts
  // every byte, terminators and padding included, must be zero.
  for (std::size_t at = offsetof(RFC_ERROR_INFO, key); at < sizeof info; ++at) {
    const bool text = (at >= offsetof(RFC_ERROR_INFO, key) && at < key_end) ||
                      (at >= offsetof(RFC_ERROR_INFO, message) && at < message_end);
    if (!text && bytes_[at] != 0) {
      return ::testing::AssertionFailure()
             << "byte " << at << " of " << sizeof info << " was left as " << int(bytes_[at]);
    }
  }
  return ::testing::AssertionSuccess();
}

Parameters DirectParameters(const std::string& host, const std::string& sysnr,
                            const std::string& client) {
  // These six pairs are what OpenPrd sends; the user and password match the PRD system of
  // TestLandscape.
  return {{"ASHOST", host},    {"SYSNR", sysnr},     {"CLIENT", client},
          {"USER", "MONITOR"}, {"PASSWD", "secret"}, {"LANG", "E"}};
}

RFC_CONNECTION_HANDLE Open(const Parameters& parameters, ErrorRecord* record) {
  // Every text is stored before any c_str() is taken, because push_back may reallocate and move
  // the strings, which would invalidate pointers taken earlier.
  std::vector<std::u16string> texts;
  for (const auto& [name, value] : parameters) {
    texts.push_back(U(name));
    texts.push_back(U(value));
  }
  std::vector<RFC_CONNECTION_PARAMETER> array;
  // texts alternates name and value, so entry i/2 pairs texts[i] with texts[i+1].
  for (std::size_t i = 0; i < texts.size(); i += 2) {
    array.push_back({texts[i].c_str(), texts[i + 1].c_str()});
  }
  // The pointers in array point into texts, which lives until this function returns, so they stay
  // valid for the whole call.
  RFC_CONNECTION_HANDLE connection =
      nw.open_connection(array.data(), static_cast<unsigned>(array.size()), record->Fresh());
  if (connection) ++connections_opened;
  return connection;
}

RFC_CONNECTION_HANDLE OpenPrd() {
  ErrorRecord record;
  // A failed open is reported without stopping the test and still returns null, so callers must
  // check the handle.
  RFC_CONNECTION_HANDLE connection = Open(DirectParameters("sapprd01", "00", "100"), &record);
  EXPECT_NE(connection, nullptr) << record.Message();
  return connection;
}

int LastConnection() { return connections_opened; }
int LastFunction() { return functions_created; }

RFC_FUNCTION_HANDLE CreateFunction(RFC_CONNECTION_HANDLE connection, const char* module,
                                   ErrorRecord* record) {
  RFC_FUNCTION_DESC_HANDLE description =
      nw.get_function_desc(connection, U(module).c_str(), record->Fresh());
  if (!description) return nullptr;
  RFC_FUNCTION_HANDLE function = nw.create_function(description, record->Fresh());
  if (!function) return nullptr;
  ++functions_created;
  // Only GET_CPU_ALL gets its exporting parameters here: LOCAL_REMOTE as the 6 characters "LOCAL "
  // and LOGICAL_DESTINATION as 32 blanks, with lengths counted in characters.
  if (std::string_view(module) == "GET_CPU_ALL") {
    const std::u16string destination(32, u' ');
    EXPECT_EQ(nw.set_chars(function, u"LOCAL_REMOTE", u"LOCAL ", 6, record->Fresh()), RFC_OK);
    EXPECT_EQ(
        nw.set_chars(function, u"LOGICAL_DESTINATION", destination.c_str(), 32, record->Fresh()),
        RFC_OK);
  }
  return function;
}

std::u16string Chars(DATA_CONTAINER_HANDLE container, const char* name, unsigned chars,
                     ErrorRecord* record) {
  // The buffer is pre-filled with '#' so that characters the library did not write show in the
  // result; exactly `chars` characters are returned, with no terminator.
  std::u16string buffer(chars, u'#');
  EXPECT_EQ(nw.get_chars(container, U(name).c_str(), buffer.data(), chars, record->Fresh()), RFC_OK)
      << name << ": " << record->Message();
  return buffer;
}

// skipped_ is still 0 here, so Lines returns the whole journal and its size becomes the number of
// lines to skip; a missing journal counts as zero lines.
JournalTail::JournalTail() { skipped_ = Lines().size(); }

std::vector<std::string> JournalTail::Lines() const {
  // A journal that does not exist yet reads as empty text through value_or.
  std::istringstream text(WholeFile("rfcsim.journal").value_or(""));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // std::min prevents starting past the end if the journal now has fewer lines than were skipped;
  // the result is then an empty vector.
  return std::vector<std::string>(
      lines.begin() + static_cast<std::ptrdiff_t>(std::min(skipped_, lines.size())), lines.end());
}

}  // namespace rfcsim_test
