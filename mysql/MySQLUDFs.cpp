#include "MySQLUDFs.h"

#include "MySQLServer.h"
#include "TextUtils.h"

namespace {

// Whether the server has the mysql.func table.
bool HasFuncTable(TMyDatabase* db) {
  TMyQueryRecord record;
  bool found = false;
  try {
    found = OpenMyQuery(db, "SHOW TABLES FROM mysql LIKE 'func';", record);
  } catch (...) {
    CloseMyQuery(db, record);
    throw;
  }
  CloseMyQuery(db, record);
  return found;
}

std::string EscapeLibName(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

void TMyUDF::RecordDefinitionChange() {
  if (!IsLoading()) ChangeList().Add(mk::DefinitionChanged, GetCreateSQL());
}

void TMyUDF::SetAggregate(bool value) {
  if (value == FAggregate) return;
  FAggregate = value;
  RecordDefinitionChange();
}

void TMyUDF::SetReturns(TMyUDFResType value) {
  if (value == FReturns) return;
  FReturns = value;
  RecordDefinitionChange();
}

void TMyUDF::SetLibName(const std::string& value) {
  if (value == LibName()) return;
  TMetaUDF::SetLibName(value);
  RecordDefinitionChange();
}

void TMyUDF::SetName(const std::string& value) {
  if (value == FName) return;
  TMetaUDF::SetName(value);
  RecordDefinitionChange();
}

std::string TMyUDF::GetReturnsText() const {
  switch (FReturns) {
    case TMyUDFResType::myrtString:
      return "STRING";
    case TMyUDFResType::myrtReal:
      return "REAL";
    case TMyUDFResType::myrtInteger:
      return "INTEGER";
  }
  return {};
}

void TMyUDF::Assign(const TPersistent& source) {
  if (const auto* u = dynamic_cast<const TMyUDF*>(&source)) {
    FAggregate = u->FAggregate;
    FReturns = u->FReturns;
    FRefreshedDDL = u->FRefreshedDDL;
  }
  TMetaUDF::Assign(source);
}

std::string TMyUDF::GetCreateSQL() const {
  return Format(FAggregate ? "CREATE AGGREGATE FUNCTION %s RETURNS %s SONAME \"%s\";"
                           : "CREATE FUNCTION %s RETURNS %s SONAME \"%s\";",
                FName, GetReturnsText(), EscapeLibName(LibName()));
}

std::string TMyUDF::GetDropSQL(const std::string& name) const {
  return "DROP FUNCTION " + QuoteMyName(name.empty() ? FName : name, GetDatabase()) + ";";
}

std::string TMyUDF::GetAlterSQL() const {
  TModifyList& list = ChangeList();
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i]->Kind == mk::RestoreStatement) list.Delete(i);
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  if (list.HasKind(mk::DefinitionChanged) || list.HasKind(mk::Altered) || list.HasKind(mk::Rename)) {
    list.Add(mk::RestoreStatement, FRefreshedDDL);
    return GetDropSQL(GetOldName()) + "\r\n" + GetCreateSQL();
  }
  return {};
}

std::string TMyUDF::GetRestoreSQL() const {
  std::string out;
  const TModifyList& list = ChangeList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Kind == mk::RestoreStatement) out += list[i]->Text + "\r\n";
  return out;
}

void TMyUDF::ApplyChanges() {
  if (auto* db = dynamic_cast<TMyDatabase*>(GetDatabase())) {
    const std::string sql = GetAlterSQL();
    if (!Trim(sql).empty()) db->ExecuteScript(sql);
  }
  TMetaUDF::ApplyChanges();
}

void TMyUDF::ReadRow(TMyQuery& q) {
  TMetaUDF::SetLibName(q.FieldByName("dl").AsString());
  FAggregate = SameText(q.FieldByName("type").AsString(), "aggregate");
  switch (StrToInt64Def(q.FieldByName("ret").AsString(), 0)) {
    case 0:
      FReturns = TMyUDFResType::myrtString;
      break;
    case 1:
      FReturns = TMyUDFResType::myrtReal;
      break;
    case 2:
      FReturns = TMyUDFResType::myrtInteger;
      break;
    default:
      break;
  }
  FRefreshedDDL = GetCreateSQL();
}

void TMyUDF::DoRefresh() {
  TMetaUDF::DoRefresh();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !HasFuncTable(db)) return;
  TMyQueryRecord record;
  try {
    if (OpenMyQuery(db, "SELECT * FROM mysql.func WHERE name = '" + EscapeMyLiteral(FName) + "';", record) &&
        dynamic_cast<TMyUDFs*>(GetCollection()))
      ReadRow(*record.Query);
  } catch (...) {
    CloseMyQuery(db, record);
    throw;
  }
  CloseMyQuery(db, record);
}

void TMyUDFs::ReadUDFs(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected() || !HasFuncTable(db)) return;
  RefreshMyCollection(db, *this, "SELECT * FROM mysql.func;", namesOnly, 0, nullptr,
                      [](TMetaObject* item, TMyQuery& q) {
                        if (auto* u = dynamic_cast<TMyUDF*>(item)) u->ReadRow(q);
                      });
}
