// The SQL Server provider: its settings and server versions, what the versions allow, its
// lists and texts, and the catalogue statements it sends (no SQL Server runs here: the exact
// texts, answered by recorded rows).
#include "zqMSSQLSynProvider.h"

#include <gtest/gtest.h>

#include "Exception.h"
#include "zqDialectTestFixture.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"
#include "zqScriptedProvider.h"

namespace {
struct Fixture : TzqDialectCatalogueContext<TzqMSSQLSyntaxProvider> {
  explicit Fixture(TzqBaseMetadataProvider* m, TzqQBServerVersionMSSQL v = svMSSQLAuto)
      : TzqDialectCatalogueContext(m, [v](TzqMSSQLSyntaxProvider& p) { p.SetServerVersion(v); }) {}
  // A table of the container with its name parts as plain texts.
  TzqMetadataObject* Add(const std::string& db, const std::string& schema, const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
    if (!db.empty()) {
      auto d = NewNode<TSQLQualifiedName>(&Ctx);
      d->AppendIdentifier(db, true);
      o->SetDatabase(d.get());
    }
    auto s = NewNode<TastTokenIdentifier>(&Ctx, schema, true);
    o->SetSchema(s.get());
    auto n = NewNode<TastTokenIdentifier>(&Ctx, name, true);
    o->SetName(n.get());
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
};

std::vector<std::string> Texts(const TStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}
}  // namespace

TEST(TzqMSSQLSyntaxProvider, WhatTheVersionsAllow) {
  struct Case {
    TzqQBServerVersionMSSQL Version;
    int Code;
    bool StarJoins;
    std::vector<std::string> Unions;
  } cases[] = {
      {svMSSQLAuto, 9, true, {"Union", "Union All"}},
      {svMSSQL7, 7, true, {"Union", "Union All"}},
      {svMSSQL2000, 8, true, {"Union", "Union All"}},
      {svMSSQL2005, 9, false, {"Union", "Union All", "Except", "Intersect"}},
      {svMSSQL2008, 10, false, {"Union", "Union All", "Except", "Intersect"}},
  };
  for (const Case& c : cases) {
    TzqMSSQLSyntaxProvider p;
    p.SetServerVersion(c.Version);
    EXPECT_EQ(p.ServerVersionCode(), c.Code) << int(c.Version);
    EXPECT_EQ(p.SupportsMSSQLOuterJoinSyntax(), c.StarJoins) << int(c.Version);
    TStringList unions;
    p.GetUnionOperators(unions);
    EXPECT_EQ(Texts(unions), c.Unions) << int(c.Version);
  }
}

TEST(TzqMSSQLSyntaxProvider, SettingsTextsAndLists) {
  TzqMSSQLSyntaxProvider p;
  EXPECT_EQ(p.ServerVersion(), svMSSQLAuto);
  EXPECT_EQ(p.DefaultSchema, "dbo");
  EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
  EXPECT_EQ(p.GetQuoteBegin() + p.GetQuoteEnd(), "[]");
  EXPECT_EQ(p.GetDescription(), "MS SQL Server");
  EXPECT_FALSE(p.RequiresInnerKeyword());
  EXPECT_TRUE(p.SupportsSchemas());
  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(Texts(ops), (std::vector<std::string>{"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"}));
  EXPECT_EQ(p.GetEmptyResultSQL("", "dbo.t"), "select top 0 * from dbo.t a where 0<>0");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "t"), "select top 0 a, b from t a where 0<>0");
  for (const char* t : {"char", "VarChar", "NVarChar", "nchar", "binary", "varbinary"})
    EXPECT_FALSE(p.IsTypeWithoutLength(t)) << t;
  for (const char* t : {"int", "text", "ntext", "datetime"}) EXPECT_TRUE(p.IsTypeWithoutLength(t)) << t;

  // A change of version tells the nodes; setting the same one does not.
  int changes = 0;
  p.OnChangeNotification.Add(&changes, [&](void*) { ++changes; });
  p.SetServerVersion(svMSSQLAuto);
  EXPECT_EQ(changes, 0);
  p.SetServerVersion(svMSSQL2000);
  EXPECT_EQ(changes, 1);
  p.OnChangeNotification.Remove(&changes);

  // Assign carries the version and the default schema.
  TzqMSSQLSyntaxProvider copy;
  p.DefaultSchema = "sales";
  copy.Assign(p);
  EXPECT_EQ(copy.ServerVersion(), svMSSQL2000);
  EXPECT_EQ(copy.DefaultSchema, "sales");
}

