#include "ODBCInsertExtractor.h"

#include <algorithm>
#include <utility>

#include "ODBCMeta.h"
#include "StringList.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

namespace {

bool Listed(const std::vector<int>& columns, size_t i) {
  return std::find(columns.begin(), columns.end(), int(i)) != columns.end();
}

}  // namespace

std::unique_ptr<TDataSet> TODBCInsertExtractor::OpenSourceQuery(const std::string& tableName,
                                                                const TStringList* fieldNames,
                                                                const std::string& whereFilter) {
  FTextAsBytes = false;
  auto* odbc = dynamic_cast<TODBCDatabase*>(&RequireDatabase());
  const std::string dbms = odbc ? LowerCase(odbc->DatasourceDef().DBMSName) : std::string();
  const bool sqlite = dbms.find("sqlite") != std::string::npos;
  const bool postgres = dbms.find("postgres") != std::string::npos;
  if (!sqlite && !postgres) return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  // The selected columns and how the dataset reads them, from a query without rows.
  const std::string select = BuildSelectSQL(tableName, fieldNames, whereFilter);
  std::vector<std::string> names;
  std::vector<int> textColumns, realColumns;
  std::vector<std::pair<int, TValueRead>> dateColumns;
  try {
    std::unique_ptr<TDataSet> probe =
        odbc->CreateQuery(BuildSelectSQL(tableName, fieldNames, std::string()) + " WHERE 1=0", 0);
    probe->Open();
    auto* q = dynamic_cast<TOdbcQuickQuery*>(probe.get());
    // The statements below name the columns as the caller did; only for "*" are the
    // driver's names used.
    const bool listed = fieldNames && fieldNames->Count() == probe->FieldCount();
    for (int i = 0; i < probe->FieldCount(); ++i) {
      names.push_back(listed ? (*fieldNames)[i] : probe->Fields(i).FieldName());
      if (!q) continue;
      const TValueRead read = q->FieldRecs()[size_t(i)].Read;
      if (sqlite && read == TValueRead::Text) textColumns.push_back(i);
      if (sqlite && read == TValueRead::FloatText) realColumns.push_back(i);
      if (postgres &&
          (read == TValueRead::DateText || read == TValueRead::TimeText || read == TValueRead::TimestampText))
        dateColumns.emplace_back(i, read);
    }
    probe->Close();
  } catch (const std::exception&) {
    // The query itself fails the same way, with its own text in the report.
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);
  }
  if (textColumns.empty() && realColumns.empty() && dateColumns.empty())
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  bool withNul = false;
  if (!textColumns.empty()) {
    std::string condition;
    for (int i : textColumns)
      condition +=
          (condition.empty() ? "" : " OR ") + ("instr(" + odbc->QuoteName(names[size_t(i)]) + ", char(0)) > 0");
    std::string count = "SELECT COUNT(*) FROM " + odbc->QuoteQualifiedName(tableName) + " WHERE ";
    count += whereFilter.empty() ? condition : "(" + whereFilter + ") AND (" + condition + ")";
    std::unique_ptr<TDataSet> q = odbc->CreateQuery(count, 0);
    OpenLogged(*q, count);
    withNul = !q->Eof() && q->FieldCount() > 0 && q->Fields(0).AsInteger() > 0;
    q->Close();
  }
  if (!withNul && realColumns.empty() && dateColumns.empty()) return OpenQuery(select);

  // SQLite: a text column cast to BLOB, the driver hands out every byte; the dataset is told
  // that they are text. A REAL value comes as SQLite's text of it with 18 significant digits,
  // which names the stored double exactly (the driver's own text has 15; 17 would be enough
  // if SQLite rounded its last digit exactly, which its printf does not always do for large
  // exponents); any other value of the column as it is, to be checked as a number.
  // PostgreSQL: a date or time as the server's text, which keeps what the driver changes
  // (the fraction of a TIME, a date BC, "infinity"), to be checked as a date or time.
  FTextAsBytes = withNul;
  std::vector<std::pair<int, TValueRead>> textReadAs = dateColumns;
  for (int i : realColumns) textReadAs.emplace_back(i, TValueRead::FloatText);
  std::string columns;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string q = odbc->QuoteName(names[i]);
    if (i > 0) columns += ", ";
    const bool date =
        std::any_of(dateColumns.begin(), dateColumns.end(), [&](const auto& c) { return c.first == int(i); });
    if (withNul && Listed(textColumns, i))
      columns += "CAST(" + q + " AS BLOB) AS " + q;
    else if (Listed(realColumns, i))
      columns += "CASE WHEN typeof(" + q + ") = 'real' THEN printf('%!.17e', " + q + ") ELSE " + q + " END AS " + q;
    else if (date)
      columns += "CAST(" + q + " AS TEXT) AS " + q;
    else
      columns += q;
  }
  std::string sql = "SELECT " + columns + " FROM " + odbc->QuoteQualifiedName(tableName);
  if (!whereFilter.empty()) sql += " WHERE " + whereFilter;
  return OpenQuery(sql, [&](TDataSet& d) {
    if (auto* q = dynamic_cast<TOdbcQuickQuery*>(&d)) {
      if (withNul) q->RawTextColumns = textColumns;
      q->TextReadAs = textReadAs;
    }
  });
}
