// The objects the NetWeaver stand-in hands out as handles and later takes
// back: connections, function descriptions, and data containers (function
// modules' parameters, their structures and tables, and the rows of the
// tables). None is ever freed or reused, so a stale handle is always
// recognised as one. A handle is its object's address, and a handle is
// taken back only after the registry found it among those it issued.
#ifndef KESTRELON_RFCSIM_NW_OBJECTS_H_
#define KESTRELON_RFCSIM_NW_OBJECTS_H_

#include <cstddef>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "rfcsim/dictionary.h"
#include "rfcsim/landscape.h"
#include "rfcsim/nw_types.h"

namespace rfcsim {

struct NwConnection {
  enum class State {
    kOpen,
    kClosed,  // by RfcCloseConnection
    kBroken,  // by the library, when RfcInvoke answered `broken_by`
  };
  int number = 0;  // 1, 2, 3, ... in the order of the opens
  const SystemConfig* system = nullptr;
  State state = State::kOpen;
  RFC_RC broken_by = RFC_OK;
};

/// The description of a function module, cached: one for each module.
struct NwDescription {
  const FunctionDef* function = nullptr;
  // The module's unstructured parameters, exporting and importing, laid
  // out back to back in a function's record.
  std::vector<FieldDef> plain_fields;
};

/// A data container. One kind of handle serves all four kinds, as in the
/// library; each getter reads the record of its container (a table's: its
/// current row's).
struct NwContainer {
  enum class Kind { kFunction, kStructure, kTable, kRow };
  Kind kind = Kind::kFunction;
  NwContainer* function = nullptr;          // the function it belongs to; itself for one
  std::string name;                         // the module's name, or the parameter's or table's
  const StructureDef* structure = nullptr;  // of a structure, or of a table's rows
  std::span<const FieldDef> fields;         // the fields of its record, or of a table's rows
  std::string record;                       // a function's or a structure's

  // A function: its number, 1, 2, 3, ... in the order of RfcCreateFunction;
  // its description; its structures and tables; and whether it lives
  // (until RfcDestroyFunction). A row lives until its table is filled anew.
  int number = 0;
  const NwDescription* description = nullptr;
  std::vector<NwContainer*> parts;
  bool live = true;

  // A table: its rows, its current row, the row handles handed out so far.
  std::vector<std::string> rows;
  std::size_t current = 0;
  std::map<std::size_t, NwContainer*> row_handles;

  // A row: its table and its index there.
  NwContainer* table = nullptr;
  std::size_t index = 0;
};

/// The objects of one kind issued as handles of type `Handle`.
template <typename Object, typename Handle>
class Issued {
 public:
  /// Keeps `object` and answers it; its handle is Of(that object).
  Object& Add(Object object) {
    objects_.push_back(std::move(object));
    Object& kept = objects_.back();
    by_address_[&kept] = &kept;
    return kept;
  }
  /// The object of a handle; nullptr when null or never issued.
  Object* Find(Handle handle) const {
    auto found = by_address_.find(static_cast<const void*>(handle));
    return found == by_address_.end() ? nullptr : found->second;
  }
  static Handle Of(Object& object) { return reinterpret_cast<Handle>(&object); }

  std::deque<Object>& All() { return objects_; }

 private:
  std::deque<Object> objects_;  // grows only: element addresses stay put
  std::unordered_map<const void*, Object*> by_address_;
};

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_NW_OBJECTS_H_
