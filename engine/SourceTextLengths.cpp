#include "SourceTextLengths.h"

#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "TextUtils.h"

std::optional<int64_t> LongestSourceText(TCoreDatabase& database, const TCoreTable& table, const std::string& column) {
  auto* odbc = dynamic_cast<TODBCDatabase*>(&database);
  if (!odbc || !odbc->GetConnected()) return std::nullopt;
  // Characters, not bytes; trailing blanks count.
  std::string length;
  if (odbc->IsSqlite())
    length = "length";
  else if (odbc->ServerKind == ServerKind::PostgreSQL || odbc->ServerKind == ServerKind::MySQL)
    length = "char_length";
  else
    return std::nullopt;
  try {
    TOdbcCatalogStatement st(*odbc);
    auto sql = odbc::ToW("SELECT max(" + length + "(" + odbc->QuoteName(column) + ")) FROM " +
                         odbc->QuoteQualifiedName(table.GetQualifiedName(false)));
    st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
    if (!st.Fetch()) return std::nullopt;
    return st.Int(1).value_or(0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
