#pragma once
// TODBCInsertExtractor: the row extractor the import engine uses for ODBC sources (ODBC data sources and file DSNs).
// It behaves as TCoreInsertExtractor; the source-specific work is done by the source
// database's CreateQuery. Same owner and thread rules as the base.
#include "CoreInsertExtractor.h"

class TODBCInsertExtractor : public TCoreInsertExtractor {
public:
  std::string ClassName() const override { return "TODBCInsertExtractor"; }
};
