// The data containers of the NetWeaver stand-in: what their handles stand
// for, the getters and the setter of their fields, and the tables' rows;
// and what every function of the library does with its answer.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "rfcsim/behaviour.h"
#include "rfcsim/code_page.h"
#include "rfcsim/journal.h"
#include "rfcsim/nw_simulator.h"
#include "rfcsim/records.h"
#include "rfcsim/sim_text.h"

namespace rfcsim {
namespace {

using Kind = NwContainer::Kind;

// Gives the RFCTYPE name used in RFC_CONVERSION_FAILURE messages; any type not listed here, a byte
// or float field among them, is shown as "type " followed by its number.
std::string TypeName(int type) {
  switch (type) {
    case RFCTYPE_CHAR:
      return "RFCTYPE_CHAR";
    case RFCTYPE_DATE:
      return "RFCTYPE_DATE";
    case RFCTYPE_BCD:
      return "RFCTYPE_BCD";
    case RFCTYPE_TIME:
      return "RFCTYPE_TIME";
    case RFCTYPE_NUM:
      return "RFCTYPE_NUM";
    case RFCTYPE_INT:
      return "RFCTYPE_INT";
    case RFCTYPE_INT2:
      return "RFCTYPE_INT2";
    case RFCTYPE_INT1:
      return "RFCTYPE_INT1";
    case RFCTYPE_STRUCTURE:
      return "RFCTYPE_STRUCTURE";
    case RFCTYPE_TABLE:
      return "RFCTYPE_TABLE";
    default:
      return "type " + Number(type);
  }
}

// The types RfcGetChars and RfcSetChars take: characters, and texts of
// digits. The library also converts packed numbers and integers to text;
// the stand-in refuses them, since that text is not known for certain, and
// a program relying on it would show in the tests.
bool IsText(int type) {
  // Packed numbers and integers return false here, so ReadChars and WriteChars answer
  // RFC_CONVERSION_FAILURE for them instead of converting.
  return type == RFCTYPE_CHAR || type == RFCTYPE_DATE || type == RFCTYPE_TIME ||
         type == RFCTYPE_NUM;
}

}  // namespace

// ---- What every function does with its answer.

void Report(const std::string& line, const NwError& error, RFC_ERROR_INFO* info,
            const std::string& result) {
  // The caller's record is written on success too: with a default NwError it carries RFC_OK, group
  // OK and empty texts, so a caller never reads stale bytes from an earlier failure.
  FillErrorInfo(error, info);
  WriteJournal(line + " -> " + result);
}

// The journal result of a call that returns a null handle instead of a code, e.g. "null
// RFC_TABLE_MOVE_EOF".
std::string Refused(const NwError& error) { return "null " + RcWord(error.code); }

// Common tail of every call that returns RFC_RC: writes the record, journals "<line> -> <code
// word><more>" (more is e.g. " rows=3"), pauses, then returns the code; a code without a name
// appears in the journal as its number.
RFC_RC Answer(const std::string& line, const NwError& error, RFC_ERROR_INFO* info,
              const std::string& more) {
  Report(line, error, info, RcWord(error.code) + more);
  Pause(nullptr);
  return error.code;
}

// A null pointer prints as the bare word null, so the journal tells a missing name from an empty
// one.
std::string QuoteUtf16(const SAP_UC* text) {
  return text ? QuoteText(NarrowText(text)) : std::string("null");
}

// Only reports the mismatch; the calling code goes on and fills the record afterwards.
void RequireErrorInfo(const RFC_ERROR_INFO* info, std::string_view operation,
                      const std::string& line) {
  if (!info) ReportMismatch(line, std::string(operation) + ": no error record");
}

// ---- Handles.

std::string NwSimulator::DescribeContainer(DATA_CONTAINER_HANDLE handle) const {
  // Names a handle by its function's number and its path, e.g. row index 2 of table T in function
  // 1 gives "row=1/T/2"; a handle never issued and a null handle are told apart.
  const NwContainer* container = containers_.Find(handle);
  if (!container) return handle ? "container=unknown" : "container=null";
  const std::string function = Number(container->function->number);
  switch (container->kind) {
    case Kind::kFunction:
      return "function=" + function;
    case Kind::kStructure:
      return "structure=" + function + "/" + container->name;
    case Kind::kTable:
      return "table=" + function + "/" + container->name;
    case Kind::kRow:
      return "row=" + function + "/" + container->name + "/" + Number(container->index);
  }
  // Reached only if kind holds a value outside the four enumerators; an empty text then stands in
  // the journal line.
  return {};
}

// Checks run in this order: unknown handle, destroyed function, then a container made stale by
// FillTable; the function is checked first so that a handle of a destroyed function names
// RfcDestroyFunction as the cause.
NwContainer& NwSimulator::LiveContainer(DATA_CONTAINER_HANDLE handle, std::string_view operation,
                                        const std::string& line) {
  NwContainer* container = containers_.Find(handle);
  std::string what;
  if (!container) {
    what = handle ? "a container handle the library never issued" : "no container handle";
  } else if (!container->function->live) {
    what = DescribeContainer(handle) + " is gone: RfcDestroyFunction destroyed function " +
           Number(container->function->number);
  } else if (!container->live) {
    // Set only for containers whose own live flag FillTable cleared, which are the row handles of
    // a table refilled by RfcInvoke.
    what = DescribeContainer(handle) + " is gone: RfcInvoke filled its table anew";
  }
  if (!what.empty()) ReportMismatch(line, std::string(operation) + ": " + what);
  return *container;
}

// The message words only "function" or "table", so a caller asking for any other kind gets a
// misleading text.
NwContainer& NwSimulator::LiveOfKind(DATA_CONTAINER_HANDLE handle, Kind kind,
                                     std::string_view operation, const std::string& line) {
  NwContainer& container = LiveContainer(handle, operation, line);
  if (container.kind != kind) {
    ReportMismatch(line, std::string(operation) + ": " + DescribeContainer(handle) + " is no " +
                             (kind == Kind::kFunction ? "function" : "table"));
  }
  return container;
}

// ---- Fields.

bool NwSimulator::FindField(NwContainer& container, const SAP_UC* name, NwField* field,
                            NwError* error) {
  // Neither loop stops at its first match, so with duplicate names the last match sets type, and a
  // part found in the second loop overrides a field's type while def stays set.
  field->name = NarrowText(name);
  for (const FieldDef& def : container.fields) {
    if (def.name == field->name) {
      field->def = &def;
      field->type = static_cast<int>(def.type);
    }
  }
  for (NwContainer* part : container.parts) {
    if (part->name == field->name) {
      field->part = part;
      field->type = part->kind == Kind::kTable ? RFCTYPE_TABLE : RFCTYPE_STRUCTURE;
    }
  }
  // An unknown name answers RFC_INVALID_PARAMETER without touching field->record.
  if (!field->def && !field->part) {
    *error = LibraryError(RFC_INVALID_PARAMETER, "field '" + field->name + "' not found");
    return false;
  }
  // Picks the byte record the field is read from or written to: a function or structure holds its
  // own, a table uses its current row, and a row handle uses its table's row at the index it was
  // created for.
  switch (container.kind) {
    case Kind::kFunction:
    case Kind::kStructure:
      field->record = &container.record;
      break;
    case Kind::kTable:
      // A table's getters read its current row.
      if (container.current >= container.rows.size()) {
        *error =
            LibraryError(RFC_TABLE_MOVE_EOF, "table " + container.name + " has no current row");
        return false;
      }
      // After FillTable current is 0, so a table with no rows answers RFC_TABLE_MOVE_EOF to every
      // field getter until it has rows.
      field->record = &container.rows[container.current];
      break;
    case Kind::kRow:
      // The index is fixed when RowHandle creates the container; the handle stays usable only
      // until FillTable replaces the rows, and LiveContainer checks for that through the live
      // flag.
      field->record = &container.table->rows[container.index];
      break;
  }
  return true;
}

namespace {

// Every type refusal is RFC_CONVERSION_FAILURE, and its message names the operation, the field and
// the type.
NwError WrongType(std::string_view operation, const NwField& field) {
  return LibraryError(RFC_CONVERSION_FAILURE, std::string(operation) + " does not take field '" +
                                                  field.name + "' of type " + TypeName(field.type));
}

// Needs field.def to be set, that is a field rather than a structure or table part; returns
// exactly def->length bytes from def->offset.
std::string_view BytesOf(const NwField& field) {
  return std::string_view(*field.record).substr(field.def->offset, field.def->length);
}

// Both counts are in characters; needed includes the terminator where the getter writes one.
NwError TooSmall(unsigned buffer_chars, std::size_t needed, const NwField& field) {
  return LibraryError(RFC_BUFFER_TOO_SMALL, "a buffer of " + Number(buffer_chars) +
                                                " characters is too small for field '" +
                                                field.name + "', which needs " + Number(needed));
}

// The field's characters, left-aligned and blank-padded to the buffer.
NwError ReadChars(const NwField& field, RFC_CHAR* buffer, unsigned buffer_chars) {
  // One UTF-16 character per field byte; resize makes the text exactly the field length before the
  // size check.
  if (!IsText(field.type)) return WrongType("RfcGetChars", field);
  std::u16string text = WidenText(BytesOf(field));
  text.resize(field.def->length, u' ');  // one character a byte of the field
  // The buffer must hold the whole field: a field of 4 and a buffer of 3 answers
  // RFC_BUFFER_TOO_SMALL, needs 4. A buffer of 6 receives the 4 characters and then 2 blanks, with
  // no terminator.
  if (buffer_chars < text.size()) return TooSmall(buffer_chars, text.size(), field);
  std::fill(std::copy(text.begin(), text.end(), buffer), buffer + buffer_chars, u' ');
  return {};
}

// A packed number's decimal text and its terminator; *length is the text's
// length even when the buffer is too small.
NwError ReadPacked(const NwField& field, SAP_UC* buffer, unsigned buffer_chars, unsigned* length,
                   bool* length_set) {
  // RfcGetString is accepted only for packed fields; characters and integers have their own
  // getters here.
  if (field.type != RFCTYPE_BCD) return WrongType("RfcGetString", field);
  std::string text;
  if (!DecodePacked(*field.def, BytesOf(field), &text)) {
    return LibraryError(RFC_CONVERSION_FAILURE,
                        "field '" + field.name + "' holds no packed number");
  }
  *length = static_cast<unsigned>(text.size());
  *length_set = true;
  // The length is set before this check, so a caller whose buffer is too small still learns it: a
  // text of 5 characters needs a buffer of 6, counting the terminator.
  if (buffer_chars < text.size() + 1) return TooSmall(buffer_chars, text.size() + 1, field);
  const std::u16string wide = WidenText(text);
  *std::copy(wide.begin(), wide.end(), buffer) = u'\0';
  return {};
}

// memcpy reads the integer whatever the alignment of the field within the record, in the machine's
// byte order.
NwError ReadInt(const NwField& field, RFC_INT* value) {
  const std::string_view bytes = BytesOf(field);
  if (field.type == RFCTYPE_INT) {
    int32_t number = 0;
    std::memcpy(&number, bytes.data(), sizeof number);
    *value = number;
  } else if (field.type == RFCTYPE_INT2) {
    int16_t number = 0;
    std::memcpy(&number, bytes.data(), sizeof number);
    *value = number;
  } else if (field.type == RFCTYPE_INT1) {
    *value = static_cast<unsigned char>(bytes[0]);
  } else {
    // Character, packed and part fields fall here; note that BytesOf has already run above for
    // every type.
    return WrongType("RfcGetInt", field);
  }
  return {};
}

// The handle is issued for the part container found by FindField, so a structure or table handle
// reads the same record that the parent's fields point into.
NwError ReadPart(const NwField& field, int type, std::string_view operation,
                 DATA_CONTAINER_HANDLE* part) {
  if (field.type != type) return WrongType(operation, field);
  *part = Issued<NwContainer, DATA_CONTAINER_HANDLE>::Of(*field.part);
  return {};
}

// The value, in the code page, left-aligned and blank-padded to the field.
NwError WriteChars(const NwField& field, std::u16string_view value) {
  // The length check counts bytes after narrowing into the code page, not the UTF-16 units the
  // caller passed.
  if (!IsText(field.type)) return WrongType("RfcSetChars", field);
  std::string bytes = NarrowText(value);
  if (bytes.size() > field.def->length) {
    return LibraryError(RFC_BUFFER_TOO_SMALL, "a value of " + Number(bytes.size()) +
                                                  " characters does not fit field '" + field.name +
                                                  "' of " + Number(field.def->length));
  }
  // A shorter value is blank-padded: "AB" into a field of 3 writes "AB ". Replacing exactly length
  // bytes at offset keeps the record's size and the other fields' offsets unchanged.
  bytes.resize(field.def->length, ' ');
  field.record->replace(field.def->offset, field.def->length, bytes);
  return {};
}

}  // namespace

// The start of each field call's journal line: operation, container description and quoted name.
std::string NwSimulator::FieldLine(std::string_view operation, DATA_CONTAINER_HANDLE handle,
                                   const SAP_UC* name) const {
  return std::string(operation) + " " + DescribeContainer(handle) + " name=" + QuoteUtf16(name);
}

// The shared frame of the field getters and the setter: it checks the record, the name, the place
// for the value and the handle's liveness, then runs use only when FindField succeeded, so the
// result is either the lookup error or use's error.
template <typename Use>
NwError NwSimulator::UseField(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, bool place,
                              std::string_view operation, const std::string& line,
                              const RFC_ERROR_INFO* info, Use use) {
  RequireErrorInfo(info, operation, line);
  if (!name) ReportMismatch(line, std::string(operation) + ": no field name");
  if (!place) ReportMismatch(line, std::string(operation) + ": no place for the value");
  NwContainer& container = LiveContainer(handle, operation, line);
  NwField field;
  NwError error;
  if (FindField(container, name, &field, &error)) error = use(field);
  return error;
}

// Blank-padded characters with no terminator; the journal line records the buffer size given.
RFC_RC NwSimulator::GetChars(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, RFC_CHAR* buffer,
                             unsigned buffer_chars, RFC_ERROR_INFO* info) {
  const std::string line =
      FieldLine("RfcGetChars", handle, name) + " chars=" + Number(buffer_chars);
  return Answer(
      line,
      UseField(handle, name, buffer, "RfcGetChars", line, info,
               [&](const NwField& field) { return ReadChars(field, buffer, buffer_chars); }),
      info);
}

// Both the buffer and the length pointer must be given; length= is added to the journal only if
// ReadPacked got as far as setting it, which includes the RFC_BUFFER_TOO_SMALL case.
RFC_RC NwSimulator::GetString(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, SAP_UC* buffer,
                              unsigned buffer_chars, unsigned* string_length,
                              RFC_ERROR_INFO* info) {
  const std::string line =
      FieldLine("RfcGetString", handle, name) + " chars=" + Number(buffer_chars);
  bool length_set = false;
  NwError error = UseField(
      handle, name, buffer && string_length, "RfcGetString", line, info, [&](const NwField& field) {
        return ReadPacked(field, buffer, buffer_chars, string_length, &length_set);
      });
  return Answer(line, error, info, length_set ? " length=" + Number(*string_length) : "");
}

RFC_RC NwSimulator::GetInt(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, RFC_INT* value,
                           RFC_ERROR_INFO* info) {
  const std::string line = FieldLine("RfcGetInt", handle, name);
  return Answer(line,
                UseField(handle, name, value, "RfcGetInt", line, info,
                         [&](const NwField& field) { return ReadInt(field, value); }),
                info);
}

// Shared by RfcGetStructure and RfcGetTable; type is the kind the field must have, so asking
// RfcGetTable for a structure answers RFC_CONVERSION_FAILURE.
RFC_RC NwSimulator::GetPart(DATA_CONTAINER_HANDLE handle, const SAP_UC* name, int type,
                            std::string_view operation, DATA_CONTAINER_HANDLE* part,
                            RFC_ERROR_INFO* info) {
  const std::string line = FieldLine(operation, handle, name);
  return Answer(
      line,
      UseField(handle, name, part, operation, line, info,
               [&](const NwField& field) { return ReadPart(field, type, operation, part); }),
      info);
}

RFC_RC NwSimulator::GetStructure(DATA_CONTAINER_HANDLE handle, const SAP_UC* name,
                                 RFC_STRUCTURE_HANDLE* structure, RFC_ERROR_INFO* info) {
  return GetPart(handle, name, RFCTYPE_STRUCTURE, "RfcGetStructure", structure, info);
}

RFC_RC NwSimulator::GetTable(DATA_CONTAINER_HANDLE handle, const SAP_UC* name,
                             RFC_TABLE_HANDLE* table, RFC_ERROR_INFO* info) {
  return GetPart(handle, name, RFCTYPE_TABLE, "RfcGetTable", table, info);
}

RFC_RC NwSimulator::SetChars(DATA_CONTAINER_HANDLE handle, const SAP_UC* name,
                             const RFC_CHAR* value, unsigned value_chars, RFC_ERROR_INFO* info) {
  // A null value with zero length counts as an empty value and is padded to blanks; a null value
  // with a nonzero length is reported as having no place for the value.
  const std::u16string_view text = value ? std::u16string_view(value, value_chars) : u"";
  const std::string line = FieldLine("RfcSetChars", handle, name) +
                           " value=" + (value ? QuoteText(NarrowText(text)) : "null") +
                           " chars=" + Number(value_chars);
  return Answer(line,
                UseField(handle, name, value || value_chars == 0, "RfcSetChars", line, info,
                         [&](const NwField& field) { return WriteChars(field, text); }),
                info);
}

// ---- Tables.

void NwSimulator::FillTable(NwContainer& table, std::vector<std::string> rows) {
  // Old row handles are marked dead before the map is cleared, so LiveContainer rejects them
  // instead of letting them read the new rows at the same index.
  for (auto& [index, row] : table.row_handles) row->live = false;
  table.row_handles.clear();
  table.rows = std::move(rows);
  table.current = 0;
}

// One row container per index, cached in row_handles; the reference into the map lets a single
// lookup both find an existing entry and receive a new one.
NwContainer& NwSimulator::RowHandle(NwContainer& table) {
  NwContainer*& row = table.row_handles[table.current];
  if (row) return *row;
  NwContainer added;
  added.kind = Kind::kRow;
  added.function = table.function;
  added.name = table.name;
  added.structure = table.structure;
  // The row gets the table's field definitions, so FindField resolves names in a row just as it
  // does in the table.
  added.fields = table.fields;
  added.table = &table;
  added.index = table.current;
  row = &containers_.Add(std::move(added));
  return *row;
}

RFC_RC NwSimulator::GetRowCount(RFC_TABLE_HANDLE handle, unsigned* row_count,
                                RFC_ERROR_INFO* info) {
  const std::string line = "RfcGetRowCount " + DescribeContainer(handle);
  RequireErrorInfo(info, "RfcGetRowCount", line);
  if (!row_count) ReportMismatch(line, "RfcGetRowCount: no place for the row count");
  // The handle is checked before *row_count is written; an empty table answers rows=0 with RFC_OK.
  const NwContainer& table = LiveOfKind(handle, Kind::kTable, "RfcGetRowCount", line);
  *row_count = static_cast<unsigned>(table.rows.size());
  return Answer(line, NwError{}, info, " rows=" + Number(*row_count));
}

RFC_RC NwSimulator::MoveTo(RFC_TABLE_HANDLE handle, unsigned index, RFC_ERROR_INFO* info) {
  const std::string line = "RfcMoveTo " + DescribeContainer(handle) + " index=" + Number(index);
  RequireErrorInfo(info, "RfcMoveTo", line);
  NwContainer& table = LiveOfKind(handle, Kind::kTable, "RfcMoveTo", line);
  NwError error;
  // A table listed under fail_itgetline fails every move with RFC_ILLEGAL_STATE, even to a valid
  // index, because this test comes before the bounds check.
  if (ProcessLandscape().fail_itgetline.count(table.name)) {
    error = LibraryError(RFC_ILLEGAL_STATE,
                         "row " + Number(index) + " of table " + table.name + " cannot be read");
  } else if (index >= table.rows.size()) {
    error = LibraryError(RFC_TABLE_MOVE_EOF, "row " + Number(index) + " is past the end of table " +
                                                 table.name + " with " + Number(table.rows.size()) +
                                                 " rows");
  } else {
    // Only a successful move changes current; a failed move leaves the earlier row current.
    table.current = index;
  }
  return Answer(line, error, info);
}

RFC_STRUCTURE_HANDLE NwSimulator::GetCurrentRow(RFC_TABLE_HANDLE handle, RFC_ERROR_INFO* info) {
  const std::string line = "RfcGetCurrentRow " + DescribeContainer(handle);
  RequireErrorInfo(info, "RfcGetCurrentRow", line);
  NwContainer& table = LiveOfKind(handle, Kind::kTable, "RfcGetCurrentRow", line);
  NwError error;
  NwContainer* row = nullptr;
  // current is out of range only for a table with no rows, because MoveTo accepts only valid
  // indexes and FillTable resets current to 0.
  if (table.current >= table.rows.size()) {
    error = LibraryError(RFC_TABLE_MOVE_EOF, "table " + table.name + " has no current row");
  } else {
    row = &RowHandle(table);
  }
  // Report rather than Answer, because this call returns a handle: the journal says ok or the
  // refused code, and null goes back to the caller.
  Report(line, error, info, row ? "ok" : Refused(error));
  Pause(nullptr);
  return row ? Containers::Of(*row) : nullptr;
}

// ---- Version and code names: static texts, no error record.

const SAP_UC* NwSimulator::GetVersion(unsigned* major, unsigned* minor, unsigned* patch) {
  // Static storage, so the returned pointer stays valid for the life of the process.
  static constexpr SAP_UC kVersion[] = u"rfcsim NetWeaver RFC stand-in 7500.0.0";
  const std::string line = "RfcGetVersion";
  if (!major || !minor || !patch) {
    ReportMismatch(line, "RfcGetVersion: the places of major, minor and patch must be given");
  }
  *major = 7500;
  *minor = 0;
  *patch = 0;
  WriteJournal(line + " -> 7500.0.0");
  return kVersion;
}

// A code without a name is journaled and returned as RFC_UNKNOWN_ERROR.
const SAP_UC* NwSimulator::GetRcAsString(RFC_RC code) {
  WriteJournal("RfcGetRcAsString rc=" + Number(code) + " -> " + QuoteText(RcName(code)));
  return RcText(code);
}

}  // namespace rfcsim
