/*
 * Tests the InterBase provider by asking it directly for lists, flags and extender classes, by
 * parsing a statement and printing it back, and by loading fields through a scripted metadata
 * provider. The script returns recorded rows for a known query text and keeps the queries it was
 * sent, so the catalogue tests can check the SQL as well as the result. The IBCatalogue fixture
 * connects context, container and script, and its tests then change what the script allows.
 */
#include "zqIBSynProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IBTestTrees.h"
#include "zqIBNodes.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqScriptedProvider.h"

namespace {
// Reads only the first part of each name and casts it unchecked to TastToken, so it suits lists of
// simple one-part names.
std::vector<std::string> Names(const TSQLQualifiedNamesList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(static_cast<TastToken*>(list.GetItem(i)->Part(0))->Text());
  return out;
}

TEST(IBProvider, ListsFlagsAndTexts) {
  TzqIBSyntaxProvider p;
  TzqSQLContext ctx;
  TSQLQualifiedNamesList names(&ctx);
  p.GetAggregateNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"Avg", "Count", "Max", "Min", "Sum"}));
  p.GetCountFunctionNames(names);
  EXPECT_EQ(Names(names), std::vector<std::string>{"Count"});
  // The list still holds Count from the call before, so a count of 0 also shows that the method
  // clears it.
  p.GetAggregateNamesWithoutDistinct(names);
  EXPECT_EQ(names.Count(), 0);
  p.GetBuiltinFunctionNames(names);
  EXPECT_EQ(names.Count(), 0);
  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(ops.CommaText(), "=,<,>,<=,>=,!<,!>,<>,!=");
  EXPECT_FALSE(p.SupportsCrossJoin() || p.SupportsUnionBrackets() || p.SupportsDerivedTables() ||
               p.SupportsUnionsInSubQueries() || p.SupportsUnionBracketsInSubQueries() ||
               p.SupportsDerivedTablesInSubQueries() || p.SupportsDatabases() || p.SupportsSchemas() ||
               p.RequiresFunctionBrackets() || p.RequiresInnerKeyword() || p.SupportsNullsOrdering());
  EXPECT_TRUE(p.SupportsUnions());
  EXPECT_EQ(p.GetDescription(), "Interbase");
  EXPECT_EQ(p.GetEmptyResultSQL("", "T"), "select * from T a where 0<>0");
  EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
  // The designer shows a size after exactly the eight character type names.
  for (const char* t : {"CHAR VARYING", "National Character", "char", "nchar", "varchar", "character varying"})
    EXPECT_FALSE(p.IsTypeWithoutLength(t)) << t;
  // VARYING is only the tail of a listed name and must not match.
  for (const char* t : {"integer", "blob", "", "VARYING"}) EXPECT_TRUE(p.IsTypeWithoutLength(t)) << t;
  EXPECT_TRUE(p.TypeHasPrecision("NUMERIC"));
}

TEST(IBProvider, RegistrationAndExtenders) {
  bool registered = false;
  auto& all = TzqSyntaxProvidersList::Instance();
  for (int i = 0; i < all.Count(); ++i) registered = registered || all.ClassNameAt(i) == "TzqIBSyntaxProvider";
  EXPECT_TRUE(registered);
  TzqIBSyntaxProvider p;
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLSelectStatement::StaticClass(), true),
            &TIBSQLSelectStatementExtender::StaticClass());
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLSubQuerySelectExpression::StaticClass(), true),
            &TIBSQLSubQuerySelectExpressionExtender::StaticClass());
  // The provider registers TSQLFromGroup; asking for TSQLFromClause checks that this registration
  // covers it too.
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLFromClause::StaticClass(), true), &TIBSQLFromGroupExtender::StaticClass());
  // A sub-select gets no statement extender, so FOR UPDATE belongs to the full statement.
  EXPECT_EQ(p.GetNodeExtenderClass(&TSQLSubSelectStatement::StaticClass(), true), nullptr);
}

// The dialect's printing: its parts in their places, keywords in the builder's case.
TEST(IBProvider, PrintingOrderAndKeywordCase) {
  ibt::TDialect<TzqIBSyntaxProvider> d;
  auto st = d.Ctx.ParseSelectStatement(
      "select first 10 skip 20 distinct a from t where a > 1 plan (t natural) order by a for update of a");
  TSQLBuilder b;
  // The nodes write Select and Natural in mixed case; the builder capitalises keywords, while a
  // and t stay as typed.
  b.SetKeywordFormat(zkfUpperCase);
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), b),
            "SELECT FIRST 10 SKIP 20 DISTINCT a\r\nFROM t\r\nWHERE a > 1\r\nPLAN (t NATURAL)\r\nORDER BY a\r\nFOR "
            "UPDATE OF a");
}

