/*
 * Checks the base convertor's rule lookup, selection, naming and default translation through the
 * smallest class that can be derived from it. TMemoryDatabase gives a field its server kind, on
 * which the cleaning of defaults depends, and TPlainConvertor answers with marker texts that show
 * which literal was asked for. The convertors come from Create, so their options exist before a
 * test changes them. Name tests depend on the order of their calls, since each name given stays in
 * the register.
 */
#include "CoreMetaConvertor.h"

#include <gtest/gtest.h>

#include "BaseMetaDatabase.h"
#include "CoreMeta.h"
#include "DataSet.h"

namespace {

// A source catalogue held in memory: nothing is refreshed from anywhere.
class TMemoryDatabase : public TCoreDatabase {
 public:
  // Sets the member that the convertor reads through the field's GetDatabase.
  explicit TMemoryDatabase(TServerKind kind) { ServerKind = kind; }
  std::string GetName() const override { return "mem"; }
  void SetName(const std::string&) override {}
  bool GetConnected() const override { return true; }
  int32_t GetServerVersion() const override { return 0; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection&) const override {
    // No provider, so the catalogue holds just what a test adds by hand.
    return nullptr;
  }
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return false; }
  TDataSet* OpenQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  std::unique_ptr<TDataSet> CreateQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  void CreateDatabase() override {}
};

// The smallest target: literal texts like MySQL's, base naming rules.
class TPlainConvertor : public TCoreDBConvertor {
 public:
  // The marker words occur in none of the source defaults, so a result like NOW_LIT can only come
  // from here.
  std::string GetLiteralText(int kind) const override {
    switch (kind) {
      case LiteralKind::True:
        return "TRUE_LIT";
      case LiteralKind::False:
        return "FALSE_LIT";
      case LiteralKind::Null:
        return "NULL";
      case LiteralKind::CurrentDateTime:
        return "NOW_LIT";
      case LiteralKind::MSSQLCurrentTimestamp:
        return "MSTS_LIT";
      case LiteralKind::EmptyText:
        return "EMPTY_LIT";
      // CurrentUser and CurrentDate end here, which is why "(user_name())" is expected to give an
      // empty text.
      default:
        return "";
    }
  }
  // A target other than SQL Server, so that CleanDefault takes the N off N'abc'.
  TServerKind GetTargetServerKind() const override { return ServerKind::MySQL; }
  bool Converted = false;
  void DoConvert(TCoreDatabase&, TMetaDatabase&) override {
    // Set before the throw, so a test can tell that DoConvert was reached.
    Converted = true;
    throw Exception("boom");
  }
};

// The field has to hang in a table of db, because that is how the convertor learns the server
// kind. db owns it, so the pointer lasts no longer than db.
TCoreField* AddField(TMemoryDatabase& db, const std::string& defaultValue) {
  TCoreTable* t = db.Tables().Count() ? db.Tables()[0] : db.Tables().Add();
  TCoreField* f = t->Fields().Add();
  f->Name = "f" + std::to_string(t->Fields().Count());
  f->DefaultValue = defaultValue;
  return f;
}

TEST(CoreFieldMaps, LookupPrefersTypeTextThenFieldTypeThenCatchAll) {
  TCoreFieldMaps maps;
  // Added first on purpose: a lookup that went by order alone would return it every time.
  TCoreFieldMap* catchAll = maps.Add();
  catchAll->SourceFieldType = TSQLFieldType::sqlftUnknown;
  TCoreFieldMap* byType = maps.Add();
  byType->SourceFieldType = TSQLFieldType::sqlftVarchar;
  TCoreFieldMap* byText = maps.Add();
  byText->SourceTypeName = "VARCHAR(10)";
  // Differs from the type asked for below, so rule 2 can only be found by its text.
  byText->SourceFieldType = TSQLFieldType::sqlftInteger;
  TCoreFieldMap* disabled = maps.Add();
  disabled->SourceFieldType = TSQLFieldType::sqlftDate;
  disabled->Enabled = false;

  // Rule 1 fits the field type and stands earlier, yet the equal text wins.
  EXPECT_EQ(maps.IndexOfMap("varchar(10)", TSQLFieldType::sqlftVarchar), 2);
  EXPECT_EQ(maps.IndexOfMap("VARCHAR(20)", TSQLFieldType::sqlftVarchar), 1);
  EXPECT_EQ(maps.IndexOfMap("DATE", TSQLFieldType::sqlftDate), 0) << "a disabled rule is never found";
  // With the catch-all off as well, no rule is left for a date.
  catchAll->Enabled = false;
  EXPECT_EQ(maps.IndexOfMap("DATE", TSQLFieldType::sqlftDate), -1);
}

