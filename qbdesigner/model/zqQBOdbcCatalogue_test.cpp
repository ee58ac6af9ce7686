// The builder over catalogues read through the real MariaDB and PostgreSQL ODBC drivers with
// the universal dialect, as the demo program reads them: names from the catalogue are plain
// names, so a loaded query binds to the catalogue's objects and fields, checking a field
// finds its row, links come from the foreign keys and end on fields, and the SQL runs.
#include <gtest/gtest.h>

#include "DataSet.h"
#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBDatasourceFields.h"
#include "zqQBModelTestSupport.h"
#include "zqQBOptions.h"

namespace {

struct TServer {
  std::string ConnectionString;
  std::string Prefix;                   // the schema the tables are in, with its dot; empty for the default one
  std::string Notes;                    // the mixed-case table as a query writes it
  std::vector<std::string> PriceTypes;  // the fields list's types of the prices table
  std::vector<std::string> KindTypes;   // and of the kinds table, where the server has one
};

void Check(const TServer& server) {
  TzqOdbcMetadataProvider provider(server.ConnectionString);
  auto universal = std::make_unique<TzqUniversalSyntaxProvider>();
  TzqUniversalSyntaxProvider& dialect = *universal;
  TModel m(std::move(universal));
  m.QB->SetMetadataProvider(&provider);
  m.QB->SetWorkOffline(false);
  TzqMetadataContainer& container = *m.QB->MetadataContainer();
  dialect.LoadMetadataObjects(m.Ctx(), container, nullptr, nullptr);
  dialect.LoadMetadataRelations(m.Ctx(), container, nullptr, nullptr);
  container.RebuildHash();

  const std::string p = server.Prefix;
  m.Set("select c.name, o.id from " + p + "customers c inner join " + p + "orders o on o.customer_id = c.id");
  TzqDatasource* c = m.Source("c");
  TzqDatasource* o = m.Source("o");
  ASSERT_TRUE(c && o);
  // The sources find their objects, which print as the query wrote them.
  ASSERT_NE(c->GetMetadataObject(), nullptr);
  ASSERT_NE(o->GetMetadataObject(), nullptr);
  EXPECT_EQ(c->GetMetadataObject()->GetObjectName(), "customers");
  EXPECT_EQ(m.Text(&c->GetMetadataObject()->Name()), "customers");
  // The rows are bound to the catalogue's fields: the windows check them.
  ASSERT_NE(m.Row(0).GetMetadataField(), nullptr);
  EXPECT_EQ(m.Row(0).GetMetadataField()->GetNameStrNotQuoted(), "name");
  ASSERT_NE(m.Row(1).GetMetadataField(), nullptr);
  // Checking the field of a row finds that row instead of adding a second one.
  TzqMetadataField* name = m.Row(0).GetMetadataField();
  EXPECT_TRUE(TzqFieldsListCommands(*c).CheckToggled(name, true));
  EXPECT_EQ(m.Sql(),
            "Select c.name, o.id From " + p + "customers c Inner Join " + p + "orders o On o.customer_id = c.id");
  // The link's columns are fields of its two windows.
  ASSERT_EQ(m.Links().size(), 1u);
  TzqLink* link = m.Links()[0];
  ASSERT_TRUE(link->IsSimple());
  EXPECT_GE(link->LeftSource()->GetFields()->IndexOfQualifiedName(*link->LeftField()), 0);
  EXPECT_GE(link->RightSource()->GetFields()->IndexOfQualifiedName(*link->RightField()), 0);

  // Tables added as from the tree are linked from their foreign keys; the SQL runs.
  m.Set("select * from " + p + "orders");
  TzqDatasource* notes = m.Member().AddObject(server.Notes);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(TzqDatasource::CreateLinksFromRelations(m.Member(), *notes), 2);
  TzqDatasource* customers = m.Member().AddObject(p + "customers");
  EXPECT_EQ(TzqDatasource::CreateLinksFromRelations(m.Member(), *customers), 2);
  const std::string sql = m.Sql();
  EXPECT_EQ(sql, "Select * From " + p + "orders Inner Join " + server.Notes + " On " + p +
                     "orders.id = " + server.Notes + ".order_id Inner Join " + p + "customers On " + p +
                     "customers.id = " + p + "orders.customer_id");
  std::unique_ptr<TDataSet> rows = provider.OpenQuery(sql);
  int n = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) ++n;
  EXPECT_EQ(n, 2) << sql;

