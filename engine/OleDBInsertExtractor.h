#pragma once
// TOleDBInsertExtractor: the row extractor the import engine uses for OLE DB-style provider sources.
// A provider string on an ODBC data source (MSDASQL) reads its rows as that data source does
// through TODBCInsertExtractor, with the same exact reads of each source type; other providers
// read as TCoreInsertExtractor. Same owner and thread rules as the base.
#include "ODBCInsertExtractor.h"

class TOleDBInsertExtractor : public TODBCInsertExtractor {
 public:
  std::string ClassName() const override { return "TOleDBInsertExtractor"; }
};
