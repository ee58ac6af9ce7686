// The PostgreSQL provider: its lists, texts and flags, how its nodes print, and the catalogue
// it reads from the real PostgreSQL server, also for names holding quotes and backslashes.
#include "zqPGSQLSynProvider.h"

#include <gtest/gtest.h>

#include "PGSQLScan.h"
#include "zqBaseSQLContext.h"
#include "zqDialectTestFixture.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqOdbcTestSupport.h"
#include "zqSQL92SynProvider.h"
#include "zqSQLBuilder.h"

namespace {
// Exercises the PostgreSQL provider in three ways: by its fixed lists and flags, by the text its
// nodes print, and by the columns it loads for a table. The tests that need no server put a
// provider and a context on the stack and take the provider off again at the end. The catalogue
// tests use the fixture instead, which ties a context to a metadata provider that may be null. A
// table placed in its container by name is then filled by LoadFieldsBySQL and read back through
// GetFields.
struct Fixture : TzqDialectCatalogueContext<TzqPGSQLSyntaxProvider> {
  explicit Fixture(TzqBaseMetadataProvider* m) : TzqDialectCatalogueContext(m) {}
  // The raw pointer is taken before std::move gives the object to the container, since the local
  // no longer holds it afterwards. The caller must not delete the result.
  TzqMetadataObject* Add(const std::string& schema, const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
    auto s = NewNode<TastTokenIdentifier>(&Ctx, schema, true);
    o->SetSchema(s.get());
    auto n = NewNode<TastTokenIdentifier>(&Ctx, name, true);
    o->SetName(n.get());
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
};
}  // namespace

TEST(TzqPGSQLSyntaxProvider, ListsTextsAndFlags) {
  TzqPGSQLSyntaxProvider p;
  EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveLowerCase);
  EXPECT_EQ(p.GetDescription(), "PostgreSQL");
  EXPECT_FALSE(p.DenyIntoClause);
  EXPECT_TRUE(p.SupportsBooleanExpressions());
  EXPECT_TRUE(p.SupportsNullsOrdering());
  EXPECT_TRUE(p.RequiresAsForExpressionAlias());
  TStringList ops;
  p.GetComparisonOperators(ops);
  // Comparing whole vectors pins the order as well as the contents.
  EXPECT_EQ(ops.ToVector(), std::vector<std::string>({"=", ">", "<", ">=", "<=", "<>", "!=", "~~", "~~*", "!~~", "!~~*",
                                                      "~", "~*", "!~", "!~*"}));
  // The condition 0<>0 is false for every row, so the query describes the columns of the table and
  // returns no data.
  EXPECT_EQ(p.GetEmptyResultSQL("", "public.t"), "select * from public.t a where 0<>0 limit 1");
  for (const char* t : {"VARCHAR", "Bit Varying", "char", "character varying", "varbit"})
    EXPECT_FALSE(p.IsTypeWithoutLength(t)) << t;
  // An empty type name counts as a type without length, and so does numeric.
  for (const char* t : {"int4", "", "text", "numeric"}) EXPECT_TRUE(p.IsTypeWithoutLength(t)) << t;

  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TSQLQualifiedNamesList names(&ctx);
  // One list serves three calls whose counts go 12, 0, 1, so each call must replace what the list
  // held. Appending would leave 12 after the second call.
  p.GetAggregateNames(names);
  EXPECT_EQ(names.Count(), 12);
  p.GetAggregateNamesWithoutDistinct(names);
  EXPECT_EQ(names.Count(), 0);
  p.GetCountFunctionNames(names);
  EXPECT_EQ(names.Count(), 1);
  ctx.SetSyntaxProvider(nullptr);
}

TEST(TzqPGSQLSyntaxProvider, AssignCopiesThePostgreSQLSettings) {
  TzqPGSQLSyntaxProvider p, q;
  TStringList ops;
  ops.SetCommaText("=,<>");
  p.SetComparisonOperators(ops);
  // Servers before 9.1 default to standard_conforming_strings off. The version text is therefore
  // enough to turn the flag off and to select the scanner that reads backslash escapes.
  p.SetServerVersionText("8.4");
  p.DenyIntoClause = true;
  q.Assign(p);
  EXPECT_EQ(q.ComparisonOperators().ToVector(), std::vector<std::string>({"=", "<>"}));
  EXPECT_FALSE(q.StandardConformingStrings());
  EXPECT_TRUE(q.DenyIntoClause);
  EXPECT_TRUE(dynamic_cast<PGSQLEscapeScanner*>(q.CreateScanner().get()));
  TzqSQL92SyntaxProvider other;
  // The source is of another dialect, so the two operators and the string setting that came from p
  // must survive.
  q.Assign(other);  // the base settings only
  EXPECT_EQ(q.ComparisonOperators().Count(), 2);
  EXPECT_FALSE(q.StandardConformingStrings());
}

