// The DB2 provider: its answers to the rest of the query builder, its catalogue query (no
// DB2 server runs here: the exact text sent and the handling of recorded rows), and the
// DB2 clause nodes and extenders as they print and copy.
#include "zqDB2SynProvider.h"

#include <gtest/gtest.h>

#include "zqDialectTestFixture.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqSQLBuilder.h"
#include "zqScriptedProvider.h"

namespace {
// The DB2 provider with a context and a metadata container around it. The inherited constructors
// let a test pass a scripted metadata provider, or none at all when the code must do without a
// server.
struct Fixture : TzqDialectCatalogueContext<TzqDB2SyntaxProvider> {
  using TzqDialectCatalogueContext::TzqDialectCatalogueContext;
  // Adds a table to the container, which owns it from then on; the pointer returned is for looking
  // at the fields and lasts only as long as the container keeps the object. The identifier nodes
  // live until the end of their statements, so the object may not hold on to the pointers it is
  // given.
  TzqMetadataObject* Table(const std::string& schema, const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
    o->SetSchema(NewNode<TastTokenIdentifier>(&Ctx, schema, true).get());
    o->SetName(NewNode<TastTokenIdentifier>(&Ctx, name, true).get());
    // Taken before the move below, which leaves o empty.
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
  std::string Print(TastNode* n) { return TastNode::BuildSQLText(n, Ctx.SQLBuilder()); }
};

// The names as SQL text in list order, each printed by the builder of the list's own context, so a
// comparison checks order and spelling together.
std::vector<std::string> Names(const TSQLQualifiedNamesList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i)
    out.push_back(TastNode::BuildSQLText(list.GetItem(i), list.Context()->SQLBuilder()));
  return out;
}

TEST(DB2Provider, Answers) {
  Fixture f;
  TzqDB2SyntaxProvider& p = f.Provider;
  EXPECT_EQ(p.GetDescription(), "IBM DB2");
  EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
  EXPECT_TRUE(p.SupportsNullsOrdering());
  // The condition 0<>0 holds for no row, so the statement yields the columns of the source and no
  // data.
  EXPECT_EQ(p.GetEmptyResultSQL("", "T1"), "select * from T1 a where 0<>0 fetch first row only");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "s.t"), "select a, b from s.t a where 0<>0 fetch first row only");
  EXPECT_EQ(p.GetTableFunctionSQL("f(1)"), "TABLE(f(1))");
  // Upper, lower and mixed case must all match, but only as whole names: varchar is sized, while
  // varchar2 below is not taken for it.
  for (const char* sized : {"VARCHAR", "Graphic", "character", "char", "vargraphic"})
    EXPECT_FALSE(p.IsTypeWithoutLength(sized)) << sized;
  for (const char* plain : {"varchar2", "clob", "decimal", ""}) EXPECT_TRUE(p.IsTypeWithoutLength(plain)) << plain;

  TStringList ops;
  // A leftover entry that must be gone afterwards: the provider replaces the contents of the list
  // and does not append to them.
  ops.Add("left over");
  p.GetUnionOperators(ops);
  EXPECT_EQ(ops.ToVector(),
            std::vector<std::string>({"Union", "Union All", "Except", "Except All", "Intersect", "Intersect All"}));

  TSQLQualifiedNamesList names(&f.Ctx);
  // One list serves the three calls below, so each also shows that the answer before it was
  // cleared: from "old" to ten names, then two, then none.
  names.AddName("old", false);
  p.GetAggregateNames(names);
  EXPECT_EQ(Names(names), std::vector<std::string>({"Avg", "Count", "Count_Big", "Grouping", "Max", "Min", "StdDev",
                                                    "Sum", "Var", "Variance"}));
  p.GetCountFunctionNames(names);
  EXPECT_EQ(Names(names), std::vector<std::string>({"Count", "Count_Big"}));
  p.GetAggregateNamesWithoutDistinct(names);
  EXPECT_EQ(names.Count(), 0);

  bool registered = false;
  // Nothing in this test registers the class by hand; the shared list must already hold it under
  // its class name.
  for (int i = 0; i < TzqSyntaxProvidersList::Instance().Count(); ++i)
    registered |= TzqSyntaxProvidersList::Instance().ClassNameAt(i) == "TzqDB2SyntaxProvider";
  EXPECT_TRUE(registered);
  EXPECT_THROW(p.SetServerVersionText("9.7"), Exception);  // DB2 has no server versions here
}

