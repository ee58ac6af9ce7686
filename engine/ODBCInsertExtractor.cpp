#include "ODBCInsertExtractor.h"

#include <algorithm>

#include "ODBCMeta.h"
#include "StringList.h"
#include "TextUtils.h"
#include "odbcquickdataset.h"

std::unique_ptr<TDataSet> TODBCInsertExtractor::OpenSourceQuery(const std::string& tableName,
                                                                const TStringList* fieldNames,
                                                                const std::string& whereFilter) {
  FTextAsBytes = false;
  auto* odbc = dynamic_cast<TODBCDatabase*>(&RequireDatabase());
  if (!odbc || LowerCase(odbc->DatasourceDef().DBMSName).find("sqlite") == std::string::npos)
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  // The selected columns and their declared types, from a query without rows.
  const std::string select = BuildSelectSQL(tableName, fieldNames, whereFilter);
  std::vector<std::string> names;
  std::vector<int> textColumns;
  try {
    std::unique_ptr<TDataSet> probe =
        odbc->CreateQuery(BuildSelectSQL(tableName, fieldNames, std::string()) + " WHERE 1=0", 0);
    probe->Open();
    auto* q = dynamic_cast<TOdbcQuickQuery*>(probe.get());
    for (int i = 0; i < probe->FieldCount(); ++i) {
      names.push_back(probe->Fields(i).FieldName());
      if (q && q->FieldRecs()[size_t(i)].Read == TValueRead::Text) textColumns.push_back(i);
    }
    probe->Close();
  } catch (const std::exception&) {
    // The query itself fails the same way, with its own text in the report.
    return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);
  }
  if (textColumns.empty()) return TCoreInsertExtractor::OpenSourceQuery(tableName, fieldNames, whereFilter);

  std::string condition;
  for (int i : textColumns)
    condition += (condition.empty() ? "" : " OR ") + ("instr(" + odbc->QuoteName(names[size_t(i)]) + ", char(0)) > 0");
  std::string count = "SELECT COUNT(*) FROM " + odbc->QuoteQualifiedName(tableName) + " WHERE ";
  count += whereFilter.empty() ? condition : "(" + whereFilter + ") AND (" + condition + ")";
  bool withNul = false;
  {
    std::unique_ptr<TDataSet> q = odbc->CreateQuery(count, 0);
    OpenLogged(*q, count);
    withNul = !q->Eof() && q->FieldCount() > 0 && q->Fields(0).AsInteger() > 0;
    q->Close();
  }
  if (!withNul) return OpenQuery(select);

  // Cast to BLOB, the driver hands out every byte; the dataset is told that they are text.
  FTextAsBytes = true;
  std::string columns;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string q = odbc->QuoteName(names[i]);
    if (i > 0) columns += ", ";
    const bool text = std::find(textColumns.begin(), textColumns.end(), int(i)) != textColumns.end();
    columns += text ? "CAST(" + q + " AS BLOB) AS " + q : q;
  }
  std::string sql = "SELECT " + columns + " FROM " + odbc->QuoteQualifiedName(tableName);
  if (!whereFilter.empty()) sql += " WHERE " + whereFilter;
  return OpenQuery(sql, [&](TDataSet& d) {
    if (auto* q = dynamic_cast<TOdbcQuickQuery*>(&d)) q->RawTextColumns = textColumns;
  });
}
