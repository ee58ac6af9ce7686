#include "SourceTextLengths.h"

#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "TextUtils.h"

std::optional<int64_t> LongestSourceText(TCoreDatabase& database, const TCoreTable& table, const std::string& column,
                                         bool bytes) {
  auto* odbc = dynamic_cast<TODBCDatabase*>(&database);
  if (!odbc || !odbc->GetConnected()) return std::nullopt;
  // Characters, or bytes where asked; trailing blanks and zero bytes count. SQLite's length()
  // counts the characters of a text held in a BLOB column: its bytes are those of the blob.
  const std::string name = odbc->QuoteName(column);
  std::string length;
  if (odbc->IsSqlite())
    length = bytes ? "length(CAST(" + name + " AS BLOB))" : "length(" + name + ")";
  else if (odbc->ServerKind == ServerKind::PostgreSQL || odbc->ServerKind == ServerKind::MySQL)
    length = (bytes ? "octet_length(" : "char_length(") + name + ")";
  else
    return std::nullopt;
  try {
    TOdbcCatalogStatement st(*odbc);
    auto sql = odbc::ToW("SELECT max(" + length + ") FROM " + odbc->QuoteQualifiedName(table.GetQualifiedName(false)));
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
    if (!st.Fetch()) return std::nullopt;
    return st.Int(1).value_or(0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
