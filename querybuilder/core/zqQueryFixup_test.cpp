/*
 * Runs the pass over small SQL statements and checks what it leaves on the tree: bound sources,
 * fields, result names, parameter descriptions and the printed text. The fixture fills a container
 * with three tables and offers Bound, which parses and binds in one step; the other helpers lead
 * from the returned statement to the nodes to be compared. Nodes are held by bare pointers, so the
 * statement they belong to has to stay alive while they are checked.
 */
#include "zqQueryFixup.h"

#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"

class QueryFixup : public ::testing::Test, public TMetaFixture {
 protected:
  void SetUp() override {
    Container->SetWorkOffline(true);
    // All three tables have a field a, so a bare a becomes ambiguous as soon as two of them stand
    // in FROM.
    Table("tab", {"a", "b"});
    Table("t1", {"a"});
    Table("t2", {"a"});
  }
  TzqMetadataObject* Table(const std::string& name, std::vector<std::string> fields) {
    TzqMetadataObject* t = Add("", "", name);
    for (const auto& f : fields) t->GetFields().AddFieldByText(f);
    return t;
  }
  std::unique_ptr<TSQLSelectStatement> Bound(const std::string& sql) {
    auto st = Ctx.ParseSelectStatement(sql);
    PrepareAndFixup(st.get());
    return st;
  }
  static TSQLSubQuerySelectExpression* Block(TSQLSubSelectStatement& st) {
    return dynamic_cast<TSQLSubQuerySelectExpression*>(st.GetMember(0));
  }
  // Null for an item that is no plain column; brackets are not looked through here.
  static TSQLObjectColumn* ItemColumn(TSQLSubQuerySelectExpression* b, int i) {
    auto* e = dynamic_cast<TSQLSelectItemExpression*>(b->SelectItems()->GetItem(i));
    auto* c = e ? dynamic_cast<TSQLExpressionColumn*>(e->Expression()) : nullptr;
    return c ? c->Column() : nullptr;
  }
  // Outermost part first, as the name is written. The cast takes for granted that the parts are
  // tokens.
  static std::string Parts(TSQLQualifiedName* n) {
    std::string s;
    for (int i = n->PartCount() - 1; i >= 0; --i)
      s += (s.empty() ? "" : ".") + static_cast<TastToken*>(n->Part(i))->Text();
    return s;
  }
  std::vector<std::string> ResultNames(TSQLSubQuerySelectExpression* b) {
    std::vector<std::string> out;
    for (int i = 0; i < b->ResultFields().GetCount(); ++i)
      out.push_back(b->ResultFields().GetField(i)->GetNameStrNotQuoted());
    return out;
  }
};

TEST_F(QueryFixup, ColumnsBindThroughAliasNameAndLatestSource) {
  // t.a binds through the alias and loses its qualifier; x is a field of no table.
  auto st = Bound("select t.a, tab.b, x from tab t");
  TSQLSubQuerySelectExpression* b = Block(*st);
  TSQLFromSource* src = b->FromClause()->GetItem(0);
  EXPECT_EQ(src->GetMetadataObject(), Container->FindObject(*Name("tab")));
  TSQLObjectColumn* a = ItemColumn(b, 0);
  EXPECT_EQ(a->BoundSource, src);
  EXPECT_EQ(Parts(a), "a");
  ASSERT_NE(a->MetadataField(), nullptr);
  EXPECT_EQ(a->MetadataField()->GetNameStrNotQuoted(), "a");
  // An aliased source is not reached by its object name.
  EXPECT_EQ(ItemColumn(b, 1)->BoundSource, nullptr);
  EXPECT_EQ(ItemColumn(b, 2)->BoundSource, nullptr);

  // The assignment frees the earlier tree, so b, src and a must not be used from here on.
  st = Bound("select tab.a from tab");
  EXPECT_EQ(Parts(ItemColumn(Block(*st), 0)), "a");
  EXPECT_NE(ItemColumn(Block(*st), 0)->BoundSource, nullptr);

  // Both tables have a; the later source, item 1, wins.
  st = Bound("select a from t1, t2");
  EXPECT_EQ(ItemColumn(Block(*st), 0)->BoundSource, Block(*st)->FromClause()->GetItem(1));
}

