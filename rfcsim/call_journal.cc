#include "rfcsim/call_journal.h"

#include "rfcsim/journal.h"

namespace rfcsim {

std::string DescribeType(uint32_t type, const TypeHandles& types) {
  if (const std::string* structure = types.StructureOf(type)) return *structure;
  return std::to_string(type);
}

std::string DescribeTableHandle(RfcTableHandle handle, InternalTables& internal_tables) {
  if (!handle) return "null";
  const InternalTable* table = internal_tables.Find(handle);
  if (!table) return "unknown";
  return table->live ? QuoteText(table->name) : "deleted";
}

namespace {

// A parameter or table list up to its null name: "none" when empty, else
// each entry as ("NAME" namelen=N type=T <last>), separated by blanks, where
// `last(entry)` gives what each kind of entry adds.
template <typename Entry, typename Last>
std::string DescribeList(const Entry* entries, const TypeHandles& types, Last last) {
  std::string text;
  for (const Entry* e = entries; e && e->name; ++e) {
    if (!text.empty()) text += ' ';
    text += "(" + QuoteText(e->name) + " namelen=" + std::to_string(e->name_length) +
            " type=" + DescribeType(e->type, types) + " " + last(*e) + ")";
  }
  return text.empty() ? "none" : text;
}

}  // namespace

std::string DescribeParameters(const RfcParameter* parameters, const TypeHandles& types) {
  return DescribeList(parameters, types,
                      [](const RfcParameter& p) { return "length=" + std::to_string(p.length); });
}

std::string DescribeTables(const RfcTable* tables, const TypeHandles& types,
                           InternalTables& internal_tables) {
  return DescribeList(tables, types, [&](const RfcTable& t) {
    return "table=" + DescribeTableHandle(t.table, internal_tables);
  });
}

}  // namespace rfcsim
