/*
 * Compares what an application passes to the simulated library with the dictionary and answers the
 * first fault as text, or an empty string when everything fits. StructureMismatch checks the rows
 * given to RfcInstallStructure against a dictionary structure, position by position. CallMismatch
 * runs ParameterMismatch and then TableMismatch, so a parameter fault hides any table fault. Both
 * list checks walk their entries in order up to the first null name. For each entry they use
 * FindDeclared for the lookup, NameMismatch for repeats and name lengths, and TypeMismatch for the
 * type value against issued type handles.
 */
#include "rfcsim/checks.h"

#include <set>
#include <span>

#include "rfcsim/call_journal.h"
#include "rfcsim/journal.h"
#include "rfcsim/sim_text.h"

namespace rfcsim {
namespace {

// What a type value should be: a type code, or the handle of `structure`.
std::string TypeMismatch(uint32_t type, uint32_t expected_code, std::string_view structure,
                         const TypeHandles& types) {
  // Looked up before the branch because the structure branch needs it, both for the match and for
  // the wording.
  const std::string* issued_for = types.StructureOf(type);
  // No structure means a plain type code, compared exactly: expecting 0 but getting a handle reads
  // "type NAME, expected 0", where NAME comes from DescribeType.
  if (structure.empty()) {
    if (type == expected_code) return {};
    return "type " + DescribeType(type, types) + ", expected " + Number(expected_code);
  }
  // When a structure is expected, only a handle issued for that very structure matches; a bare
  // type code never does.
  if (issued_for && *issued_for == structure) return {};
  // The actual value is told three ways: the handle of another structure, a bare number up to
  // kRfcTypeInt1, or a larger number marked as not an issued handle.
  std::string actual = issued_for             ? "the handle of " + *issued_for
                       : type <= kRfcTypeInt1 ? Number(type)
                                              : Number(type) + " (no issued type handle)";
  return "type " + actual + ", expected the handle of " + std::string(structure);
}

// The entry of `declared` that the passed name `name` means (the last of
// that name); nullptr when there is none.
template <typename Declared>
const Declared* FindDeclared(std::span<const Declared> declared, std::string_view name) {
  // Keeps scanning, so when the declared list repeats a name, the last entry of that name is used.
  const Declared* known = nullptr;
  for (const Declared& candidate : declared) {
    if (candidate.name == name) known = &candidate;
  }
  return known;
}

// What a passed parameter and a passed table can both get wrong about the
// name of their entry `declared_name`: passing it twice (*seen holds the
// names passed before), or a name length other than the name's. `where`
// leads the text, e.g. "RfcCall GET_CPU_ALL: table ".
std::string NameMismatch(const std::string& where, std::string_view name, uint32_t name_length,
                         std::string_view declared_name, std::set<std::string_view>* seen) {
  // Repeats are keyed by the declared name and tested before the length, so the second pass of a
  // name reports "passed twice" even if its length is also wrong.
  if (!seen->insert(declared_name).second) return where + std::string(name) + " is passed twice";
  // The length must equal the actual string length: "CPU" passed with name length 10 gives "has
  // name length 10, expected 3".
  if (name_length != name.size()) {
    return where + std::string(name) + " has name length " + Number(name_length) + ", expected " +
           Number(name.size());
  }
  return {};
}

}  // namespace

std::string StructureMismatch(std::string_view name, const RfcTypeElement* elements,
                              uint32_t count) {
  const std::string where = "RfcInstallStructure " + std::string(name) + ": ";
  const StructureDef* structure = FindStructure(name);
  // The checks run in a fixed order: unknown structure, then row count, then a null row array. A
  // wrong count is therefore reported even when `elements` is null.
  if (!structure) return "RfcInstallStructure: unknown structure " + QuoteText(name);
  if (count != structure->fields.size()) {
    return where + Number(count) + " rows, expected " + Number(structure->fields.size());
  }
  if (!elements) return where + "no rows";
  for (uint32_t i = 0; i < count; ++i) {
    const RfcTypeElement& row = elements[i];
    const FieldDef& field = structure->fields[i];
    // Rows are numbered from 1 in messages.
    const std::string at = where + "row " + Number(i + 1) + " ";
    // Names are matched by position, so rows given in another order fail here even when every
    // field is present.
    if (!row.name || std::string_view(row.name) != field.name) {
      return at + "is " + QuoteText(row.name) + ", expected " + std::string(field.name);
    }
    const std::string of = at + std::string(field.name) + " has ";
    if (row.type != field.type)
      return of + "type " + Number(row.type) + ", expected " + Number(field.type);
    if (row.length != field.length) {
      return of + "length " + Number(row.length) + ", expected " + Number(field.length);
    }
    if (row.decimals != field.decimals) {
      return of + "decimals " + Number(row.decimals) + ", expected " + Number(field.decimals);
    }
    // An offset of 0 is always accepted; any other value must equal the dictionary offset.
    if (row.offset != 0 && row.offset != field.offset) {
      return of + "offset " + Number(row.offset) + ", expected 0 or " + Number(field.offset);
    }
  }
  return {};
}

std::string ParameterMismatch(const FunctionDef& function, bool importing,
                              const RfcParameter* parameters, const TypeHandles& types) {
  const std::string where =
      (importing ? "RfcReceive " : "RfcCall ") + std::string(function.name) + ": parameter ";
  // RfcReceive is checked against the importing parameters, RfcCall against the exporting ones.
  const auto& declared = importing ? function.importing : function.exporting;
  std::set<std::string_view> seen;
  for (const RfcParameter* p = parameters; p && p->name; ++p) {
    std::string_view name = p->name;
    const ParameterDef* known = FindDeclared(declared, name);
    // Unknown names are reported before repeats and name lengths.
    if (!known) {
      return where + QuoteText(name) + " is no " + (importing ? "importing" : "exporting") +
             " parameter of " + std::string(function.name);
    }
    if (std::string fault = NameMismatch(where, name, p->name_length, known->name, &seen);
        !fault.empty()) {
      return fault;
    }
    const std::string at = where + std::string(name) + " has ";
    if (std::string fault = TypeMismatch(p->type, known->type, known->structure, types);
        !fault.empty()) {
      return at + fault;
    }
    if (p->length != known->length) {
      return at + "length " + Number(p->length) + ", expected " + Number(known->length);
    }
    // The address is checked last, so a parameter with several faults reports its type or length
    // first.
    if (!p->address) return where + std::string(name) + " has no address";
  }
  return {};
}

std::string TableMismatch(std::string_view operation, const FunctionDef& function,
                          const RfcTable* tables, const TypeHandles& types,
                          InternalTables& internal_tables) {
  const std::string where = std::string(operation) + " " + std::string(function.name) + ": table ";
  std::set<std::string_view> seen;
  for (const RfcTable* t = tables; t && t->name; ++t) {
    std::string_view name = t->name;
    const TableDef* known = FindDeclared(function.tables, name);
    if (!known) return where + QuoteText(name) + " is no table of " + std::string(function.name);
    if (std::string fault = NameMismatch(where, name, t->name_length, known->name, &seen);
        !fault.empty()) {
      return fault;
    }
    const std::string at = where + std::string(name) + " has ";
    // Tables declare no plain type code, so 0 is expected whenever the table has no structure.
    if (std::string fault = TypeMismatch(t->type, 0, known->structure, types); !fault.empty()) {
      return at + "row " + fault;
    }
    // The handle faults come in the order null, never issued, deleted, then wrong line length.
    const InternalTable* table = t->table ? internal_tables.Find(t->table) : nullptr;
    if (!t->table) return at + "no internal table";
    if (!table) return at + "a handle that ItCreate never issued";
    if (!table->live) return at + "the handle of a deleted internal table";
    if (table->line_length != known->line_length) {
      return at + "an internal table of line length " + Number(table->line_length) + ", expected " +
             Number(known->line_length);
    }
  }
  return {};
}

std::string CallMismatch(const FunctionDef& function, bool importing,
                         const RfcParameter* parameters, const RfcTable* tables,
                         const TypeHandles& types, InternalTables& internal_tables) {
  // Parameters are checked before tables, so only the first fault of the call is ever reported.
  std::string fault = ParameterMismatch(function, importing, parameters, types);
  if (!fault.empty()) return fault;
  return TableMismatch(importing ? "RfcReceive" : "RfcCall", function, tables, types,
                       internal_tables);
}

}  // namespace rfcsim