TEST_F(QueryFixup, DerivedTablesAndWithItems) {
  auto st = Bound("select d.x from (select a as x from t1) d");
  TSQLSubQuerySelectExpression* b = Block(*st);
  TSQLFromSource* d = b->FromClause()->GetItem(0);
  ASSERT_EQ(d->Fields().GetCount(), 1);
  EXPECT_EQ(d->Fields().GetField(0)->GetNameStrNotQuoted(), "x");
  EXPECT_EQ(ItemColumn(b, 0)->BoundSource, d);
  EXPECT_EQ(ResultNames(b), std::vector<std::string>{"x"});

  // The inner query reads two tables but yields the one field a, so the outer star yields one as
  // well.
  st = Bound("select * from (select a from t1, tab) d where a = 1");
  EXPECT_EQ(ResultNames(Block(*st)), (std::vector<std::string>{"a"}));

  st = Ctx.ParseSelectStatement("select * from c");
  auto with = Ctx.ParseSelectStatement("select 1 as one");
  // Common table expressions in scope from outside.
  auto item = NewNode<TSQLWithClauseItem>(&Ctx);
  item->SetName(Id("c"));
  item->SetStatement(std::move(with));
  // The item needs a pass of its own first: that pass gives it its fields, which the second one
  // needs for the star.
  PrepareAndFixup(item.get());
  ASSERT_EQ(item->Fields().GetCount(), 1);
  PrepareAndFixup(st.get(), {item.get()}, {});
  auto* from = dynamic_cast<TSQLFromObject*>(Block(*st)->FromClause()->GetItem(0));
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->WithItem, item.get());
  EXPECT_EQ(ResultNames(Block(*st)), std::vector<std::string>{"one"});
}

TEST_F(QueryFixup, CorrelatedSubQueriesSeeOuterSources) {
  auto st = Bound("select a from tab o where exists (select 1 from t1 i where i.a = o.b)");
  auto* outer = Block(*st)->FromClause()->GetItem(0);
  // The inner block's condition: the o.b column binds to the outer source.
  TastNodeList all;
  GetChildrenRecursive(st.get(), all);
  // The selected a binds to the outer source as well, so the name is compared too; only o.b is
  // left to count.
  int boundToOuter = 0;
  for (auto* n : all)
    if (auto* c = dynamic_cast<TSQLObjectColumn*>(n); c && c->BoundSource == outer && Parts(c) == "b") ++boundToOuter;
  EXPECT_EQ(boundToOuter, 1);
}

TEST_F(QueryFixup, ResultFieldsOfExpressions) {
  // a + 1 without alias gives no field, so the four items give s, then a, b for tab.*, then a, b
  // for the plain star.
  auto st = Bound("select a + 1, a + 1 as s, tab.*, * from tab");
  EXPECT_EQ(ResultNames(Block(*st)), (std::vector<std::string>{"s", "a", "b", "a", "b"}));
}