TEST(DB2Provider, NodesOfTheContextCarryTheirExtenders) {
  Fixture f;
  // Pairs an owned node with the class name its extender must have. The nodes are unique pointers,
  // so the loop below takes each case by reference.
  struct E {
    std::unique_ptr<TastNode> Node;
    const char* Extender;
  } cases[] = {
      {NewNode<TSQLSubQuerySelectExpression>(&f.Ctx), "TDB2SubQuerySelectExpressionExtender"},
      {NewNode<TSQLSelectStatement>(&f.Ctx), "TDB2SQLSelectStatementExtender"},
      {NewNode<TSQLFromObject>(&f.Ctx), "TDB2SQLFromObjectExtender"},
      {NewNode<TSQLFromQuery>(&f.Ctx), "TDB2SQLFromQueryExtender"},
      {NewNode<TSQLFromFunction>(&f.Ctx), "TDB2SQLFromFunctionExtender"},
      {NewNode<TSQLFromBuiltInFunction>(&f.Ctx), "TDB2SQLFromFunctionExtender"},
  };
  for (const auto& c : cases) {
    // An assertion that stops the test, because the next line dereferences the extender.
    ASSERT_TRUE(c.Node->Extender()) << c.Node->ClassName();
    EXPECT_STREQ(c.Node->Extender()->ClassName(), c.Extender);
  }
  EXPECT_EQ(NewNode<TSQLSubSelectStatement>(&f.Ctx)->Extender(), nullptr);  // sub-queries have no statement clauses
  TzqSQLContext other;                                                      // no provider: no DB2 clauses
  auto plain = NewNode<TSQLSelectStatement>(&other);
  // The statement comes from a context without the DB2 provider, so the cast inside DB2Extender
  // gives null and the helper throws instead of returning a bad reference.
  EXPECT_THROW(DB2Extender<TDB2SQLSelectStatementExtender>(*plain), Exception);
}

TEST(DB2Provider, ClauseNodesPrint) {
  Fixture f;
  auto number = [&](const char* t) { return NewNode<TastTokenNumber>(&f.Ctx, t); };
  auto fetch = NewNode<TDB2SQLFetchFirst>(&f.Ctx);
  EXPECT_EQ(f.Print(fetch.get()), "Fetch First Row Only");
  struct Count {
    const char* Text;
    const char* Fetch;
    const char* Optimize;
  } counts[] = {{"1", "Fetch First 1 Row Only", "Optimize For 1 Row"},
                {"01", "Fetch First 01 Rows Only", "Optimize For 01 Rows"},
                {"5", "Fetch First 5 Rows Only", "Optimize For 5 Rows"}};
  auto optimize = NewNode<TDB2SQLOptimizeForClause>(&f.Ctx);
  // Without a count this clause falls to the plural, unlike FETCH FIRST above, which falls to Row.
  EXPECT_EQ(f.Print(optimize.get()), "Optimize For Rows");
  for (const auto& c : counts) {
    // The same two nodes are reused, so each pass also shows that a new count replaces the one
    // before.
    fetch->SetRowCount(number(c.Text));
    optimize->SetRowCount(number(c.Text));
    EXPECT_EQ(f.Print(fetch.get()), c.Fetch);
    EXPECT_EQ(f.Print(optimize.get()), c.Optimize);
  }
  auto update = NewNode<TDB2SQLForUpdateClause>(&f.Ctx);
  EXPECT_EQ(f.Print(update.get()), "For Update");
  auto isolation = NewNode<TDB2SQLIsolationClause>(&f.Ctx);
  isolation->SetIsolationLevel(NewNode<TastTokenKeyword>(&f.Ctx, "UR"));
  EXPECT_EQ(f.Print(isolation.get()), "With UR");
  EXPECT_EQ(f.Print(NewNode<TDB2SQLForReadOnlyClause>(&f.Ctx).get()), "For Read Only");
  EXPECT_EQ(f.Print(NewNode<TDB2SQLForFetchOnlyClause>(&f.Ctx).get()), "For Fetch Only");

  // A statement's clauses after it, in their order, each as a main part.
  auto st = f.Ctx.ParseSelectStatement("select a, b from t");
  // With no clause set the extender adds nothing, so the statement prints just as the neutral tree
  // does. The checks below append to this text.
  const std::string neutral = f.Print(st.get());
  EXPECT_EQ(neutral, "Select a, b From t");
  auto& ext = DB2Extender<TDB2SQLSelectStatementExtender>(*st);
  update->Add(f.Ctx.ParseExpression("a"));
  update->Add(f.Ctx.ParseExpression("b"));
  // The setters take ownership and leave the local pointers empty, so each clause must be filled
  // in before its move.
  ext.SetForClause(std::move(update));
  // The loop above left the count at 5; with 1 the clause prints "1 Row".
  optimize->SetRowCount(number("1"));
  ext.SetOptimizeFor(std::move(optimize));
  isolation->SetIsolationLevel(NewNode<TastTokenKeyword>(&f.Ctx, "CS"));
  isolation->SetLockMode(NewNode<TastTokenKeyword>(&f.Ctx, "Share"));
  ext.SetIsolation(std::move(isolation));
  EXPECT_EQ(f.Print(st.get()), neutral + " For Update Of a, b Optimize For 1 Row With CS Use And Keep Share Locks");
  TSQLBuilder lines;  // main parts from new lines
  lines.SetKeywordFormat(zkfUpperCase);
  // Upper case reaches the clause keywords too, the lock mode given as "Share" included, while the
  // names a, b and t stay as written.
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), lines),
            "SELECT a, b\r\nFROM t\r\nFOR UPDATE OF a, b\r\nOPTIMIZE FOR 1 ROW\r\nWITH CS USE AND KEEP SHARE LOCKS");

  // A copy holds copies of the clauses.
  auto copy = st->Clone();
  // Removed from the original only after the copy was made: if the two shared their clause nodes,
  // the copy would lose its isolation clause here as well.
  ext.SetIsolation(nullptr);
  EXPECT_EQ(f.Print(copy.get()), neutral + " For Update Of a, b Optimize For 1 Row With CS Use And Keep Share Locks");
  EXPECT_EQ(f.Print(st.get()), neutral + " For Update Of a, b Optimize For 1 Row");
}

