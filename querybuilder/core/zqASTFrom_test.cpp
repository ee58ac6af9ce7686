/*
 * Builds FROM trees by hand, prints them through the SQL builders and compares the exact text,
 * then checks what bindings, copies, field lists and statistics do to those trees. The first group
 * of tests shares a fixture with a dialect whose switches a test can flip between prints. The
 * FromMetadata tests each build their own metadata fixture and attach sources to objects it holds.
 * Nodes refer to sources and metadata through plain pointers, so many checks compare addresses as
 * well as text.
 */
#include "zqASTFrom.h"

#include <gtest/gtest.h>

#include "zqASTStats.h"
#include "zqASTTestTrees.h"
#include "zqMetadataTestSupport.h"

namespace {

using namespace tt;

// State shared by the printing tests; googletest builds a new instance for each test, so a dialect
// or builder setting changed in one does not reach the next.
class From : public ::testing::Test {
 protected:
  // Declared before Ctx because Ctx keeps its address: members are built in this order and
  // destroyed in reverse.
  TTestDialect D;
  TastStandaloneContext Ctx{&D};
  TastContext* C = &Ctx;
  TSQLBuilder B;

  // Puts the join on the right-hand source, since a source's join kind and condition attach it to
  // what comes before it. A null condition suits kinds without ON, such as a cross join.
  template <class Kind>
  std::unique_ptr<TSQLFromSource> Joined(std::unique_ptr<TSQLFromSource> s, E on = nullptr) {
    s->SetJoinKind(NewNode<Kind>(C));
    s->SetJoinCondition(std::move(on));
    return s;
  }