// Each value set here differs from the default of its field, so a copy left out of Assign would
// show.
TEST(CoreFieldMaps, AssignCopiesAllFields) {
  TCoreFieldMap a, b;
  a.SourceTypeName = "MONEY";
  a.SourceFieldType = TSQLFieldType::sqlftCurrency;
  a.Size = 19;
  a.Precision = 4;
  a.Enabled = false;
  a.MaxSize = true;
  b.Assign(a);
  EXPECT_EQ(b.SourceTypeName, "MONEY");
  EXPECT_EQ(b.SourceFieldType, TSQLFieldType::sqlftCurrency);
  EXPECT_EQ(b.Size, 19);
  EXPECT_EQ(b.Precision, 4);
  EXPECT_FALSE(b.Enabled);
  EXPECT_TRUE(b.MaxSize);
}

TEST(CoreDBConvertor, OptionsDefaultsAndAssign) {
  TCoreDBConvertorOptions o;
  EXPECT_EQ(o.NameRules, 0);
  EXPECT_EQ(o.NamesCase, 0);
  EXPECT_TRUE(o.UseTargetNameRules);
  EXPECT_TRUE(o.ConvertDefaults);
  EXPECT_TRUE(o.KeepNotNull);
  EXPECT_FALSE(o.ConvertNames);
  TCoreDBConvertorOptions p;
  // The options changed here move away from their defaults, so p can only get these values from
  // Assign.
  o.NameRules = 1;
  o.NamesCase = 2;
  o.KeepNotNull = false;
  o.ConvertNames = true;
  p.Assign(o);
  EXPECT_EQ(p.NameRules, 1);
  EXPECT_EQ(p.NamesCase, 2);
  EXPECT_FALSE(p.KeepNotNull);
  EXPECT_TRUE(p.ConvertNames);
}

TEST(CoreDBConvertor, SelectionHoldsItemIds) {
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  c->SetObjectSelected(true, 12);
  c->SetObjectSelected(true, 120);
  EXPECT_TRUE(c->IsObjectSelected(12));
  // 1 is the beginning of both 12 and 120; ids have to be compared whole.
  EXPECT_FALSE(c->IsObjectSelected(1));
  c->SetObjectSelected(false, 12);
  EXPECT_FALSE(c->IsObjectSelected(12));
  EXPECT_TRUE(c->IsObjectSelected(120));
  c->ClearSelection();
  EXPECT_FALSE(c->IsObjectSelected(120));
}

TEST(CoreDBConvertor, ValidNames) {
  struct Case {
    const char* name;
    uint8_t nameRules, namesCase;
    bool forItem;
    const char* expected;
  };
  // The name rules 0 cut at 18 characters, the rules 1 leave all 30. In "Umsätze" the ä takes two
  // bytes but is one character, so it gives one "_".
  const Case cases[] = {
      {"Order Details", 0, 0, false, "Order_Details"},
      {"a  -- b", 0, 0, false, "a_b"},
      {"2009", 0, 0, false, "table2009"},
      {"1.5", 0, 0, false, "table1_5"},
      {"_x", 0, 0, false, "table_x"},
      {"Umsätze", 0, 0, false, "Ums_tze"},
      {"ÄÖÜ", 0, 0, false, "table"},
      {"abcdefghijklmnopqrstuvwxyz0123", 0, 0, false, "abcdefghijklmnopqr"},
      {"abcdefghijklmnopqrstuvwxyz0123", 1, 0, false, "abcdefghijklmnopqrstuvwxyz0123"},
      {"MixedCase", 0, 1, true, "mixedcase"},
      {"MixedCase", 0, 2, true, "MIXEDCASE"},
      {"", 0, 2, false, "TABLE"},
  };
  for (const Case& k : cases) {
    // A new convertor for each case, so no option carries over to the next one.
    auto c = TCoreDBConvertor::Create<TPlainConvertor>();
    c->Options().NameRules = k.nameRules;
    c->Options().NamesCase = k.namesCase;
    EXPECT_EQ(c->MakeValidName(k.name, "table", k.forItem), k.expected) << k.name;
  }
}

TEST(CoreDBConvertor, UniqueTableNames) {
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  EXPECT_EQ(c->GetUniqueTableName("t", "table"), "t");
  EXPECT_EQ(c->GetUniqueTableName("t", "table"), "t1");
  EXPECT_EQ(c->GetUniqueTableName("t", "table"), "t2");
  // No character is valid, so the default word stands in and is numbered from 1; "#" then finds
  // "table1" taken.
  EXPECT_EQ(c->GetUniqueTableName("ÄÖ", "table"), "table1");
  EXPECT_EQ(c->GetUniqueTableName("#", "table"), "table2");
  // 30 characters are cut to 18 before the suffix.
  EXPECT_EQ(c->GetUniqueTableName("abcdefghijklmnopqrstuvwxyz0123", "table"), "abcdefghijklmnopqr");
  EXPECT_EQ(c->GetUniqueTableName("abcdefghijklmnopqrstuvwxyz0124", "table"), "abcdefghijklmnopqr1");
  // The base rules are not case-sensitive: T collides with t.
  EXPECT_EQ(c->GetUniqueTableName("T", "table"), "T3");
}

TEST(CoreDBConvertor, UpperCasedDefaultWordNumbersFromTheSecond) {
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  c->Options().NamesCase = 2;
  // The name has become "TABLE", which no longer equals "table", so the first one gets no number.
  EXPECT_EQ(c->GetUniqueTableName("ÄÖ", "table"), "TABLE");
  EXPECT_EQ(c->GetUniqueTableName("ÜÜ", "table"), "TABLE1");
}