  // The fields list shows each column's type as the catalogue names it, with its length or
  // its precision and scale.
  m.Set("select * from " + p + "prices pr");
  TzqDatasource* prices = m.Source("pr");
  ASSERT_TRUE(prices && prices->GetFields());
  std::vector<std::string> types;
  for (int i = 0; i < prices->GetFields()->GetCount(); ++i)
    types.push_back(
        FieldsListTypeText(prices->GetFields()->GetField(i), &dialect, m.QB->FieldsListOptions().TypeColumnOptions()));
  EXPECT_EQ(types, server.PriceTypes);
  if (!server.KindTypes.empty()) {
    m.Set("select * from " + p + "kinds k");
    TzqDatasource* kinds = m.Source("k");
    ASSERT_TRUE(kinds && kinds->GetFields());
    types.clear();
    for (int i = 0; i < kinds->GetFields()->GetCount(); ++i)
      types.push_back(
          FieldsListTypeText(kinds->GetFields()->GetField(i), &dialect, m.QB->FieldsListOptions().TypeColumnOptions()));
    EXPECT_EQ(types, server.KindTypes);
  }
  m.QB->SetMetadataProvider(nullptr);
}

const char* const kTables[] = {
    "create table %sprices (id int primary key, code char(3), name varchar(40), amount decimal(10,2), memo text, "
    "rate double precision)",
    "create table %scustomers (id int primary key, name varchar(40))",
    "create table %sorders (id int primary key, customer_id int references %scustomers (id))",
    "create table %s%s (id int primary key, order_id int references %sorders (id), note varchar(40))",
    "insert into %scustomers values (1, 'Ann'), (2, 'Bob')",
    "insert into %sorders values (10, 1), (11, 2), (12, 2)",
    "insert into %s%s values (1, 10, 'gift'), (2, 12, 'late')",
};

void CreateTables(odbctest::Conn& c, const std::string& prefix, const std::string& notes) {
  for (const char* t : kTables) {
    std::string sql = t;
    for (size_t at; (at = sql.find("%s%s")) != std::string::npos;) sql.replace(at, 4, prefix + notes);
    for (size_t at; (at = sql.find("%s")) != std::string::npos;) sql.replace(at, 2, prefix);
    c.Exec(sql);
  }
}

}  // namespace

TEST(OdbcCatalogue, MariaDB) {
  TV_REQUIRE_SERVICE("mariadb");
  {
    odbctest::Conn c(*odbctest::MariaDbConnStr());
    c.Exec("drop database if exists qbcat");
    c.Exec("create database qbcat");
    c.Exec("use qbcat");
    CreateTables(c, "", "OrderNotes");
  }
  Check({*odbctest::MariaDbConnStr("qbcat"),
         "",
         "OrderNotes",
         {"Int", "Char(3)", "Varchar(40)", "Decimal(10,2)", "Text", "Double"},
         {}});
}

TEST(OdbcCatalogue, PostgreSQL) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  {
    odbctest::Conn c(*conn);
    c.Exec("drop schema if exists qbcat cascade");
    c.Exec("create schema qbcat");
    CreateTables(c, "qbcat.", "\"OrderNotes\"");
    c.Exec(
        "create table qbcat.kinds (i int, b bigint, s smallint, d double precision, r real, f boolean, "
        "c char(3), v varchar(5), z timestamptz, t time with time zone, n numeric(4,1))");
  }
  // The mixed-case name keeps its quotes: PostgreSQL folds a bare one to lower case.
  Check({*conn,
         "qbcat.",
         "qbcat.\"OrderNotes\"",
         // The SQL names of the types, not the catalogue's own (int4, bpchar, float8), with
         // their sizes.
         {"Integer", "Char(3)", "Varchar(40)", "Numeric(10,2)", "Text", "Double precision"},
         {"Integer", "Bigint", "Smallint", "Double precision", "Real", "Boolean", "Char(3)", "Varchar(5)",
          "Timestamp with time zone", "Time with time zone", "Numeric(4,1)"}});
}
