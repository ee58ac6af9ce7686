#include "MigrateClassFactory.h"

#include <gtest/gtest.h>

#include "MyProfileClasses.h"

namespace {

struct TableRow {
  const char *Source, *Dest;
  TDataImportMode Mode;
  std::vector<const char*> Keys;
  bool Imported = true;
  bool ByPrimaryKey = false;
};

std::string Summary(TProjectInfo& project, const std::vector<TableRow>& tables) {
  for (const TableRow& row : tables) {
    TImportTable* t = project.ImportTableList().Add();
    t->Imported = row.Imported;
    t->SourceTable = row.Source;
    t->DestTable = row.Dest;
    t->DataImportMode = row.Mode;
    t->UpdateByPrimaryKey = row.ByPrimaryKey;
    for (const char* key : row.Keys) {
      TImportField* f = t->Fields.Add();
      f->DestField = key;
      f->KeyField = true;
    }
    TImportField* plain = t->Fields.Add();
    plain->DestField = "not_a_key";
  }
  TSummaryText text;
  TMigrateProjectDescriptor().Describe(project, text);
  return text.Text();
}

TEST(MigrateProjectDescriptor, DescribesSourceDestinationTablesAndLog) {
  TMyProjectInfo project;
  project.SourceDatabase().SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  project.SourceDatabase().DBName = "/data/nwind.mdb";
  project.DestinationDatabase().Host = "localhost";
  project.DestinationDatabase().Port = "3307";
  project.DestinationDatabase().DBName = "shop";
  project.DataOptions().UseSQLLogFile = true;
  project.DataOptions().SQLLogFileName = "/tmp/errors.txt";
  EXPECT_EQ(Summary(project, {{"Orders", "orders", TDataImportMode::dimInsertAll, {"id"}},
                              {"Order Details", "order_details", TDataImportMode::dimUpdate, {}},
                              {"Customers", "customers", TDataImportMode::dimInsertUpdate, {"a", "b"}},
                              {"Skipped", "skipped", TDataImportMode::dimInsertNew, {}, false},
                              {"Products", "products", TDataImportMode::dimInsertNew, {}, true, true},
                              {"Shippers", "shippers", TDataImportMode::dimUpdate, {"sid"}, true, true}}),
            "Connection type: Direct connection to an MS Access database\n"
            "    Database: /data/nwind.mdb\n"
            "\n"
            "Destination database\n"
            "    Host: localhost\n"
            "    Port: 3307\n"
            "    Database: shop\n"
            "\n"
            "Tables:\n"
            "    orders <- Orders (Insert All)\n"
            "    order_details <- Order Details (Update, Key fields are not defined)\n"
            "    customers <- Customers (Insert or Update, Key fields: a, b)\n"
            "    products <- Products (Insert New, Key fields: the primary key of the table)\n"
            "    shippers <- Shippers (Update, Key fields: sid)\n"
            "    SQL Log File: /tmp/errors.txt");
}

TEST(MigrateProjectDescriptor, ConnectionKindsScriptModeAndMissingPort) {
  struct Case {
    const char* name;
    TSourceConnectionKind kind;
    std::string dbName;
    bool script;
    std::string expected;
  };
  const Case cases[] = {
      {"a file DSN is an ODBC driver", TSourceConnectionKind::sckODBCFileDSN, "/etc/odbc/shop.dsn", false,
       "Connection type: ODBC Driver\n    Database: /etc/odbc/shop.dsn\n\nDestination database\n    Host: db\n"
       "    Database: shop\n\nTables:"},
      {"the password of a connection string is masked", TSourceConnectionKind::sckOLEDB,
       "Provider=MSDASQL;DSN=shop;User ID=sa;Password=s3cret;Mode=Read", false,
       "Connection type: OLE DB Provider\n    Database: Provider=MSDASQL;DSN=shop;User ID=sa;Password=***;Mode=Read\n\n"
       "Destination database\n    Host: db\n    Database: shop\n\nTables:"},
      {"a script-file project", TSourceConnectionKind::sckODBC, "shop", true,
       "Connection type: ODBC Driver\n    Database: shop\n\nDestination: SQL Script\n    File Name: /tmp/shop.sql\n\n"
       "Tables:"},
  };
  for (const Case& c : cases) {
    TProjectInfo project;
    project.SourceDatabase().SetConnectionKind(c.kind);
    project.SourceDatabase().DBName = c.dbName;
    project.DestinationDatabase().Host = "db";
    project.DestinationDatabase().DBName = "shop";
    project.ScriptMode = c.script;
    project.DestSQLScript().FileName = "/tmp/shop.sql";
    EXPECT_EQ(Summary(project, {}), c.expected) << c.name;
  }
}

TEST(ClassFactories, MakeTheProductsProjects) {
  EXPECT_EQ(TMyMigrateClassFactory().CreateProject()->ClassName(), "TMyProjectInfo");
  EXPECT_EQ(TMigrateClassFactory().CreateProject()->ClassName(), "TProjectInfo");
  // Anything that is no migration project has no summary.
  TSummaryText text;
  class TOther : public TBaseProject {
    bool IsValid() const override { return true; }
    const TPropTable* Published() const override { return nullptr; }
  } other;
  TMyMigrateClassFactory().CreateProjectDescriptor()->Describe(other, text);
  EXPECT_TRUE(text.Lines.empty());
}

}  // namespace
