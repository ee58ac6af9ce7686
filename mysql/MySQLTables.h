#pragma once
// The MySQL tables of the managed model: columns with their type flags, indexes, table
// options and foreign keys, read from the server catalogue and written as CREATE and
// ALTER TABLE text. Same thread rules as MySQLMeta.h.
#include <cstdint>
#include <string>

#include "BaseMetaDatabase.h"
#include "MySQLMeta.h"

// The tables of a MySQL database.
class TMyTables : public TMetaTables {
public:
  explicit TMyTables(TPersistent* owner);
  std::string ClassName() const override { return "TMyTables"; }
  bool LowerCaseNames = false;  // the server folds table names to lower case
  bool NamesOnlyRead = false;
};