TEST(TzqPGSQLSyntaxProvider, NodesPrintTheirPostgreSQLParts) {
  TzqPGSQLSyntaxProvider p;
  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  auto st = ctx.ParseSelectStatement("select a into temp x from t order by a limit 10 offset 20");
  TSQLBuilder& b = ctx.SQLBuilder();
  // The print is normalised, not an echo: "into temp x" comes back as "Into Temporary Table x".
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), b),
            "Select a Into Temporary Table x From t Order By a Limit 10 Offset 20");
  TSQLBuilder lines;
  lines.MainQueryFormat().SetMainPartsFromNewLine(true);
  const std::string multi = TastNode::BuildSQLText(st.get(), lines);
  EXPECT_NE(multi.find("\nLimit 10"), std::string::npos) << multi;
  EXPECT_NE(multi.find("\nOffset 20"), std::string::npos) << multi;
  EXPECT_LT(multi.find("Into"), multi.find("From")) << multi;

  auto param = NewNode<TPGSQLPositionalParam>(&ctx);
  param->Number = 3;
  EXPECT_EQ(TastNode::BuildSQLText(param.get(), b), "$3");
  auto op = NewNode<TPGSQLOperator>(&ctx, "+");
  // A schema switches the print from the bare sign to the Operator(schema.sign) form.
  op->SetSchema(NewNode<TastTokenIdentifier>(&ctx, "pg_catalog", false));
  EXPECT_EQ(TastNode::BuildSQLText(op.get(), b), "Operator(pg_catalog.+)");
  // A copy of a tree keeps the dialect's parts.
  auto copy = NewNode<TSQLSelectStatement>(&ctx);
  copy->Assign(st.get());
  EXPECT_EQ(TastNode::BuildSQLText(copy.get(), b), TastNode::BuildSQLText(st.get(), b));
  copy.reset();
  st.reset();
  ctx.SetSyntaxProvider(nullptr);
}

// The catalogue query reads a name as written, whatever the server's
// standard_conforming_strings says.
TEST(TzqPGSQLSyntaxProvider, CatalogueOfTheRealServer) {
  TV_REQUIRE_SERVICE("postgres");
  auto conn = odbctest::PostgresConnStr();
  ASSERT_TRUE(conn);
  {
    odbctest::Conn c(*conn);
    // Clears what an interrupted earlier run may have left, because create schema fails on an
    // existing name.
    c.Exec("drop schema if exists \"qb'pg\" cascade");
    c.Exec("create schema \"qb'pg\"");
    // On the server the table is called it's\x. The quote would end a plain literal early, and the
    // backslash starts an escape when standard_conforming_strings is off.
    c.Exec("create table \"qb'pg\".\"it's\\x\" (id int primary key, name varchar(20) not null default 'n', note text)");
    c.Exec("comment on column \"qb'pg\".\"it's\\x\".note is 'a note'");
  }
  for (const char* scs : {"on", "off"}) {
    SCOPED_TRACE(scs);
    TzqOdbcMetadataProvider m(*conn);
    Fixture fx(&m);
    // SET lasts for one session, so it has to run through m, the provider the fixture reads with.
    m.ExecSQL(std::string("set standard_conforming_strings = ") + scs);
    TzqMetadataObject* table = fx.Add("qb'pg", "it's\\x");
    fx.Provider.LoadFieldsBySQL(fx.Ctx, *table);
    TzqMetadataFieldsList& fields = table->GetFields();
    ASSERT_EQ(fields.GetCount(), 3);
    EXPECT_EQ(fields.GetField(0)->GetNameStrNotQuoted(), "id");
    EXPECT_TRUE(fields.GetField(0)->PrimaryKey());
    // The column was declared without "not null"; PostgreSQL derives that from the primary key.
    EXPECT_FALSE(fields.GetField(0)->Nullable());
    EXPECT_EQ(fields.GetField(1)->FieldTypeName(), "character varying");
    EXPECT_EQ(fields.GetField(1)->Size(), 20);
    EXPECT_FALSE(fields.GetField(1)->Nullable());
    EXPECT_TRUE(fields.GetField(2)->Nullable());
    EXPECT_EQ(fields.GetField(2)->LongDescription(), "a note");
  }
  odbctest::Conn(*conn).Exec("drop schema if exists \"qb'pg\" cascade");
}

// With a null metadata provider, loading is a quiet no-op: no exception, and the field list stays
// empty.
TEST(TzqPGSQLSyntaxProvider, NoCatalogueWithoutAServerThatRunsSQL) {
  Fixture fx(nullptr);
  TzqMetadataObject* table = fx.Add("public", "t");
  EXPECT_NO_THROW(fx.Provider.LoadFieldsBySQL(fx.Ctx, *table));
  EXPECT_EQ(table->GetFields().GetCount(), 0);
}