TEST_F(QueryFixup, ParameterDescriptions) {
  // Gives operator|column|source for each parameter; || means that the pass described nothing.
  auto cond = [&](const std::string& where) {
    auto st = Bound("select * from tab where " + where);
    std::vector<TSQLExpressionParameter*> params;
    TastNodeList all;
    GetChildrenRecursive(st.get(), all);
    for (auto* n : all)
      if (auto* p = dynamic_cast<TSQLExpressionParameter*>(n)) params.push_back(p);
    std::vector<std::string> ops;
    for (auto* p : params) ops.push_back(p->CompareOperator + "|" + p->BoundColumnName + "|" + p->BoundSourceName);
    return std::make_pair(std::move(st), ops);
  };
  EXPECT_EQ(cond("a = :p").second, std::vector<std::string>{"=|a|tab"});
  EXPECT_EQ(cond(":p > a").second, std::vector<std::string>{"<|a|tab"});
  // Outside the range means below :lo or above :hi, so the bounds get < and >.
  EXPECT_EQ(cond("a not between :lo and :hi").second, (std::vector<std::string>{"<|a|tab", ">|a|tab"}));
  EXPECT_EQ(cond("a in (:x, 1)").second, std::vector<std::string>{"In|a|tab"});
  EXPECT_EQ(cond("b not like :m").second, std::vector<std::string>{"Not Like|b|tab"});
  EXPECT_EQ(cond("a + :p = 1").second, std::vector<std::string>{"||"});
  EXPECT_EQ(cond("1 = :p").second, std::vector<std::string>{"||"});
}

TEST_F(QueryFixup, CaseRulesOfTheDialect) {
  Provider.SetIdentCaseSens(icsSensitiveUpperCase);
  Table("MIXED", {"COL"});
  // Under this setting the bare col finds COL, while the quoted one is taken exactly and finds
  // nothing.
  auto st = Bound("select col, \"col\" from mixed");
  TSQLSubQuerySelectExpression* b = Block(*st);
  EXPECT_NE(b->FromClause()->GetItem(0)->GetMetadataObject(), nullptr);
  EXPECT_NE(ItemColumn(b, 0)->BoundSource, nullptr);
  EXPECT_EQ(ItemColumn(b, 1)->BoundSource, nullptr);
}

// A bare word the server reads as its own value names no column, even where a source has a
// column of that name; quoted it is the column. A bound column keeps how it was written.
TEST_F(QueryFixup, BareServerValuesBindToNoColumn) {
  Table("w", {"\"localtime\"", "\"localtimestamp\""});
  // The items differ in writing: bare, quoted, and bare behind a qualifier. Only the bare words
  // without qualifier stay unbound, which are items 0 and 2.
  auto st = Bound("select localtime, \"localtime\", localtimestamp, w.localtimestamp, \"localtimestamp\" from w");
  TSQLSubQuerySelectExpression* b = Block(*st);
  EXPECT_EQ(ItemColumn(b, 0)->BoundSource, nullptr);
  EXPECT_NE(ItemColumn(b, 1)->BoundSource, nullptr);
  EXPECT_EQ(ItemColumn(b, 2)->BoundSource, nullptr);
  EXPECT_NE(ItemColumn(b, 3)->BoundSource, nullptr);
  // Bound columns print with their source in front, here w, so the text also shows which items
  // were bound.
  EXPECT_EQ(Text(st.get()),
            "Select localtime, w.\"localtime\", localtimestamp, w.localtimestamp, w.\"localtimestamp\" From w");
  // The field's spelling, the column's writing; quotes stay only on the same spelling
  // ("B" found the field b: quoted, b would be another name).
  EXPECT_EQ(Text(Bound("select \"a\", A, \"B\" from tab").get()), "Select tab.\"a\", tab.a, tab.b From tab");
}

TEST_F(QueryFixup, StatisticsListTheUsedObjectsAndColumns) {
  // The a of tab is used three times and must be listed once, under the table's name and not the
  // alias t.
  auto st = Bound("select t.a, t.b, t.a from tab t join t1 on t1.a = t.a");
  ResetStatsRecursive(st.get());
  st->UpdateStatsRecursive();
  TzqStatsObjects* objects = st->UsedObjects();
  ASSERT_NE(objects, nullptr);
  ASSERT_EQ(objects->GetCount(), 2);
  EXPECT_EQ(objects->GetItem(0)->MetadataObject, Container->FindObject(*Name("tab")));
  EXPECT_EQ(objects->GetItem(1)->MetadataObject, Container->FindObject(*Name("t1")));
  TzqStatsColumns* columns = st->UsedColumns();
  ASSERT_NE(columns, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < columns->GetCount(); ++i)
    names.push_back(columns->GetItem(i)->ObjectName().GetUnquotedSQL() + "." +
                    columns->GetItem(i)->ColumnName().GetUnquotedSQL());
  // Sorted, so the check does not depend on the order in which the columns were collected.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"t1.a", "tab.a", "tab.b"}));
}