TEST(TzqMSSQLSyntaxProvider, VersionTexts) {
  const std::pair<const char*, TzqQBServerVersionMSSQL> good[] = {
      {"auto", svMSSQLAuto}, {"7", svMSSQL7},
      {"2000", svMSSQL2000}, {"8", svMSSQL2000},
      {"9.0", svMSSQL2005},  {"svMSSQL2008", svMSSQL2008},
      {"10", svMSSQL2008},   {"SVMSSQLAUTO", svMSSQLAuto},
  };
  for (const auto& [text, version] : good) {
    TzqMSSQLSyntaxProvider p;
    p.SetServerVersion(svMSSQL7);
    p.SetServerVersionText(text);
    EXPECT_EQ(p.ServerVersion(), version) << text;
  }
  for (const char* bad : {"", "2012", "6", "x"}) {
    TzqMSSQLSyntaxProvider p;
    try {
      p.SetServerVersionText(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + bad + "\" is no SQL Server version"), std::string::npos)
          << e.what();
    }
  }
}

// Loading the catalogue while the version is automatic: without a metadata provider the
// newest version is taken; with one, the server's major version.
TEST(TzqMSSQLSyntaxProvider, VersionDetection) {
  // The catalogue itself is not answered here: the common loader then fails, after the
  // version was taken.
  auto load = [](Fixture& fx) {
    EXPECT_THROW(fx.Provider.LoadMetadataObjects(fx.Ctx, *fx.Container, nullptr, nullptr), Exception);
  };
  {
    Fixture fx(nullptr);
    load(fx);
    EXPECT_EQ(fx.Provider.ServerVersion(), svMSSQL2008);
  }
  const std::pair<int, TzqQBServerVersionMSSQL> majors[] = {
      {6, svMSSQL7}, {8, svMSSQL2000}, {9, svMSSQL2005}, {11, svMSSQL2008}};
  for (const auto& [major, version] : majors) {
    TScriptedProvider m;
    m.Answer("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]", {"VersionMajor"}, {{Variant(major)}});
    Fixture fx(&m);
    load(fx);
    EXPECT_EQ(fx.Provider.ServerVersion(), version) << major;
  }
  // A version set by the user is not asked for.
  TScriptedProvider m;
  Fixture fx(&m, svMSSQL7);
  load(fx);
  EXPECT_FALSE(m.WasSent("SELECT (@@microsoftversion / 0x1000000) & 0xff AS [VersionMajor]"));
  EXPECT_EQ(fx.Provider.ServerVersion(), svMSSQL7);
}

// The fields query names the database as SQL text, its closing brackets doubled, and the
// schema and table as N'' literals with their quotes doubled.
TEST(TzqMSSQLSyntaxProvider, FieldsOfATableFromTheCatalogueViews) {
  TScriptedProvider m;
  m.Readable = {"[my]]db].sys.tables", "[my]]db].sys.indexes", "[my]]db].sys.index_columns", "[my]]db].sys.types"};
  Fixture fx(&m, svMSSQL2005);
  TzqMetadataObject* t = fx.Add("my]db", "o'neil", "order's");
  const std::string p = "[my]]db].";
  const std::string sql = TzqMSSQLSyntaxProvider::FieldsQueryCatalogueViews(p, "o'neil", "order's");
  EXPECT_NE(sql.find("FROM [my]]db].sys.objects AS tbl INNER JOIN [my]]db].sys.all_columns AS clmns"),
            std::string::npos);
  EXPECT_NE(sql.find("WHERE (tbl.name=N'order''s' and SCHEMA_NAME(tbl.schema_id)=N'o''neil') ORDER BY "
                     "clmns.column_id ASC"),
            std::string::npos)
      << sql;
  m.Answer(
      sql, {"Name", "InPrimaryKey", "SystemType", "Length", "NumericPrecision", "Nullable", "Computed", "Description"},
      {{Variant("id"), Variant(1), Variant("int"), Variant(4), Variant(10), Variant(0), Variant(0), Variant::Null()},
       {Variant("total"), Variant(0), Variant("nvarchar"), Variant(20), Variant(0), Variant(1), Variant(1),
        Variant("sum of lines")}});
  m.Results[sql].Types = {{"InPrimaryKey", TFieldType::ftInteger},
                          {"Length", TFieldType::ftInteger},
                          {"NumericPrecision", TFieldType::ftInteger},
                          {"Nullable", TFieldType::ftInteger},
                          {"Computed", TFieldType::ftInteger}};
  fx.Provider.LoadFieldsBySQL(fx.Ctx, *t);
  EXPECT_EQ(m.Queries(), std::vector<std::string>{sql});
  TzqMetadataFieldsList& fields = t->GetFields();
  ASSERT_EQ(fields.GetCount(), 2);
  EXPECT_EQ(fields.GetField(0)->GetNameStrNotQuoted(), "id");
  EXPECT_TRUE(fields.GetField(0)->PrimaryKey());
  EXPECT_FALSE(fields.GetField(0)->Nullable());
  EXPECT_FALSE(fields.GetField(0)->ReadOnly());
  EXPECT_EQ(fields.GetField(1)->FieldTypeName(), "nvarchar");
  EXPECT_EQ(fields.GetField(1)->Size(), 20);
  EXPECT_TRUE(fields.GetField(1)->Nullable());
  EXPECT_TRUE(fields.GetField(1)->ReadOnly());
}