TEST(DB2Provider, SelectBlockAndSourceExtendersPrint) {
  Fixture f;
  auto st = f.Ctx.ParseSelectStatement("select a from t order by a");
  auto* block = static_cast<TSQLSubQuerySelectExpression*>(st->GetMember(0));
  // The parser left the ORDER BY on the statement. Releasing it and handing it to the block makes
  // it print once, inside the block, where FETCH FIRST can follow it.
  block->SetOrderBy(st->ReleaseOrderBy());
  DB2Extender<TDB2SubQuerySelectExpressionExtender>(*block).SetFetchFirst(NewNode<TDB2SQLFetchFirst>(&f.Ctx));
  EXPECT_EQ(f.Print(st.get()), "Select a From t Order By a Fetch First Row Only");  // after the block's ORDER BY

  // The source is written in lower case with a space after the word; the print comes from the
  // extender, which writes its own TABLE( and closes it before the alias.
  auto fn = f.Ctx.ParseFromSource("table (s.f()) x");
  ASSERT_TRUE(dynamic_cast<TSQLFromFunction*>(fn.get()));
  EXPECT_EQ(f.Print(fn.get()), "TABLE(s.f()) x");
  auto object = f.Ctx.ParseFromSource("t x");
  DB2Extender<TDB2SQLFromObjectExtender>(*object).SetTableSample(NewNode<TastNodeWithList>(&f.Ctx));
  // The new node was moved into the extender, so it is reached through it. DB2Extender has just
  // checked the extender's type, which is why a static cast will do.
  static_cast<TDB2SQLFromObjectExtender*>(object->Extender())->TableSample()->AddKeyword("TableSample");
  EXPECT_EQ(f.Print(object.get()), "t x TableSample");  // after the alias
}