TEST(QueryFixupNames, QualifierLength) {
  TMetaFixture fx;
  fx.Container->SetDefaultDatabase(fx.Name("db").get());
  fx.Container->DefaultSchemas().AddIdentifier("dbo");
  EXPECT_EQ(GetObjectQualifierLength(*fx.Name("t.a"), *fx.Name("t")), 1);
  EXPECT_EQ(GetObjectQualifierLength(*fx.Name("a"), *fx.Name("t")), -1);
  // The default database db is put in front: the object covers 3 parts, 1 of them supplied, which
  // leaves 2.
  EXPECT_EQ(GetObjectQualifierLength(*fx.Name("dbo.t.a"), *fx.Name("db.dbo.t")), 2);
  // Here db and dbo are both supplied, so 3 - 2 = 1.
  EXPECT_EQ(GetObjectQualifierLength(*fx.Name("t.a"), *fx.Name("db.dbo.t")), 1);
  EXPECT_EQ(GetObjectQualifierLength(*fx.Name("u.a"), *fx.Name("t")), -1);
}

TEST_F(QueryFixup, VirtualObjectFieldsComeFromItsExpression) {
  TzqMetadataObject* v = Add("", "", "recent", TzqObjectKind::View);
  // The expression is a whole derived table, so field 1 takes its name from the inner alias bb.
  v->SetExpression("(select a, b as bb from tab) q");
  v->EnsureFieldsLoaded();
  ASSERT_EQ(v->GetFields().GetCount(), 2);
  EXPECT_EQ(v->GetFields().GetField(1)->GetNameStrNotQuoted(), "bb");
}

// With ExpandVirtualFields a bound calculated field prints as its expression in brackets,
// and an item without alias keeps the field's name; a field whose
// expression names itself prints that inner reference as its name instead of looping.
TEST_F(QueryFixup, CalculatedFieldsPrintAsTheirExpressions) {
  TzqMetadataObject* t = Table("calc", {"a", "b", "c", "d"});
  // Field 2 is c and field 3 is d; d names itself and c, so it covers both the nested and the
  // self-referring case.
  t->GetFields().GetField(2)->SetExpression("a * (b - 1)");
  t->GetFields().GetField(3)->SetExpression("d + c");
  const struct {
    const char* sql;
    const char* expanded;
  } cases[] = {
      {"select c from calc", "Select (calc.a * (calc.b - 1)) As c From calc"},
      {"select x.c as k, x.c + 1 from calc x", "Select (x.a * (x.b - 1)) As k, (x.a * (x.b - 1)) + 1 From calc x"},
      {"select a from calc where c > 2", "Select calc.a From calc Where (calc.a * (calc.b - 1)) > 2"},
      {"select d from calc", "Select (calc.d + (calc.a * (calc.b - 1))) As d From calc"},
  };
  for (const auto& c : cases) {
    auto st = Bound(c.sql);
    const std::string plain = TastNode::BuildSQLText(st.get(), Ctx.SQLBuilder());
    // No case has a star in its SQL, so a * in the plain text could only come from an expanded
    // expression.
    EXPECT_EQ(plain.find('*'), std::string::npos) << plain;
    EXPECT_EQ(TastNode::BuildSQLText(st.get(), Ctx.SQLBuilderRealNames()), c.expanded) << c.sql;
    // Expanding leaves the tree as it was: the source keeps its alias.
    EXPECT_EQ(TastNode::BuildSQLText(st.get(), Ctx.SQLBuilder()), plain);
  }
}