// Below 2005 the catalogue tables are read; when one of them cannot be read, nothing is
// sent. The query follows the version set, not the probe that answered.
TEST(TzqMSSQLSyntaxProvider, FieldsOfATableFromTheCatalogueTables) {
  TScriptedProvider m;
  Fixture fx(&m, svMSSQL2000);
  TzqMetadataObject* t = fx.Add("", "dbo", "t");
  fx.Provider.LoadFieldsBySQL(fx.Ctx, *t);
  EXPECT_TRUE(m.Queries().empty());
  EXPECT_TRUE(m.WasSent("select 1 as dummy_value from dbo.sysobjects where 0<>0"));
  m.Readable = {"dbo.sysobjects", "dbo.syscolumns", "dbo.sysindexes", "dbo.sysindexkeys", "dbo.systypes"};
  const std::string sql = TzqMSSQLSyntaxProvider::FieldsQueryCatalogueTables("", "dbo", "t");
  EXPECT_NE(sql.find("FROM dbo.sysobjects AS tbl INNER JOIN dbo.sysusers AS stbl ON stbl.uid = tbl.uid"),
            std::string::npos);
  EXPECT_NE(sql.find("WHERE ((tbl.type='U' or tbl.type='S'))and(tbl.name=N't' and stbl.name=N'dbo') ORDER BY "
                     "CAST(clmns.colid AS int) ASC"),
            std::string::npos)
      << sql;
  m.Answer(sql, {"Name"}, {{Variant("a")}});
  fx.Provider.LoadFieldsBySQL(fx.Ctx, *t);
  EXPECT_EQ(m.Queries(), std::vector<std::string>{sql});
  EXPECT_EQ(t->GetFields().GetCount(), 1);
}

// User-defined aggregates: each once, each name part read as a name of its own (a bracket
// or a dot in a catalogue name stays part of that name); an error keeps what was read.
TEST(TzqMSSQLSyntaxProvider, CustomAggregates) {
  TScriptedProvider m;
  Fixture fx(&m, svMSSQL2005);
  auto db = NewNode<TSQLQualifiedName>(&fx.Ctx);
  db->AppendIdentifier("sales", false);
  const std::string sql = TzqMSSQLSyntaxProvider::CustomAggregatesQuery("sales.");
  EXPECT_EQ(sql.rfind("SELECT u.name AS SCHEMA_NAME, o.name AS OBJECT_NAME, ", 0), 0u);
  EXPECT_NE(sql.find("FROM sales.sys.objects o INNER JOIN sales.sys.schemas u ON"), std::string::npos);
  EXPECT_NE(sql.find("WHERE o.type = 'AF' "), std::string::npos);
  m.Answer(
      sql, {"SCHEMA_NAME", "OBJECT_NAME"},
      {{Variant("dbo"), Variant("median")}, {Variant("dbo"), Variant("median")}, {Variant("odd]one"), Variant("a.b")}});
  fx.Provider.LoadCustomAggregateFunctions(fx.Ctx, *fx.Container, db.get());
  TzqMetadataQualifiedNamesList& list = fx.Container->CustomAggregateFunctions();
  ASSERT_EQ(list.GetCount(), 2);
  auto printed = [&](int i) { return TastNode::BuildSQLText(list.GetItem(i), fx.Ctx.SQLBuilder()); };
  EXPECT_EQ(printed(0), "sales.dbo.median");
  EXPECT_EQ(printed(1), "sales.[odd]]one].[a.b]");
  // A statement that fails is swallowed.
  m.Results.clear();
  EXPECT_NO_THROW(fx.Provider.LoadCustomAggregateFunctions(fx.Ctx, *fx.Container, db.get()));
  EXPECT_EQ(list.GetCount(), 2);
}