  // The FROM part of a block over the sources.
  std::string FromText(std::vector<std::unique_ptr<TSQLFromSource>> sources, TSQLBuilder& b) {
    // The empty item list leaves the first line as a bare "Select", so the expected texts differ
    // only in their FROM part.
    auto block = Block(C, {}, std::move(sources));
    return Sql(block.get(), b);
  }
};

// Checks where line breaks fall around commas and joins. Sources without a join kind are separated
// by commas, those with one by its keywords, and both kinds can stand in one clause.
TEST_F(From, CommaAndJoinLayout) {
  std::vector<std::unique_ptr<TSQLFromSource>> v;
  v.push_back(FromTable(C, "a"));
  v.push_back(FromTable(C, "b"));
  EXPECT_EQ(FromText(std::move(v), B), "Select\r\nFrom a,\r\n  b");

  TSQLBuilder flat;
  // This switch governs the break after a comma too: with it off, a and b share one line.
  flat.MainQueryFormat().FromClauseFormat().SetNewLineAfterJoin(false);
  // The vector was moved from, which leaves its contents unspecified; clear() gives a known empty
  // start before it is filled again.
  v.clear();
  v.push_back(FromTable(C, "a"));
  v.push_back(FromTable(C, "b"));
  EXPECT_EQ(FromText(std::move(v), flat), "Select\r\nFrom a, b");

  // from t1 inner join t2 on t1.id = t2.id, t3
  v.clear();
  v.push_back(FromTable(C, "t1"));
  // Only t2 carries a join, so the text is "t1 Inner Join t2 On ..." and t3 follows after a comma.
  v.push_back(Joined<TSQLJoinKindInner>(FromTable(C, "t2"), Bin(C, Col(C, "t1.id"), "=", Col(C, "t2.id"))));
  v.push_back(FromTable(C, "t3"));
  EXPECT_EQ(FromText(std::move(v), B), "Select\r\nFrom t1 Inner Join\r\n  t2 On t1.id = t2.id,\r\n  t3");

  TSQLBuilder beforeJoin;
  // The reverse layout: the break comes before the join keywords, which then stay on the line of
  // the source they introduce.
  beforeJoin.MainQueryFormat().FromClauseFormat().SetNewLineAfterDatasource(true);
  beforeJoin.MainQueryFormat().FromClauseFormat().SetNewLineAfterJoin(false);
  v.clear();
  v.push_back(FromTable(C, "t1"));
  v.push_back(Joined<TSQLJoinKindCross>(FromTable(C, "t2")));
  EXPECT_EQ(FromText(std::move(v), beforeJoin), "Select\r\nFrom t1\r\n  Cross Join t2");
}

// The optional words Outer and Inner depend on three things: how the join was written, the
// builder's keyword mode, and whether the dialect requires the word. The same node is printed
// again after each change, so printing must read these settings afresh.
TEST_F(From, JoinKeywordModes) {
  auto left = NewNode<TSQLJoinKindLeft>(C);
  left->OuterWritten = true;
  TSQLBuilderFast f;
  EXPECT_EQ(Sql(left.get(), f), "Left Outer Join");
  f.SetOuterKeywordInLinks(skSkipIfPossible);
  EXPECT_EQ(Sql(left.get(), f), "Left Join");
  // A dialect that requires the word wins over skSkipIfPossible.
  D.OuterRequired = true;
  EXPECT_EQ(Sql(left.get(), f), "Left Outer Join");
  D.OuterRequired = false;
  // OuterWritten starts false here and the builder still skips the word, hence "Full Join" until
  // skPrintAlways adds it.
  auto full = NewNode<TSQLJoinKindFull>(C);
  EXPECT_EQ(Sql(full.get(), f), "Full Join");
  f.SetOuterKeywordInLinks(skPrintAlways);
  EXPECT_EQ(Sql(full.get(), f), "Full Outer Join");
  EXPECT_TRUE(full->IsLeftOuter() && full->IsRightOuter());

  auto inner = NewNode<TSQLJoinKindInner>(C);
  D.InnerRequired = false;
  f.SetInnerKeywordInLinks(skSkipIfPossible);
  EXPECT_EQ(Sql(inner.get(), f), "Join");
  // skDontCare follows the node's own InnerWritten flag, true by default, so the word shows until
  // the flag is cleared below.
  f.SetInnerKeywordInLinks(skDontCare);
  EXPECT_EQ(Sql(inner.get(), f), "Inner Join");
  inner->InnerWritten = false;
  EXPECT_EQ(Sql(inner.get(), f), "Join");
}

TEST_F(From, AliasesDerivedTablesAndFunctions) {
  TSQLBuilderFast f;
  auto t = FromTable(C, "t", "x", false);
  EXPECT_EQ(Sql(t.get(), f), "t x");
  f.SetAsKeywordInObjectAlias(skPrintAlways);
  EXPECT_EQ(Sql(t.get(), f), "t As x");
  // Put back because the derived table below is printed with the same builder, and its alias is
  // expected without As.
  f.SetAsKeywordInObjectAlias(skDontCare);

  auto q = NewNode<TSQLFromQuery>(C);
  auto inner = NewNode<TSQLSubSelectStatement>(C);
  inner->AddMember(Block(C, L(Num(C, "1"))));
  q->SetStatement(std::move(inner));
  EXPECT_EQ(Sql(q.get(), f), "(Select 1)");
  auto alias = NewNode<TSQLAliasObjectAlias>(C);
  alias->SetAliasName(NewNode<TastTokenIdentifier>(C, "q", false));
  q->SetAlias(std::move(alias));
  auto cols = NewNode<TastNodeWithList>(C);
  cols->AddIdentifier("a");
  cols->AddIdentifier("b");
  // Column aliases print in brackets directly after the table alias, giving q(a, b).
  q->SetColumnAliases(std::move(cols));
  EXPECT_EQ(Sql(q.get(), f), "(Select 1) q(a, b)");

  auto fn = NewNode<TSQLFromFunction>(C);
  auto name = NewNode<TSQLDatabaseObject>(C);
  name->AppendIdentifier("f", false);
  fn->SetFunctionName(std::move(name));
  EXPECT_EQ(Sql(fn.get(), f), "f()");
  // With no arguments the dialect decides about the empty brackets: "f()" becomes "f".
  D.FunctionBrackets = false;
  EXPECT_EQ(Sql(fn.get(), f), "f");
}

// A bound column takes its qualifier from its source at print time. The alias comes first, then
// the object's full name, and a source with neither gives no qualifier.
TEST_F(From, BoundColumnsPrintThroughTheirSource) {
  TSQLBuilderFast f;
  auto t = FromTable(C, "tbl", "a");
  auto col = ColName(C, "col");
  col->BoundSource = t.get();
  EXPECT_EQ(Sql(col.get(), f), "a.col");

  // A derived table without alias has no name to qualify by, so the column prints bare rather than
  // with a stray dot.
  auto q = NewNode<TSQLFromQuery>(C);
  col->BoundSource = q.get();
  EXPECT_EQ(Sql(col.get(), f), "col");

  auto u = FromTable(C, "db.sch.tbl");
  col->BoundSource = u.get();
  col->OuterJoinMark = true;
  EXPECT_EQ(Sql(col.get(), f), "db.sch.tbl.col(+)");
  // Unbinding writes the source's qualifier into the name's own parts: db, sch, tbl and col make
  // four. The text stays the same without the source, apart from the outer join mark, which is not
  // one of the parts.
  col->Unbind();
  EXPECT_EQ(col->BoundSource, nullptr);
  EXPECT_EQ(col->PartCount(), 4);
  EXPECT_EQ(col->GetPartsSQL(), "db.sch.tbl.col");
}

// Two joins at different levels: the one on c works inside the group, while the one set on the
// group attaches the whole bracket to a. The inner condition must therefore close before the
// bracket and the outer one follow it.
TEST_F(From, NestedGroupInBrackets) {
  auto group = NewNode<TSQLFromGroup>(C);
  group->Add(FromTable(C, "b"));
  group->Add(Joined<TSQLJoinKindInner>(FromTable(C, "c"), Bin(C, Col(C, "b.id"), "=", Col(C, "c.id"))));
  group->SetJoinKind(NewNode<TSQLJoinKindLeft>(C));
  group->SetJoinCondition(Bin(C, Col(C, "a.id"), "=", Col(C, "b.id")));
  std::vector<std::unique_ptr<TSQLFromSource>> v;
  v.push_back(FromTable(C, "a"));
  v.push_back(std::move(group));
  EXPECT_EQ(FromText(std::move(v), B),
            "Select\r\nFrom a Left Join\r\n  (b Inner Join\r\n    c On b.id = c.id) On a.id = b.id");
}

TEST_F(From, CloneKeepsBindingsInsideTheCopy) {
  // A block whose column is bound to its own FROM source: the copy's column is bound to
  // the copy's source, so the copy outlives the original.
  std::vector<std::unique_ptr<TSQLFromSource>> v;
  v.push_back(FromTable(C, "tbl", "t"));
  auto block = Block(C, {}, std::move(v));
  auto col = Col(C, "id");
  // Taken before the expression is moved into the block; the move hands over ownership without
  // relocating the node, so the pointer stays good.
  auto* colName = static_cast<TSQLExpressionColumn*>(col.get())->Column();
  TSQLFromSource* source = block->FromClause()->GetItem(0);
  colName->BoundSource = source;
  block->SetWhere(Bin(C, std::move(col), "=", Num(C, "1")));

  auto copy = block->CloneAs<TSQLSubQuerySelectExpression>();
  auto* copiedSource = copy->FromClause()->GetItem(0);
  auto* where = static_cast<TSQLExpressionOperatorBinary*>(copy->Where());
  auto* copiedCol = static_cast<TSQLExpressionColumn*>(where->Expression())->Column();
  EXPECT_EQ(copiedCol->BoundSource, copiedSource);
  // The object name inside the source is bound to that source as well, and this link must also
  // lead to the copy.
  EXPECT_EQ(static_cast<TSQLFromObject*>(copiedSource)->ObjectName()->BoundSource, copiedSource);
  // With the original destroyed, a binding still pointing into it would dangle in the print below.
  // The column was written as plain "id", so the "t." in the result can come only from the copied
  // binding.
  block.reset();
  TSQLBuilderFast f;
  EXPECT_EQ(Sql(copy.get(), f), "Select From tbl t Where t.id = 1");

  // Assign into an existing block does the same.
  auto target = NewNode<TSQLSubQuerySelectExpression>(C);
  target->Assign(copy.get());
  auto* tWhere = static_cast<TSQLExpressionOperatorBinary*>(target->Where());
  EXPECT_EQ(static_cast<TSQLExpressionColumn*>(tWhere->Expression())->Column()->BoundSource,
            target->FromClause()->GetItem(0));
}

TEST_F(From, StatisticsGatherObjectsAndColumnsUpTheTree) {
  std::vector<std::unique_ptr<TSQLFromSource>> v;
  v.push_back(FromTable(C, "tbl", "t"));
  auto block = Block(C, {}, std::move(v));
  TSQLFromSource* source = block->FromClause()->GetItem(0);
  // Three references to two different columns, so merging duplicates shows in the count.
  auto where = And(C, L(Col(C, "id"), Col(C, "id"), Col(C, "name")));
  auto* chain = static_cast<TSQLExpressionAnd*>(where.get());
  for (int i = 0; i < chain->GetCount(); ++i)
    static_cast<TSQLExpressionColumn*>(chain->GetItem(i))->Column()->BoundSource = source;
  block->SetWhere(std::move(where));

  ResetStatsRecursive(block.get());
  // Statistics are updated in rounds until one returns 0. The limit makes the test fail at the
  // tenth non-zero round instead of looping forever.
  int rounds = 0;
  while (block->UpdateStatsRecursive() > 0) ASSERT_LT(++rounds, 10);
  ASSERT_NE(block->UsedObjects(), nullptr);
  EXPECT_EQ(block->UsedObjects()->GetCount(), 1);
  EXPECT_EQ(block->UsedObjects()->GetItem(0)->ObjectName().GetSQL(), "tbl");
  ASSERT_EQ(block->UsedColumns()->GetCount(), 2);  // id once, name once

  // A copy carries the statistics; assigning from a node without any keeps the target's.
  auto copy = block->CloneAs<TSQLSubQuerySelectExpression>();
  ASSERT_NE(copy->UsedColumns(), nullptr);
  EXPECT_EQ(copy->UsedColumns()->GetCount(), 2);
  auto bare = NewNode<TSQLSubQuerySelectExpression>(C);
  copy->Assign(bare.get());
  EXPECT_EQ(copy->UsedColumns()->GetCount(), 2);
}

// An alternate name replaces the whole written name, database link included, while alternate names
// are on and the container still holds the object. Otherwise the source prints as written.
TEST(FromMetadata, AlternateNamesOfBoundObjects) {
  TMetaFixture m;
  TzqMetadataObject* obj = m.Add("db", "sch", "tbl");
  obj->SetAltName("My \"Table\"");
  auto src = FromTable(&m.Ctx, "db.sch.tbl");
  src->ObjectName()->SetDatabaseLink(NewNode<TastTokenIdentifier>(&m.Ctx, "remote", false));
  src->SetMetadataObject(obj);
  auto col = ColName(&m.Ctx, "col");
  col->BoundSource = src.get();

  TSQLBuilderFast b;
  EXPECT_EQ(Sql(src.get(), b), "\"My \"\"Table\"\"\"");  // quoted, the quote doubled, no link
  EXPECT_EQ(Sql(col.get(), b), "\"My \"\"Table\"\"\".col");
  b.SetQuoteIdentifiers(icNone);
  EXPECT_EQ(Sql(src.get(), b), "My \"Table\"");
  b.SetUseAltNames(false);
  EXPECT_EQ(Sql(src.get(), b), "db.sch.tbl@remote");
  // The link moves behind the column: the source is db.sch.tbl@remote, but its column is
  // db.sch.tbl.col@remote.
  EXPECT_EQ(Sql(col.get(), b), "db.sch.tbl.col@remote");

  // An object the container no longer holds is not used.
  b.SetUseAltNames(true);
  // The source still stores the old pointer. GetMetadataObject checks it against the container and
  // returns null, which brings back the written name.
  m.Container->Clear();
  EXPECT_EQ(src->GetMetadataObject(), nullptr);
  EXPECT_EQ(Sql(src.get(), b), "db.sch.tbl@remote");
}

// Expansion replaces the object's name with its definition, and the result needs an alias so that
// columns can still refer to it. An alias on the source comes first, then the alternate name, then
// the object's name.
TEST(FromMetadata, VirtualObjectsExpandToTheirDefinition) {
  TMetaFixture m;
  TzqMetadataObject* obj = m.Add("", "", "v");
  // The definition's own alias d does not appear in the output; the expanded source is named v
  // instead.
  obj->SetExpression("(select 1 as one) d");
  ASSERT_NE(obj->ExpressionTree(), nullptr);
  auto src = FromTable(&m.Ctx, "v");
  src->SetMetadataObject(obj);
  TSQLBuilderFast b;
  EXPECT_EQ(Sql(src.get(), b), "v");
  b.SetExpandVirtualObjects(true);
  EXPECT_EQ(Sql(src.get(), b), "(Select 1 As one) v");
  obj->SetAltName("Virtual One");
  EXPECT_EQ(Sql(src.get(), b), "(Select 1 As one) \"Virtual One\"");
  auto aliased = FromTable(&m.Ctx, "v", "x");
  aliased->SetMetadataObject(obj);
  EXPECT_EQ(Sql(aliased.get(), b), "(Select 1 As one) x");
  // A bracketed join as the definition keeps its brackets, so the alias names the whole.
  obj->SetExpression("(a join b on a.id = b.id)");
  obj->SetAltName("");
  EXPECT_EQ(Sql(src.get(), b), "(a Inner Join b On a.id = b.id) v");
}

TEST(FromMetadata, ColumnsPrintTheirFieldsAlternateName) {
  TMetaFixture m;
  auto src = FromTable(&m.Ctx, "tbl");
  auto col = ColName(&m.Ctx, "full_name");
  col->BoundSource = src.get();
  // The field gets only an alternate name, so "full_name" in the last print comes from the column
  // itself.
  TzqMetadataField field(nullptr, &m.Ctx);
  field.SetAltName("Full \"Name\"");
  col->SetMetadataField(&field);
  ASSERT_NE(col->MetadataField(), &field);  // an own copy

  TSQLBuilderFast b;
  EXPECT_EQ(Sql(col.get(), b), "tbl.\"Full \"\"Name\"\"\"");
  // The clone holds a field copy of its own, so neither column depends on the other's lifetime.
  auto copy = col->Clone();
  EXPECT_NE(copy->MetadataField(), col->MetadataField());
  EXPECT_EQ(Sql(copy.get(), b), Sql(col.get(), b));
  b.SetQuoteIdentifiers(icNone);
  EXPECT_EQ(Sql(col.get(), b), "tbl.Full \"Name\"");
  b.SetUseAltNames(false);
  EXPECT_EQ(Sql(col.get(), b), "tbl.full_name");
  col->SetMetadataField(nullptr);
  EXPECT_EQ(col->MetadataField(), nullptr);
}

TEST(FromMetadata, SourcesLoadTheirFields) {
  TMetaFixture m;
  TzqMetadataObject* obj = m.Add("", "", "tbl");
  obj->GetFields().AddFieldByText("id");
  obj->GetFields().AddFieldByText("name");
  obj->GetFields().Loaded = true;
  auto src = FromTable(&m.Ctx, "tbl");
  src->SetMetadataObject(obj);
  src->LoadFields();
  ASSERT_EQ(src->Fields().GetCount(), 2);
  EXPECT_EQ(src->Fields().GetField(1)->GetNameStr(), "name");
  // Loading also fills each field's statistics: this one counts one used column and names the
  // metadata object it came from.
  EXPECT_EQ(src->Fields().GetField(1)->UsedColumns().GetCount(), 1);
  EXPECT_EQ(src->Fields().GetField(1)->UsedObjects().GetItem(0)->MetadataObject, obj);

  // A copy of the source carries its fields.
  auto copy = src->Clone();
  EXPECT_EQ(copy->Fields().GetCount(), 2);

  // A derived table takes its first block's result fields.
  auto q = NewNode<TSQLFromQuery>(&m.Ctx);
  auto stmt = NewNode<TSQLSubSelectStatement>(&m.Ctx);
  auto block = Block(&m.Ctx, L(Col(&m.Ctx, "x")));
  // Result fields are filled in by hand, as no analysis has run on this block.
  block->ResultFields().AddFieldByText("x");
  stmt->AddMember(std::move(block));
  q->SetStatement(std::move(stmt));
  q->LoadFields();
  ASSERT_EQ(q->Fields().GetCount(), 1);
  EXPECT_EQ(q->Fields().GetField(0)->GetNameStr(), "x");

  // A name of a common table expression takes its fields.
  auto with = NewNode<TSQLWithClauseItem>(&m.Ctx);
  with->Fields().AddFieldByText("c1");
  auto cte = FromTable(&m.Ctx, "w");
  // WithItem is not owned, so the item must stay alive while the source uses it.
  cte->WithItem = with.get();
  cte->LoadFields();
  EXPECT_EQ(cte->Fields().GetCount(), 1);
  // A source bound to nothing ends with an empty list, not an error.
  auto unbound = FromTable(&m.Ctx, "nothing");
  unbound->LoadFields();
  EXPECT_EQ(unbound->Fields().GetCount(), 0);
}

// Statistics pass from select items to result fields by position, so a star item must advance by
// exactly the number of fields it yields. Of the five fields, b and d are calculated and are left
// out: a, c and e take positions 0 to 2, and z takes 3. Counting all five would put z at position
// 5, past the end of the four result fields.
TEST(FromMetadata, BlockStatisticsFollowTheResultFields) {
  TMetaFixture m;
  TzqMetadataObject* obj = m.Add("", "", "tbl");
  for (const char* n : {"a", "b", "c", "d", "e"}) obj->GetFields().AddFieldByText(n);
  obj->GetFields().GetField(1)->SetExpression("a + 1");  // two calculated fields among five
  obj->GetFields().GetField(3)->SetExpression("a + 2");
  ASSERT_TRUE(obj->GetFields().GetField(1)->IsVirtualCalculatedField());
  obj->GetFields().Loaded = true;

  std::vector<std::unique_ptr<TSQLFromSource>> v;
  v.push_back(FromTable(&m.Ctx, "tbl"));
  auto block = Block(&m.Ctx, {}, std::move(v));
  TSQLFromSource* src = block->FromClause()->GetItem(0);
  src->SetMetadataObject(obj);
  src->LoadFields();
  auto star = NewNode<TSQLSelectItemAllTableColumns>(&m.Ctx);
  star->SetSourceName(NewNode<TSQLDatabaseObject>(&m.Ctx));
  // The star finds its table through this binding; the name itself has no parts.
  star->SourceName()->BoundSource = src;
  block->SelectItems()->Add(std::move(star));
  auto item = Item(&m.Ctx, Col(&m.Ctx, "q"), "z");
  item->ResetStats();
  auto qname = ColName(&m.Ctx, "q");
  auto none = NewNode<TSQLQualifiedName>(&m.Ctx);
  // The item's statistics are entered by hand with a column name but no object, so q can be
  // recognised later in the result field that receives them.
  item->EnsureUsedColumns().AddColumn(nullptr, none.get(), qname.get(), nullptr);
  block->SelectItems()->Add(std::move(item));
  for (const char* n : {"a", "c", "e", "z"}) block->ResultFields().AddFieldByText(n);

  block->UpdateStats();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(block->ResultFields().GetField(i)->UsedColumns().GetCount(), 1) << i;
  // The "tbl.*" item took three result fields, so the aliased item's statistics went to the fourth.
  ASSERT_EQ(block->ResultFields().GetField(3)->UsedColumns().GetCount(), 1);
  EXPECT_EQ(block->ResultFields().GetField(3)->UsedColumns().GetItem(0)->ColumnName().GetSQL(), "q");
}

// A bound column counts its source's metadata object as used and looks for a metadata field by its
// own name. The match is the object's own field, not the copy in the source's list.
TEST(FromMetadata, BoundNamesCountTheirMetadata) {
  TMetaFixture m;
  TzqMetadataObject* obj = m.Add("", "", "tbl");
  obj->GetFields().AddFieldByText("id");
  obj->GetFields().Loaded = true;
  auto src = FromTable(&m.Ctx, "tbl", "t");
  src->SetMetadataObject(obj);
  src->LoadFields();
  auto col = ColName(&m.Ctx, "id");
  col->BoundSource = src.get();
  col->UpdateStats();
  ASSERT_EQ(col->UsedObjects()->GetCount(), 1);
  EXPECT_EQ(col->UsedObjects()->GetItem(0)->MetadataObject, obj);
  ASSERT_EQ(col->UsedColumns()->GetCount(), 1);
  EXPECT_EQ(col->UsedColumns()->GetItem(0)->MetadataField, obj->GetFields().GetField(0));
  // A name the object has no field for is still counted as a used column, with a null metadata
  // field.
  auto other = ColName(&m.Ctx, "other");
  other->BoundSource = src.get();
  other->UpdateStats();
  ASSERT_EQ(other->UsedColumns()->GetCount(), 1);
  EXPECT_EQ(other->UsedColumns()->GetItem(0)->MetadataField, nullptr);
}

}  // namespace
