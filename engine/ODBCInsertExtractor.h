#pragma once
// TODBCInsertExtractor: the row extractor the import engine uses for ODBC sources (ODBC data sources and file DSNs).
// It behaves as TCoreInsertExtractor; the source-specific work is done by the source
// database's CreateQuery. For SQLite, whose driver hands out text only up to its first
// NUL character, one counting query first finds whether a text column of the rows holds
// one; then those columns are read as their bytes (cast to BLOB), so that no text is cut.
// The REAL values of its floating-point columns are asked for as text with 18 significant
// digits, so that each arrives as the double stored. PostgreSQL's dates and times are asked
// for as the server's text, which its driver would change (a TIME loses its fraction of a
// second, a date BC becomes one AD, "infinity" a date of year 9999).
// Same owner and thread rules as the base.
#include "CoreInsertExtractor.h"

class TODBCInsertExtractor : public TCoreInsertExtractor {
 public:
  std::string ClassName() const override { return "TODBCInsertExtractor"; }
  std::unique_ptr<TDataSet> OpenSourceQuery(const std::string& tableName, const TStringList* fieldNames,
                                            const std::string& whereFilter) override;

  // Whether the last OpenSourceQuery read text columns as bytes (for tests).
  bool ReadTextAsBytes() const { return FTextAsBytes; }

 private:
  bool FTextAsBytes = false;
};