// Catalogue queries against recorded answers.
class IBCatalogue : public ::testing::Test {
 protected:
  ibt::TDialect<TzqIBSyntaxProvider> D;
  TScriptedProvider M;
  std::unique_ptr<TzqMetadataContainer> Container;
  const std::vector<std::string> Columns = {"field_name",          "field_type",  "field_length",
                                            "field_precision",     "field_scale", "field_not_null_constraint",
                                            "field_default_value", "field_pk",    "field_description"};
  IBCatalogue() {
    D.Ctx.SetMetadataProvider(&M);
    Container = std::make_unique<TzqMetadataContainer>(nullptr, &D.Ctx);
    D.Ctx.SetMetadataContainer(Container.get());
    M.Readable = {"RDB$RELATION_FIELDS", "RDB$FIELDS",         "RDB$RELATION_CONSTRAINTS",
                  "RDB$INDICES",         "RDB$INDEX_SEGMENTS", "RDB$TYPES"};
  }
  // D is declared first and so destroyed last, after the container and M. Both are detached here
  // so that the context does not outlive what it points to.
  ~IBCatalogue() override {
    D.Ctx.SetMetadataContainer(nullptr);
    Container.reset();
    D.Ctx.SetMetadataProvider(nullptr);
  }
  TzqMetadataObject* Table(const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &D.Ctx);
    o->SetName(NewNode<TastTokenIdentifier>(&D.Ctx, name, true).get());
    // Taken before the move, which leaves o empty; from then on the container owns the object, and
    // the pointer is good only while it does.
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
};

TEST_F(IBCatalogue, FieldsWithKeyNullabilityAndScale) {
  // The apostrophe checks that the name is escaped for the literal: O'NEIL becomes 'O''NEIL'.
  const std::string sql = TzqIBSyntaxProvider::FieldsQuery("O'NEIL");
  EXPECT_NE(sql.find("where rf.RDB$RELATION_NAME = 'O''NEIL' order by"), std::string::npos) << sql;
  // The values follow the order of Columns. ID has not-null flag 1 and key position 0, so it is a
  // key column that is not nullable; PRICE has null for both, so it is nullable and no key. The
  // blanks after ID and LONG are to be trimmed.
  M.Answer(sql, Columns,
           {{Variant("ID  "), Variant("LONG   "), Variant(int64_t(4)), Variant(int64_t(0)), Variant(int64_t(0)),
             Variant(int64_t(1)), Variant::Null(), Variant(int64_t(0)), Variant("key")},
            {Variant("PRICE"), Variant("INT64"), Variant(int64_t(8)), Variant(int64_t(10)), Variant(int64_t(2)),
             Variant::Null(), Variant("DEFAULT 0"), Variant::Null(), Variant::Null()}});
  TzqMetadataObject* t = Table("O'NEIL");
  D.Provider.LoadFieldsBySQL(D.Ctx, *t);
  EXPECT_EQ(M.Queries(), std::vector<std::string>{sql});
  ASSERT_EQ(t->GetFields().GetCount(), 2);
  TzqMetadataField* id = t->GetFields().GetField(0);
  EXPECT_EQ(id->Name().GetSQL(), "ID");
  EXPECT_EQ(id->FieldTypeName(), "LONG");
  EXPECT_TRUE(id->PrimaryKey());
  EXPECT_FALSE(id->Nullable());
  EXPECT_EQ(id->LongDescription(), "key");
  TzqMetadataField* price = t->GetFields().GetField(1);
  EXPECT_FALSE(price->PrimaryKey());
  EXPECT_TRUE(price->Nullable());
  EXPECT_EQ(price->Precision(), 10);
  EXPECT_EQ(price->Scale(), 2);
}

TEST_F(IBCatalogue, AnUnreadableCatalogueTableLoadsNothing) {
  // Takes away RDB$TYPES, the last table checked, so the five before it pass and the load must
  // still stop before any query.
  M.Readable.pop_back();
  TzqMetadataObject* t = Table("T");
  EXPECT_NO_THROW(D.Provider.LoadFieldsBySQL(D.Ctx, *t));
  EXPECT_TRUE(M.Queries().empty());
  EXPECT_EQ(t->GetFields().GetCount(), 0);
}

TEST_F(IBCatalogue, ConnectedServerAndRefusedDefaults) {
  // An answer with a column and no rows is enough for 2. The steps share one script: dropping the
  // answers makes the query fail (0), and switching off SQL leaves the answer to the base (3).
  M.Answer("select * from rdb$relations", {"x"});
  EXPECT_EQ(D.Provider.IsSupportConnectedServer(D.Ctx), 2);
  M.Results.clear();
  EXPECT_EQ(D.Provider.IsSupportConnectedServer(D.Ctx), 0);
  M.ExecuteSQL = false;
  EXPECT_EQ(D.Provider.IsSupportConnectedServer(D.Ctx), 3);
  try {
    D.Provider.GetDefaultDatabaseName(D.Ctx);
    // FAIL() returns from the test, so a missing exception here also keeps the schema check below
    // from running.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support queries with objects from different databases.");
  }
  TSQLIdentifiersCollection schemas(&D.Ctx);
  try {
    D.Provider.GetDefaultSchemaNames(D.Ctx, schemas);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "The server doesn't support schemas.");
  }
}
}  // namespace