TEST(DB2Provider, FieldsFromTheCatalogue) {
  TScriptedProvider m;
  Fixture f(&m);
  // The quote in the schema name must arrive doubled in the query, as 'O''K'.
  TzqMetadataObject* t = f.Table("O'K", "T1");
  f.Provider.LoadFieldsBySQL(f.Ctx, *t);  // the catalogue view cannot be read: nothing is asked
  EXPECT_EQ(t->GetFields().GetCount(), 0);
  EXPECT_TRUE(m.Queries().empty());

  m.Readable = {"sysibm.syscolumns"};
  // Two halves joined by a union: types outside SYSIBM come as a quoted "schema"."name" pair,
  // built-in ones as the bare name. The text must match to the character, since the recorded
  // answer is stored under it.
  const std::string sql =
      "select colno, name, '\"' concat rtrim(typeschema) concat '\".\"' concat typename concat '\"' as coltype, "
      "length, scale, \"DEFAULT\", nulls, keyseq, identity, generated, remarks from sysibm.syscolumns where tbcreator "
      "= 'O''K' and tbname = 'T1' and hidden <> 'S' and rtrim(typeschema) <> 'SYSIBM' union select colno, name, "
      "typename as coltype, length, scale, \"DEFAULT\", nulls, keyseq, identity, generated, remarks from "
      "sysibm.syscolumns where tbcreator = 'O''K' and tbname = 'T1' and hidden <> 'S' and rtrim(typeschema) = "
      "'SYSIBM' order by colno for fetch only";
  EXPECT_EQ(TzqDB2SyntaxProvider::FieldsQuery("O'K", "T1"), sql);
  // Three rows for three cases: a generated key, a nullable column of a user-defined type, and a
  // type name that carries its own size and a trailing blank.
  m.Answer(
      sql,
      {"COLNO", "NAME", "COLTYPE", "LENGTH", "SCALE", "DEFAULT", "NULLS", "KEYSEQ", "IDENTITY", "GENERATED", "REMARKS"},
      {{Variant(1), Variant("ID"), Variant("INTEGER"), Variant(4), Variant(0), Variant::Null(), Variant("N"),
        Variant(1), Variant("Y"), Variant("A"), Variant("row id")},
       {Variant(2), Variant("AMOUNT"), Variant("\"S\".\"MONEY\""), Variant(8), Variant(2), Variant::Null(),
        Variant("Y"), Variant::Null(), Variant("N"), Variant("D"), Variant::Null()},
       {Variant(3), Variant("PRICE"), Variant("DECIMAL (10,2) "), Variant(10), Variant(2), Variant("0"), Variant("Y"),
        Variant::Null(), Variant("N"), Variant(""), Variant("")}});
  m.Results[sql].Types = {{"COLNO", TFieldType::ftInteger},
                          {"LENGTH", TFieldType::ftInteger},
                          {"SCALE", TFieldType::ftInteger},
                          {"KEYSEQ", TFieldType::ftInteger}};
  f.Provider.LoadFieldsBySQL(f.Ctx, *t);
  // One query over both calls: the first, made while the view was unreadable, sent none.
  EXPECT_EQ(m.Queries(), std::vector<std::string>({sql}));
  ASSERT_EQ(t->GetFields().GetCount(), 3);
  TzqMetadataField* id = t->GetFields().GetField(0);
  EXPECT_EQ(id->GetNameStrNotQuoted(), "ID");
  EXPECT_EQ(id->FieldTypeName(), "INTEGER");
  EXPECT_EQ(id->Size(), 4);
  // KEYSEQ is 1 in this row; in the AMOUNT row it is null, and that column is no key.
  EXPECT_TRUE(id->PrimaryKey());
  EXPECT_FALSE(id->Nullable());
  EXPECT_TRUE(id->ReadOnly());  // generated always
  EXPECT_EQ(id->LongDescription(), "row id");
  TzqMetadataField* amount = t->GetFields().GetField(1);
  EXPECT_EQ(amount->FieldTypeName(), "\"S\".\"MONEY\"");  // a user-defined type, schema and name quoted
  EXPECT_EQ(amount->Scale(), 2);
  EXPECT_FALSE(amount->PrimaryKey());
  EXPECT_TRUE(amount->Nullable());
  EXPECT_FALSE(amount->ReadOnly());  // generated by default
  // Recorded as "DECIMAL (10,2) ": the size in brackets and the blanks are cut from the type name.
  EXPECT_EQ(t->GetFields().GetField(2)->FieldTypeName(), "DECIMAL");
}

TEST(DB2Provider, CatalogueFallsBackWithoutAServer) {
  Fixture bare;  // no metadata provider
  TzqMetadataObject* t = bare.Table("S", "T");
  bare.Provider.LoadFieldsBySQL(bare.Ctx, *t);
  EXPECT_EQ(t->GetFields().GetCount(), 0);
  // Three outcomes are told apart here: 3 with no metadata provider to ask, 0 when the probe query
  // has no recorded answer, and 2 once it returns a row.
  EXPECT_EQ(bare.Provider.IsSupportConnectedServer(bare.Ctx), 3);

  TScriptedProvider m;
  Fixture f(&m);
  EXPECT_EQ(f.Provider.IsSupportConnectedServer(f.Ctx), 0);
  // The answer is added after a failed probe on the same context, so the second call must ask
  // again and not repeat the first result.
  m.Answer("select USER as USER_NAME from SYSIBM.SYSDUMMY1", {"USER_NAME"}, {{Variant("ME")}});
  EXPECT_EQ(f.Provider.IsSupportConnectedServer(f.Ctx), 2);
}
}  // namespace
