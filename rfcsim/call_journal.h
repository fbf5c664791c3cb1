// How the classic library's journal shows the parameter and table lists of
// RfcCall and RfcReceive, and the type and table handles in them.
#ifndef KESTRELON_RFCSIM_CALL_JOURNAL_H_
#define KESTRELON_RFCSIM_CALL_JOURNAL_H_

#include <string>

#include "rfc/rfc_interface.h"
#include "rfcsim/objects.h"

namespace rfcsim {

/// A type value: the name of the structure when it is an issued type
/// handle, the number otherwise.
std::string DescribeType(uint32_t type, const TypeHandles& types);

/// A parameter list: "none" for a null or empty list, else each parameter
/// as ("NAME" namelen=N type=T length=L), separated by blanks.
std::string DescribeParameters(const RfcParameter* parameters, const TypeHandles& types);

/// A table handle: the quoted ItCreate name of its table, or null, unknown
/// (never issued) or deleted.
std::string DescribeTableHandle(RfcTableHandle handle, InternalTables& internal_tables);

/// A table list: "none" for a null or empty list, else each table as
/// ("NAME" namelen=N type=T table=TABLE), where TABLE is the handle as
/// DescribeTableHandle gives it.
std::string DescribeTables(const RfcTable* tables, const TypeHandles& types,
                           InternalTables& internal_tables);

}  // namespace rfcsim

#endif  // KESTRELON_RFCSIM_CALL_JOURNAL_H_