TEST(CoreDBConvertor, ItemNamesAreUniquePerTable) {
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  EXPECT_EQ(c->GetUniqueTableItemName("id", "a", true, "field"), "id");
  EXPECT_EQ(c->GetUniqueTableItemName("id", "a", false, "field"), "id1");
  // The table name is part of the register key, so the same item name is free again.
  EXPECT_EQ(c->GetUniqueTableItemName("id", "b", false, "field"), "id") << "another table";
  EXPECT_EQ(c->GetUniqueTableItemName("??", "b", false, "field"), "field1");
  EXPECT_EQ(c->GetUniqueTableItemName("id", "a", true, "field"), "id") << "reset empties the register";
}

TEST(CoreDBConvertor, ConvertClearsSourceAndTargetOnError) {
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  TMemoryDatabase source(ServerKind::Access);
  // Registered ahead of Convert, so that getting "t" again at the end proves that the register was
  // emptied.
  c->GetUniqueTableName("t", "table");
  TMetaDatabase target;
  EXPECT_THROW(c->Convert(source, target), Exception);
  EXPECT_TRUE(c->Converted);
  EXPECT_EQ(c->Source(), nullptr);
  EXPECT_EQ(c->Target(), nullptr);
  EXPECT_EQ(c->GetUniqueTableName("t", "table"), "t") << "Convert empties the registers";
}

TEST(CoreDBConvertor, DefaultValues) {
  struct Case {
    TServerKind kind;
    const char* source;
    const char* expected;
  };
  // "((1)+(1))" loses its outer pair and is then dropped for the brackets left in "(1)+(1)". The
  // quoted '1' and 'now()' stay texts, while the same words without quotes become literals.
  const Case cases[] = {
      {ServerKind::MSSQL, "((0))", "FALSE_LIT"},
      {ServerKind::MSSQL, "((1))", "TRUE_LIT"},
      {ServerKind::MSSQL, "(N'abc')", "abc"},
      {ServerKind::MSSQL, "(getdate())", "NOW_LIT"},
      {ServerKind::MSSQL, "(CURRENT_TIMESTAMP)", "MSTS_LIT"},
      {ServerKind::MSSQL, "((1)+(1))", ""},
      {ServerKind::MSSQL, "(user_name())", ""},
      {ServerKind::Access, "=Yes", "TRUE_LIT"},
      {ServerKind::Access, "No", "FALSE_LIT"},
      {ServerKind::Access, "=Now()", "NOW_LIT"},
      {ServerKind::Access, "CURRENT_TIMESTAMP", "NOW_LIT"},
      {ServerKind::Access, "\"Berlin\"", "Berlin"},
      {ServerKind::Access, "'it''s'", "it's"},
      {ServerKind::Access, "1+1", ""},
      {ServerKind::Access, "a*b", ""},
      {ServerKind::Access, "line\r\nbreak", ""},
      {ServerKind::Access, "CREATE TABLE x", ""},
      {ServerKind::Access, "-1", "-1"},
      {ServerKind::Access, "12.50", "12.50"},
      {ServerKind::PostgreSQL, "'abc'::character varying", "abc"},
      {ServerKind::PostgreSQL, "'x'::BPCHAR", "x"},
      {ServerKind::PostgreSQL, "nextval('s'::regclass)", ""},
      {ServerKind::Oracle, "sysdate", "NOW_LIT"},
      // A quoted constant is the text it holds, whatever it looks like; the empty text too.
      {ServerKind::MySQL, "''", "EMPTY_LIT"},
      {ServerKind::PostgreSQL, "''::character varying", "EMPTY_LIT"},
      {ServerKind::MSSQL, "('')", "EMPTY_LIT"},
      {ServerKind::MSSQL, "('a-b')", "a-b"},
      {ServerKind::MySQL, "'blue-theme'", "blue-theme"},
      {ServerKind::MySQL, "'2024-01-01 10:00:00.123'", "2024-01-01 10:00:00.123"},
      {ServerKind::MySQL, "'now()'", "now()"},
      {ServerKind::MySQL, "'1'", "1"},
      {ServerKind::MySQL, "'a''b'", "a'b"},
      {ServerKind::MySQL, "'a'||'b'", ""},
      // MySQL's time of the insert, with the digits of its fraction.
      {ServerKind::MySQL, "current_timestamp()", "NOW_LIT"},
      {ServerKind::MySQL, "current_timestamp(3)", "NOW_LIT"},
      {ServerKind::MySQL, "current_timestamp(x)", ""},
  };
  // One convertor serves all cases, as translating a default changes nothing in it. Convert is
  // never run, so the kind comes from each field's database.
  auto c = TCoreDBConvertor::Create<TPlainConvertor>();
  for (const Case& k : cases) {
    TMemoryDatabase db(k.kind);
    TCoreField* f = AddField(db, k.source);
    EXPECT_EQ(c->ConvertDefaultValue(*f), k.expected) << k.source;
  }
}

}  // namespace
