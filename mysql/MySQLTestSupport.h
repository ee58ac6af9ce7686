#pragma once
// Test fixture of the MySQL model tests: the MariaDB server of the test fixture and a fresh,
// empty database on it for each test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseImportEngine.h"
#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "MyConnection.h"
#include "MyEngine.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "ODBCMeta.h"
#include "ODBCRefreshCollectionProvider.h"
#include "OdbcApi.h"
#include "ProfileClasses.h"
#include "TestEnv.h"

// Adds to a project's tables one that copies source into dest, each of dest's fields from the
// source field of its name.
inline TImportTable* AddTableOfSameFields(TImportTableList& list, const std::string& source, TMyTable& dest) {
  TImportTable* it = list.Add();
  it->SourceTable = source;
  it->DestTable = dest.GetName();
  for (int k = 0; k < dest.MyFields().Count(); ++k) {
    TImportField* f = it->Fields.Add();
    f->SourceField = f->DestField = dest.MyFields().GetItem(k)->GetName();
  }
  return it;
}

template <class TDatabase>
class TMySQLServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
  }
  // Drops and creates the database, then connects a model to it.
  std::unique_ptr<TDatabase> Open(const std::string& name) {
    auto db = std::make_unique<TDatabase>();
    db->SetHost(M.Host);
    db->SetPort(std::to_string(M.Port));
    db->SetLogin(M.User);
    db->SetPassword(M.Password);
    EXPECT_TRUE(db->Connect());
    db->ExecSQL("DROP DATABASE IF EXISTS " + QuoteMyName(name, db.get()));
    db->ExecSQL("CREATE DATABASE " + QuoteMyName(name, db.get()));
    db->Disconnect();
    db->SetName(name);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  testenv::MariaDbSettings M;
};

namespace mytest {

// The statements a MySQL or MariaDB server has received on the ODBC source's connection, this
// question counted.
inline long SessionStatements(TODBCDatabase& db) {
  TOdbcCatalogStatement st(db);
  auto sql = odbc::ToW("SHOW SESSION STATUS LIKE 'Questions'");
  st.Check(SQLExecDirectW(st.Handle(), sql.data(), odbc::StatementLength(sql)), "SQLExecDirect: ");
  return st.Fetch() ? std::atol(st.Text(2).value_or("0").c_str()) : 0;
}

// Ticks the table for the convertor with every field, index and foreign key of it.
inline void SelectWholeTable(TCoreDBConvertor& convertor, const TCoreTable& t) {
  convertor.SetObjectSelected(true, t.Id);
  for (int k = 0; k < t.Fields().Count(); ++k) convertor.SetObjectSelected(true, t.Fields()[k]->Id);
  for (int k = 0; k < t.Indexes().Count(); ++k) convertor.SetObjectSelected(true, t.Indexes()[k]->Id);
  for (int k = 0; k < t.ForeignKeys().Count(); ++k) convertor.SetObjectSelected(true, t.ForeignKeys()[k]->Id);
}

// Reads the source's catalogue as a conversion of all its tables reads it (the table list, each
// table's fields, indexes and foreign keys, and what the convertor asks the source itself) and
// converts them into target; the statements the server received for it.
inline long ConvertAllCountingStatements(TODBCDatabase& source, TMyDatabase& target) {
  const long before = SessionStatements(source);
  source.Tables().Refresh();
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  convertor->ClearSelection();
  for (int i = 0; i < source.Tables().Count(); ++i) {
    TCoreTable* t = source.Tables()[i];
    t->Fields().Refresh();
    t->Indexes().Refresh();
    t->ForeignKeys().Refresh();
    SelectWholeTable(*convertor, *t);
  }
  convertor->Convert(source, target);
  return SessionStatements(source) - before - 1;
}

// A connection to the MariaDB of the test fixture, without a database and without
// transactions; raises when the server cannot be reached.
inline std::unique_ptr<TMyDatabase> ConnectTestServer() {
  auto m = testenv::MariaDb();
  if (!m) throw Exception("service mariadb is not running");
  auto db = std::make_unique<TMyDatabase>();
  db->UseTransactions = false;
  db->SetHost(m->Host);
  db->SetPort(std::to_string(m->Port));
  db->SetLogin(m->User);
  db->SetPassword(m->Password);
  if (!db->Connect()) throw Exception("cannot connect to the test server");
  return db;
}

// The test server's database of that name, dropped and made anew (utf8mb4) and in use.
inline std::unique_ptr<TMyDatabase> FreshTestDatabase(const std::string& name) {
  auto db = ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE IF EXISTS " + name);
  db->Connection().ExecSQL("CREATE DATABASE " + name + " CHARACTER SET utf8mb4");
  db->Connection().ExecSQL("USE " + name);
  db->SetName(name);
  return db;
}

// The rows of a query, each its values joined with "|", NULL as "NULL".
inline std::vector<std::string> Rows(TMyDatabase& db, const std::string& sql) {
  std::vector<std::string> out;
  TMyQuery q(db.Connection(), sql);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    std::string row;
    for (int k = 0; k < q.FieldCount(); ++k)
      row += (k ? "|" : "") + (q.Fields(k).IsNull() ? std::string("NULL") : q.Fields(k).AsString());
    out.push_back(row);
  }
  return out;
}

// Copies the project's tables from the source into the database of that name on the test server
// with the MySQL import engine, as a data-only run into tables that exist; the run log goes into
// log, and onProgress gets every progress code with its value.
inline TImportState CopyIntoTestDatabase(TCoreDatabase& source, const std::string& database, TProjectInfo& project,
                                         std::string& log,
                                         const std::function<void(int code, int64_t value)>& onProgress = {}) {
  auto dest = ConnectTestServer();
  dest->Disconnect();
  dest->SetName(database);
  if (!dest->Connect()) throw Exception("cannot connect to the test database " + database);
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  engine->ImportDataOnly = true;
  log.clear();
  engine->OnLog = [&](TBaseImportEngine&, const std::string& text, bool, bool, bool) { log += text + "\n"; };
  engine->OnProgress = [&](TBaseImportEngine&, int code, int64_t value, const std::string&) {
    if (onProgress) onProgress(code, value);
  };
  engine->Execute();
  return engine->ResultState;
}

}  // namespace mytest
