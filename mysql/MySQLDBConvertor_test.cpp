/*
 * Checks the conversion of a source catalogue into a MySQL model, from column types, indexes and
 * foreign keys through the DDL script to rows copied into a running server. The offline tests fill
 * an in-memory source, select its tables, call Convert and read the target model or the text of
 * BuildDDLScript. Tests that need a server run the script on a test database and query the result.
 * The end-to-end tests read Access and SQLite files in a fixed order: refresh the source, select,
 * convert, run the script, import the rows. InitMyEngine comes before GetGlobalEngine in each test
 * that uses it.
 */
#include "MySQLDBConvertor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "AccessMeta.h"
#include "BaseImportEngine.h"
#include "DataSet.h"
#include "MyEngine.h"
#include "MyInsertFormatter.h"
#include "MyProfileClasses.h"
#include "MySQLExtractByVer.h"
#include "MySQLImportEngine.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "Process.h"
#include "StringList.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

using F = TMyFieldFlag;
using T = TMyFieldType;

// A source catalogue held in memory.
class TMemorySource : public TCoreDatabase {
 public:
  // The kind tells the convertor whose rules to read the types and defaults by. An sqlftTimestamp
  // of size 8 from an MSSQL source, for instance, is expected to arrive as BINARY(8) and not as a
  // time.
  explicit TMemorySource(TServerKind kind) { ServerKind = kind; }
  std::string GetName() const override { return "mem"; }
  void SetName(const std::string&) override {}
  bool GetConnected() const override { return true; }
  int32_t GetServerVersion() const override { return 0; }
  // With no provider there is nothing to load a collection from, so the tables, fields and keys
  // are just those a test adds by hand.
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection&) const override {
    return nullptr;
  }
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return false; }
  // This source has a structure but no rows: both query methods give back null, so it serves
  // Convert but cannot feed an import.
  TDataSet* OpenQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  std::unique_ptr<TDataSet> CreateQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  void CreateDatabase() override {}

  // Gives back the new field so that a test can set one more property in the same statement, such
  // as its Precision, DefaultValue or Collation. The field comes from the table's own collection,
  // and callers do not delete it.
  TCoreField* Field(TCoreTable* t, const std::string& name, TSQLFieldType type, int64_t size = 0) {
    TCoreField* f = t->Fields().Add();
    f->Name = name;
    f->FieldType = type;
    f->Size = size;
    return f;
  }
};

// Goes over the tables present at the moment of the call, so the source must be filled or
// refreshed first, and Convert must come after it.
void SelectAll(TCoreDBConvertor& c, TCoreDatabase& db) {
  for (int i = 0; i < db.Tables().Count(); ++i) mytest::SelectWholeTable(c, *db.Tables()[i]);
}

// A target without a connection: its version is assumed, not asked of a server. A test that needs
// the rules of another version assumes that one before it calls Convert, as the next test does
// with 5.5.62.
std::unique_ptr<TMyDatabase> Model(const std::string& name = "shop") {
  auto db = std::make_unique<TMyDatabase>();
  db->SetName(name);
  db->UseTransactions = false;
  db->AssumeServerVersion("10.11.6-MariaDB");
  return db;
}

// A server before 5.6.4 keeps no fraction of a second: a source's time stamp becomes a TIMESTAMP
// (there is no DATETIME default of the current time before 5.6.5) without a size, which would be a
// display width of the old servers, and its times are TIME.
TEST(MyDBConvertor, TimesForServersWithoutFractions) {
  TMemorySource src(ServerKind::PostgreSQL);
  TCoreTable* t = src.Tables().Add();
  t->Name = "stamps";
  // The sizes are widths of text: 19 characters of date and time, a point and 6 digits make 26; 8
  // characters of time, a point and 6 digits make 15. Neither number may turn up in the column's
  // definition.
  src.Field(t, "ts", TSQLFieldType::sqlftTimestamp, 26)->Precision = 6;
  src.Field(t, "tm", TSQLFieldType::sqlftTime, 15)->Precision = 6;
  auto c = TCoreDBConvertor::Create<TMyDBConvertor>();
  SelectAll(*c, src);
  auto target = Model();
  // Must come before Convert, which chooses the column types by the target's version.
  target->AssumeServerVersion("5.5.62");
  c->Convert(src, *target);
  TMyTable* table = target->MyTables().GetItem(0);
  // The version as one number has two digits each for the second and third part: 5.5.62 is 5 *
  // 10000 + 5 * 100 + 62 = 50562.
  EXPECT_EQ(MyColumnDefinition(*table->MyFields().FindByName("ts"), 50562), "`ts` TIMESTAMP DEFAULT NULL");
  EXPECT_EQ(MyColumnDefinition(*table->MyFields().FindByName("tm"), 50562), "`tm` TIME DEFAULT NULL");
}

// One wide table holds a column for each type rule under test, and a second table holds one key
// that can be kept and one that cannot. A single Convert is then checked twice, first in the model
// and then in the script, so a column added here can change the expectations of both halves.
TEST(MyDBConvertor, TypesSizesDefaultsAndKeys) {
  TMemorySource src(ServerKind::MSSQL);
  TCoreTable* t = src.Tables().Add();
  t->Name = "orders";
  // NotNull stays unset on purpose of the check below: as a column of the primary key that takes
  // AUTO_INCREMENT, `id` must still arrive as NOT NULL.
  TCoreField* id = src.Field(t, "id", TSQLFieldType::sqlftInteger);
  id->AutoIncrement = true;
  src.Field(t, "region", TSQLFieldType::sqlftInteger)->NotNull = true;
  // The size decides which text type is wide enough: 100000 is over the 65535 bytes of a TEXT but
  // fits a MEDIUMTEXT, while 20000000 is over the 16777215 bytes of a MEDIUMTEXT and needs a
  // LONGTEXT.
  src.Field(t, "big", TSQLFieldType::sqlftVarchar, 100000);
  src.Field(t, "huge", TSQLFieldType::sqlftVarchar, 20000000);
  src.Field(t, "code", TSQLFieldType::sqlftVarchar, 1000);
  // SQL Server stores a default as an expression in parentheses, and a Unicode text with an N
  // before it. The target's default is the bare value, so "((1))" becomes 1 and "(N'x')" further
  // down becomes x.
  src.Field(t, "flag", TSQLFieldType::sqlftBoolean)->DefaultValue = "((1))";
  // In SQL Server a timestamp is a row version of 8 bytes and holds no time, hence BINARY(8). The
  // column `stamp` has the same field type with a size of 26 and is a real time.
  src.Field(t, "ts", TSQLFieldType::sqlftTimestamp, 8);
  // No size is given here; the DECIMAL(19,4) expected below comes from the rule for currency, with
  // the four decimals of SQL Server's money.
  src.Field(t, "money", TSQLFieldType::sqlftCurrency);
  src.Field(t, "odd", TSQLFieldType::sqlftIntervalDay);
  src.Field(t, "name", TSQLFieldType::sqlftWVarchar, 40)->DefaultValue = "(N'x')";
  // A second auto-increment column (a MariaDB driver flags every integer column).
  src.Field(t, "seq", TSQLFieldType::sqlftInteger)->AutoIncrement = true;
  // Times whose driver gives the width of their text as the size; one with its decimal digits.
  src.Field(t, "stamp", TSQLFieldType::sqlftTimestamp, 26)->DefaultValue = "CURRENT_TIMESTAMP";
  src.Field(t, "plain", TSQLFieldType::sqlftTimestamp, 19);
  // A width of 8 has room for hh:mm:ss alone, so the 6 digits expected here can only come from
  // Precision.
  src.Field(t, "clock", TSQLFieldType::sqlftTime, 8)->Precision = 6;
  // ODBC's FLOAT of 53 bits is a double; one of 7 digits a single.
  src.Field(t, "dbl", TSQLFieldType::sqlftFloat, 53);
  src.Field(t, "single", TSQLFieldType::sqlftFloat, 7);
  // Texts whose driver reports no length.
  src.Field(t, "anything", TSQLFieldType::sqlftVarchar, 0);
  src.Field(t, "nanything", TSQLFieldType::sqlftWChar, 0);
  // A composite primary key that the auto-increment column is only part of.
  TCoreIndex* pk = t->Indexes().Add();
  pk->Name = "pk_orders";
  pk->Primary = pk->Unique = true;
  pk->Parts.Add()->FieldName = "id";
  pk->Parts.Add()->FieldName = "region";
  // `code` is indexed twice to show both outcomes. At 4 bytes a character its 1000 characters are
  // 4000 bytes, over the 3072 InnoDB takes in a key. A plain index can be built on a prefix of the
  // column, but a unique one on a prefix would refuse values that differ only after it, so that
  // index is dropped.
  TCoreIndex* uniqueCode = t->Indexes().Add();
  uniqueCode->Name = "ux_code";
  uniqueCode->Unique = true;
  uniqueCode->Parts.Add()->FieldName = "code";
  TCoreIndex* plainCode = t->Indexes().Add();
  plainCode->Name = "ix_code";
  plainCode->Parts.Add()->FieldName = "code";
  TCoreTable* lines = src.Tables().Add();
  lines->Name = "lines";
  src.Field(lines, "order_id", TSQLFieldType::sqlftInteger);
  src.Field(lines, "other_id", TSQLFieldType::sqlftInteger);
  TCoreForeignKey* fk = lines->ForeignKeys().Add();
  fk->Name = "fk_order";
  fk->ForeignTableName = "orders";
  fk->KeyColumns.Add("order_id");
  fk->ForeignKeyColumns.Add("id");
  fk->DeleteAction = TForeignKeyAction::fkaCascade;
  // The source has no table of this name, so the key must be missing from the target and be named
  // in the script as left out.
  TCoreForeignKey* lost = lines->ForeignKeys().Add();
  lost->Name = "fk_other";
  lost->ForeignTableName = "not_selected";
  lost->KeyColumns.Add("other_id");
  lost->ForeignKeyColumns.Add("id");

  auto c = TCoreDBConvertor::Create<TMyDBConvertor>();
  SelectAll(*c, src);
  auto target = Model();
  c->Convert(src, *target);
  ASSERT_EQ(target->MyTables().Count(), 2);
  TMyTable* orders = target->MyTables().GetItem(0);
  auto field = [&](const char* n) { return orders->MyFields().FindByName(n); };
  EXPECT_EQ(field("id")->FieldType(), T::myftInteger);
  EXPECT_EQ(field("id")->Size(), 11);
  EXPECT_TRUE(field("id")->Flags().Has(F::myffAutoIncrement));
  EXPECT_TRUE(field("id")->Flags().Has(F::myffNotNull));
  EXPECT_TRUE(field("region")->Flags().Has(F::myffNotNull));
  EXPECT_EQ(field("big")->FieldType(), T::myftMediumText);
  EXPECT_EQ(field("huge")->FieldType(), T::myftLongText);
  EXPECT_EQ(field("flag")->FieldType(), T::myftBoolean);
  EXPECT_EQ(field("flag")->DefaultValue(), "1");
  EXPECT_EQ(field("ts")->FieldType(), T::myftBinary);
  EXPECT_EQ(field("ts")->Size(), 8);
  EXPECT_EQ(field("money")->FieldType(), T::myftDecimal);
  EXPECT_EQ(field("money")->Size(), 19);
  EXPECT_EQ(field("money")->Precision(), 4);
  EXPECT_EQ(field("odd")->FieldType(), T::myftBinary) << "no rule: a 255-byte binary column";
  EXPECT_EQ(field("odd")->Size(), 255);
  EXPECT_EQ(field("name")->DefaultValue(), "x");
  EXPECT_TRUE(field("name")->Flags().Has(F::myffUnicode));
  EXPECT_FALSE(field("seq")->Flags().Has(F::myffAutoIncrement)) << "one auto-increment column a table";
  EXPECT_EQ(field("stamp")->FieldType(), T::myftDateTime) << "a TIMESTAMP holds 1970 to 2038 only";
  EXPECT_EQ(field("stamp")->Size(), 6) << "the fraction of a second";
  EXPECT_EQ(field("stamp")->DefaultValue(), "CURRENT_TIMESTAMP(6)");
  EXPECT_EQ(field("plain")->Size(), 0);
  EXPECT_EQ(field("clock")->FieldType(), T::myftTime);
  EXPECT_EQ(field("clock")->Size(), 6);
  EXPECT_EQ(field("dbl")->FieldType(), T::myftDouble);
  EXPECT_EQ(field("single")->FieldType(), T::myftFloat);
  EXPECT_EQ(field("anything")->FieldType(), T::myftLongText) << "a text of unknown length holds any value";
  EXPECT_EQ(field("nanything")->FieldType(), T::myftLongText);
  EXPECT_TRUE(field("nanything")->Flags().Has(F::myffUnicode));

  // The composite primary key stays as it is: the auto-increment column begins it.
  ASSERT_NE(orders->MyIndices().FindByName("PRIMARY"), nullptr);
  EXPECT_EQ(orders->MyIndices().FindByName("PRIMARY")->GetPartsText(), "`id`, `region`");
  EXPECT_EQ(orders->MyIndices().Count(), 2) << "PRIMARY and ix_code";
  EXPECT_EQ(orders->MyIndices().FindByName("ux_code"), nullptr) << "a unique index on VARCHAR(1000) cannot be built";
  EXPECT_NE(orders->MyIndices().FindByName("ix_code"), nullptr);
  EXPECT_EQ(orders->TableType(), TMyTableType::myttInnoDB);

  TMyTable* lineTable = target->MyTables().GetItem(1);
  ASSERT_EQ(lineTable->ForeignKeys().Count(), 1) << "a key to an unselected table is dropped";
  EXPECT_EQ(lineTable->ForeignKeys().GetItem(0)->OnDeleteRule(), TMyForeignKeyRule::myfkrCascade);
  // InnoDB needs an index that begins with the referencing columns. The source has none on
  // `order_id`, so the convertor adds one named after the key.
  ASSERT_NE(lineTable->MyIndices().FindByName("fk_index_fk_order"), nullptr);

  // The database script: referenced table first, keys added afterwards.
  TStringList lines2;
  InitMyEngine();
  // 101106 stands for 10.11.6, the version Model assumes.
  GetGlobalEngine()->BuildDDLScript(*target, lines2, false, false, true, true, 101106);
  const std::string script = lines2.Text();
  // Both positions are checked against npos before they are compared: npos is the largest size_t,
  // so a missing CREATE TABLE for `lines` would otherwise pass as coming later.
  const size_t createOrders = script.find("CREATE TABLE `orders`");
  const size_t createLines = script.find("CREATE TABLE `lines`");
  ASSERT_NE(createOrders, std::string::npos) << script;
  ASSERT_NE(createLines, std::string::npos) << script;
  EXPECT_LT(createOrders, createLines);
  // Tables are dropped in the reverse order of their creation, as the server refuses to drop a
  // table that a foreign key still references.
  EXPECT_LT(script.find("DROP TABLE IF EXISTS `lines`"), script.find("DROP TABLE IF EXISTS `orders`"));
  // The text is matched to the letter, with the blank before each line break and the \r\n itself.
  // The source sets a delete action only, and the script still spells out NO ACTION for updates.
  EXPECT_NE(script.find("ALTER TABLE `lines` ADD CONSTRAINT `fk_order` \r\n  FOREIGN KEY (`order_id`) REFERENCES "
                        "`orders`(`id`) \r\n  ON DELETE CASCADE ON UPDATE NO ACTION;"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("`money` DECIMAL(19,4)"), std::string::npos) << script;
  EXPECT_NE(script.find("`stamp` DATETIME(6) DEFAULT CURRENT_TIMESTAMP(6)"), std::string::npos) << script;
  EXPECT_NE(script.find("`clock` TIME(6)"), std::string::npos) << script;
  EXPECT_NE(script.find("`flag` BOOLEAN DEFAULT '1'"), std::string::npos) << script;
  EXPECT_NE(script.find("`id` INTEGER(11) NOT NULL AUTO_INCREMENT"), std::string::npos) << script;
  EXPECT_NE(script.find("PRIMARY KEY (`id`, `region`)"), std::string::npos) << script;
  EXPECT_EQ(script.find("PRIMARY_old"), std::string::npos) << script;
  // The second column the source numbers, which may hold NULL, is named.
  EXPECT_NE(script.find("`seq` (AUTO_INCREMENT): the source's numbering of new rows; MySQL numbers new rows only in "
                        "an AUTO_INCREMENT column, which would replace the NULLs this column may hold by numbers"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("foreign key `fk_other` left out: it references not_selected, which is not copied"),
            std::string::npos)
      << script;
}

// The source's keys stay as they are; one column the source numbers and holds no NULL in
// takes AUTO_INCREMENT, the primary key's first, and an index of its own where none begins with
// it; the source's numbering of every other column is left out and named.
TEST(MyDBConvertor, OneNumberedColumnOfNoNullsTakesAutoIncrementAndTheKeysStay) {
  struct TColumn {
    const char* Name;
    bool NotNull;
    const char* Sequence;  // a nextval default, or an identity's kind
  };
  // Describes a table and what is expected of it. An empty AutoColumn means that no column may
  // take AUTO_INCREMENT, and an empty Unique that the table has no unique key.
  struct TCase {
    const char* Name;
    std::vector<TColumn> Columns;
    std::vector<std::string> Primary, Unique;
    const char* AutoColumn;
    std::vector<std::string> Indexes;  // name: parts
    std::vector<std::string> Named;    // in the script
  };
  // The reason given for a column that may hold NULL, kept apart because it ends a longer sentence
  // in the script that is matched as a whole.
  const std::string nullable =
      "MySQL numbers new rows only in an AUTO_INCREMENT column, which would replace the "
      "NULLs this column may hold by numbers";
  // Whether an index is added depends on what already begins with the column. In the second case
  // `s` is in no index and gets one of its own; in the third `id` begins the key and needs none;
  // in the fourth `id` is the key's second part, so an index `id` is added beside the unchanged
  // key.
  const TCase cases[] = {
      {"a nullable sequence column keeps its NULLs",
       {{"id", true, ""}, {"v", false, "nextval('plain_seq'::regclass)"}},
       {"id"},
       {},
       "",
       {"PRIMARY: `id`"},
       {"`v` (nextval('plain_seq'::regclass)): the next value of a sequence of the source; " + nullable}},
      {"a serial column off the key gets an index of its own",
       {{"id", true, ""}, {"s", true, "nextval('s_seq'::regclass)"}},
       {"id"},
       {},
       "s",
       {"PRIMARY: `id`", "s: `s`"},
       {"index `s` is added on `s`: MySQL numbers new rows only in an AUTO_INCREMENT column that begins an index"}},
      {"a composite key that the serial begins stays whole",
       {{"id", true, "nextval('t_id_seq'::regclass)"}, {"sub", true, ""}},
       {"id", "sub"},
       {},
       "id",
       {"PRIMARY: `id`, `sub`"},
       {"PRIMARY KEY (`id`, `sub`)"}},
      {"a composite key that the serial ends stays whole beside an index on it",
       {{"sub", true, ""}, {"id", true, "nextval('t_id_seq'::regclass)"}},
       {"sub", "id"},
       {},
       "id",
       {"PRIMARY: `sub`, `id`", "id: `id`"},
       {"PRIMARY KEY (`sub`, `id`)"}},
      {"the key's own column before an earlier one",
       {{"a", true, "nextval('a_seq'::regclass)"}, {"id", true, "nextval('t_id_seq'::regclass)"}},
       {"id"},
       {},
       "id",
       {"PRIMARY: `id`"},
       {"`a` (nextval('a_seq'::regclass)): the next value of a sequence of the source; a MySQL table numbers one "
        "column only, its AUTO_INCREMENT column, which is `id`"}},
      {"an identity column is numbered as a serial is",
       {{"id", true, ""}, {"g", true, "ALWAYS"}},
       {"id"},
       {},
       "g",
       {"PRIMARY: `id`", "g: `g`"},
       {"`g` INTEGER(11) NOT NULL AUTO_INCREMENT"}},
      {"a UNIQUE key's column before a plain one",
       {{"id", true, ""}, {"a", true, "nextval('a_seq'::regclass)"}, {"b", true, "BY DEFAULT"}},
       {"id"},
       {"b"},
       "b",
       {"PRIMARY: `id`", "ux: `b`"},
       {"`a` (nextval('a_seq'::regclass)): the next value of a sequence of the source; a MySQL table numbers one "
        "column only, its AUTO_INCREMENT column, which is `b`"}},
      {"a nullable identity of a key column is the key's",
       {{"id", false, "BY DEFAULT"}, {"n", false, ""}},
       {"id"},
       {},
       "id",
       {"PRIMARY: `id`"},
       {"`id` INTEGER(11) NOT NULL AUTO_INCREMENT"}},
  };
  InitMyEngine();
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TMemorySource src(ServerKind::PostgreSQL);
    TCoreTable* t = src.Tables().Add();
    t->Name = "t";
    for (const TColumn& c : k.Columns) {
      TCoreField* f = src.Field(t, c.Name, TSQLFieldType::sqlftInteger);
      // The last case leaves NotNull off on a key column. A primary key holds no NULL anyway, so
      // that column can take AUTO_INCREMENT, unlike `v` of the first case, which is outside the
      // key and loses its numbering.
      f->NotNull = c.NotNull;
      const std::string sequence = c.Sequence;
      // An empty text marks a plain column. Any other text sets AutoIncrement and then goes where
      // its kind belongs: a nextval call is the column's default, while ALWAYS or BY DEFAULT is
      // its identity.
      f->AutoIncrement = !sequence.empty();
      if (StartsText("nextval(", sequence))
        f->DefaultValue = sequence;
      else
        f->Identity = sequence;
    }
    // Adds a unique or primary index to the source table, or nothing where the list is empty. The
    // order of the parts matters, since only the first column of an index can carry AUTO_INCREMENT
    // without a further index.
    auto key = [&](const char* name, const std::vector<std::string>& parts, bool primary) {
      if (parts.empty()) return;
      TCoreIndex* index = t->Indexes().Add();
      index->Name = name;
      index->Primary = primary;
      index->Unique = true;
      for (const std::string& p : parts) index->Parts.Add()->FieldName = p;
    };
    // The name given here is the source's; MySQL calls every primary key PRIMARY, and that is the
    // name the cases expect.
    key("t_pkey", k.Primary, true);
    key("ux", k.Unique, false);
    auto c = TCoreDBConvertor::Create<TMyDBConvertor>();
    SelectAll(*c, src);
    auto target = Model();
    c->Convert(src, *target);
    TMyTable* table = target->MyTables().GetItem(0);
    // The names of all numbered columns are joined, so a second AUTO_INCREMENT column would show
    // up as a longer text and fail the comparison with the one name.
    std::string autoColumn;
    for (int i = 0; i < table->MyFields().Count(); ++i)
      if (table->MyFields().GetItem(i)->Flags().Has(F::myffAutoIncrement))
        autoColumn += table->MyFields().GetItem(i)->GetName();
    EXPECT_EQ(autoColumn, k.AutoColumn);
    // The whole list is compared, so an index too many, a changed order of parts or a key placed
    // after the added index fails the case too.
    std::vector<std::string> indexes;
    for (int i = 0; i < table->MyIndices().Count(); ++i)
      indexes.push_back(table->MyIndices().GetItem(i)->GetName() + ": " +
                        table->MyIndices().GetItem(i)->GetPartsText());
    EXPECT_EQ(indexes, k.Indexes);
    TStringList lines;
    GetGlobalEngine()->BuildDDLScript(*target, lines, false, false, true, true, 101106);
    for (const std::string& text : k.Named) EXPECT_NE(lines.Text().find(text), std::string::npos) << lines.Text();
  }
}

// Tables whose largest row is more than the server or InnoDB holds: the widest columns that
// no index uses become TEXT until the row fits, the script says so, and the server takes it.
// A key finds the table it references as the target compares table names: in another case
// only where case does not count, and then the table of the exact name, else the last of the
// others.
TEST(MyDBConvertor, KeysFindTheirTableAsTheTargetComparesNames) {
  // The type of `pid` shows which table was found, since the referencing column takes the type of
  // the referenced one: BIGINT from "Parent", SMALLINT from "parent". Under mode 2 "PARENT" has no
  // exact match, so the last of the two wins and `pid` is SMALLINT, whereas "Parent" matches
  // exactly and gives BIGINT. Under mode 1 "PARENT" finds nothing: the key is dropped and `pid`
  // stays INTEGER.
  struct Case {
    int nameCaseMode;  // 1: names differ by case, 2: they do not
    const char* referenced;
    bool kept;
    T columnType;
  } cases[] = {
      {1, "Parent", true, T::myftBigInt},   {1, "PARENT", false, T::myftInteger}, {2, "PARENT", true, T::myftSmallInt},
      {2, "parent", true, T::myftSmallInt}, {2, "Parent", true, T::myftBigInt},   {1, "parent", true, T::myftSmallInt},
  };
  for (const Case& k : cases) {
    TMemorySource src(ServerKind::MSSQL);
    TCoreTable* parent = src.Tables().Add();
    parent->Name = "Parent";
    src.Field(parent, "id", TSQLFieldType::sqlftBigint);
    TCoreTable* lower = src.Tables().Add();
    lower->Name = "parent";
    src.Field(lower, "id", TSQLFieldType::sqlftSmallint);
    TCoreTable* child = src.Tables().Add();
    child->Name = "child";
    // INTEGER differs from both parents on purpose, so an unchanged type means that no table was
    // found. InnoDB takes a foreign key between integer columns only if their types agree, which
    // is why a kept key changes this type.
    src.Field(child, "pid", TSQLFieldType::sqlftInteger);
    TCoreForeignKey* fk = child->ForeignKeys().Add();
    fk->Name = "fk_parent";
    fk->ForeignTableName = k.referenced;
    fk->KeyColumns.Add("pid");
    fk->ForeignKeyColumns.Add("id");
    auto c = TCoreDBConvertor::Create<TMyDBConvertor>();
    SelectAll(*c, src);
    auto target = Model();
    // Set before Convert, which looks up the referenced tables.
    target->NameCaseMode = k.nameCaseMode;
    c->Convert(src, *target);
    const std::string what = std::to_string(k.nameCaseMode) + " " + k.referenced;
    TMyTable* converted = target->MyTables().FindByName("child");
    ASSERT_NE(converted, nullptr) << what;
    EXPECT_EQ(converted->ForeignKeys().Count(), k.kept ? 1 : 0) << what;
    EXPECT_EQ(converted->MyFields().FindByName("pid")->FieldType(), k.columnType) << what;
  }
}

TEST(MyDBConvertor, RowsTooLargeForTheEngineMoveTheirWidestColumnsOutOfTheRow) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  // At 4 bytes a character a VARCHAR(50) takes up to 200 bytes and one for its length. 89 of them
  // ask for 17889 bytes, far more than the half page of 16 KB that InnoDB allows a row, but in
  // latin1 they need 4539 and fit. MyISAM is bound by the server's 65535 bytes, which 89 columns
  // keep and 400 exceed. In the last case 20 * 4002 = 80040 is over that limit too; 16 columns
  // take 64032 and 17 would take 68034, so 4 move.
  struct Case {
    const char* name;
    TMyTableType engine;
    const char* charset;
    int columns, size;
    int indexed;  // the first columns are in an index and stay VARCHAR
    int moved;    // how many columns become TEXT: as few as the server needs (checked on it)
  } cases[] = {
      {"innodb_89x50", TMyTableType::myttInnoDB, "", 89, 50, 0, 55},
      {"innodb_latin1_fits", TMyTableType::myttInnoDB, "latin1", 89, 50, 0, 0},
      {"innodb_40x50_fits", TMyTableType::myttInnoDB, "", 40, 50, 0, 0},
      {"innodb_indexed", TMyTableType::myttInnoDB, "", 60, 50, 30, 23},
      {"myisam_400x50", TMyTableType::myttMyISAM, "", 400, 50, 0, 79},
      {"myisam_innodb_sized_fits", TMyTableType::myttMyISAM, "", 89, 50, 0, 0},
      {"innodb_long_columns", TMyTableType::myttInnoDB, "", 20, 1000, 0, 4},
  };
  for (const Case& c : cases) {
    // The columns all have one size, so the number that moves depends on the count, the character
    // set, the engine and the indexed columns alone.
    TMemorySource src(0);
    TCoreTable* t = src.Tables().Add();
    t->Name = c.name;
    for (int i = 1; i <= c.columns; ++i) src.Field(t, "c" + std::to_string(i), TSQLFieldType::sqlftVarchar, c.size);
    if (c.indexed > 0) {
      TCoreIndex* index = t->Indexes().Add();
      index->Name = "ix_first";
      // 15 columns of 200 bytes make 3000, just under the 3072 bytes InnoDB allows in a key; 16
      // would make 3200. For 30 indexed columns the loop builds ix_first on c1 to c15 and ix_16 on
      // c16 to c30.
      for (int i = 1; i <= c.indexed; i += 15) {  // indexes of up to 15 columns each
        if (i > 1) {
          index = t->Indexes().Add();
          index->Name = "ix_" + std::to_string(i);
        }
        for (int k = i; k < i + 15 && k <= c.indexed; ++k) index->Parts.Add()->FieldName = "c" + std::to_string(k);
      }
    }
    auto conv = TCoreDBConvertor::Create<TMyDBConvertor>();
    // The options must be set before Convert: the engine and the character set decide how many
    // bytes a row may have and how many each column needs.
    conv->MyOptions().TableType = c.engine;
    conv->MyOptions().Charset = c.charset;
    SelectAll(*conv, src);
    auto dest = mytest::FreshTestDatabase("tv_rowfit");
    conv->Convert(src, *dest);
    TMyTable* table = dest->MyTables().GetItem(0);
    int moved = 0;
    for (int i = 0; i < table->MyFields().Count(); ++i) {
      const TMyField* f = table->MyFields().GetItem(i);
      // The source has VARCHAR columns only, so a TEXT here is a column that was moved. Indexed
      // columns must not be among them, because MySQL indexes a TEXT only by a prefix.
      if (f->FieldType() == T::myftText) ++moved;
      if (i < c.indexed) {
        EXPECT_EQ(f->FieldType(), T::myftVarChar) << c.name << " " << f->GetName();
      }
    }
    EXPECT_EQ(moved, c.moved) << c.name;
    TStringList ddl;
    GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, false, dest->ServerVersion());
    const std::string script = ddl.Text();
    // Compares two truth values: the note has to be in the script if columns were moved and has to
    // be missing if none were.
    EXPECT_EQ(script.find("-- A row of this table needs up to") != std::string::npos, c.moved > 0) << script;
    // The server has the last word on the row size: a count too low in the convertor would make
    // CREATE TABLE fail here.
    TStringStream stream(script);
    EXPECT_NO_THROW(ExecuteMySQLScript(*dest, stream)) << c.name << "\n" << script;
  }
}

// Collations of sources whose server cannot run here, as the catalogue names them: each column
// compares on the MariaDB server as it did on its source (checked with the rows a unique key
// of each column takes), and one the server lacks is its nearest.
TEST(MyDBConvertor, SourceCollationsCompareOnTheTargetAsOnTheirSource) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  // The number of rows shows how a collation compares the four values. Without regard to case but
  // with accents, "a" equals "A" while "e" and "é" differ, which leaves 3. A binary one keeps all
  // 4. With neither case nor accents there are two pairs of equals, which leaves 2.
  struct Case {
    TServerKind kind;
    const char* collation;
    const char* expected;  // the column's collation on the target; "" the table's
    int rows;              // of "a", "A", "e", "é": how many a unique key takes
  } cases[] = {
      {ServerKind::MSSQL, "SQL_Latin1_General_CP1_CI_AS", "utf8mb4_uca1400_as_ci", 3},
      {ServerKind::MSSQL, "Latin1_General_CS_AS", "utf8mb4_bin", 4},
      {ServerKind::MSSQL, "Latin1_General_BIN2", "utf8mb4_bin", 4},
      {ServerKind::MSSQL, "Latin1_General_CI_AI", "", 2},
      {ServerKind::MySQL, "utf8mb4_0900_ai_ci", "utf8mb4_unicode_520_ci", 2},
      {ServerKind::MySQL, "utf8mb4_0900_as_cs", "utf8mb4_bin", 4},
      {ServerKind::MySQL, "utf8mb3_general_ci", "utf8_general_ci", 2},
  };
  for (const Case& c : cases) {
    TMemorySource src(c.kind);
    TCoreTable* t = src.Tables().Add();
    t->Name = "tc";
    src.Field(t, "id", TSQLFieldType::sqlftInteger);
    src.Field(t, "name", TSQLFieldType::sqlftVarchar, 10)->Collation = c.collation;
    TCoreIndex* unique = t->Indexes().Add();
    unique->Name = "ux_name";
    unique->Unique = true;
    unique->Parts.Add()->FieldName = "name";
    auto conv = TCoreDBConvertor::Create<TMyDBConvertor>();
    SelectAll(*conv, src);
    // Each case uses the same database and table name, so it relies on starting without the `tc`
    // of the case before, whose rows would spoil the count.
    auto dest = mytest::FreshTestDatabase("tv_collations");
    conv->Convert(src, *dest);
    TStringList ddl;
    GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, false, dest->ServerVersion());
    const std::string script = ddl.Text();
    TStringStream stream(script);
    ASSERT_NO_THROW(ExecuteMySQLScript(*dest, stream)) << c.collation << "\n" << script;
    EXPECT_EQ(dest->MyTables().GetItem(0)->MyFields().FindByName("name")->Collation(), c.expected) << c.collation;
    int id = 0;
    // A refused row is part of the measurement and not a failure; the count after the loop
    // decides. The id grows for refused values too, which does no harm, as nothing reads it.
    for (const char* v : {"a", "A", "e", "é"}) {
      try {
        dest->Connection().ExecSQL("INSERT INTO tc VALUES (" + std::to_string(++id) + ", '" + v + "')");
      } catch (const std::exception&) {
        // the key refuses a value equal to one before it
      }
    }
    EXPECT_EQ(mytest::Rows(*dest, "SELECT COUNT(*) FROM tc"), (std::vector<std::string>{std::to_string(c.rows)}))
        << c.collation << "\n"
        << script;
  }
}

// Defaults a column's type does not take (SQLite allows '' on an INTEGER, a bit value on a
// text): the script leaves them out naming the reason, and the server takes it; the others stay.
TEST(MyDBConvertor, DefaultsTheColumnsTypeDoesNotTakeAreLeftOutWithTheirReason) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  TMemorySource src(0);
  TCoreTable* t = src.Tables().Add();
  t->Name = "td";
  // The same two defaults meet types that take them and types that do not: '' is refused on the
  // INTEGER and kept on the VARCHAR, b'101' is refused on the VARCHAR and kept on the SMALLINT.
  src.Field(t, "id", TSQLFieldType::sqlftInteger)->DefaultValue = "''";
  src.Field(t, "v", TSQLFieldType::sqlftVarchar, 5)->DefaultValue = "''";
  src.Field(t, "w", TSQLFieldType::sqlftVarchar, 5)->DefaultValue = "b'101'";
  src.Field(t, "n", TSQLFieldType::sqlftSmallint)->DefaultValue = "b'101'";
  auto conv = TCoreDBConvertor::Create<TMyDBConvertor>();
  SelectAll(*conv, src);
  auto dest = mytest::FreshTestDatabase("tv_defaults");
  conv->Convert(src, *dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, false, dest->ServerVersion());
  const std::string script = ddl.Text();
  // Both columns stand in one sentence in the order of the table, each with the default as the
  // source wrote it, and the line has to end right after the second. A further column reported
  // here would break the match.
  EXPECT_NE(script.find("-- These columns' source defaults are left out: `id` (''): the empty text, which a column "
                        "of type INTEGER does not take; `w` (b'101'): a bit value, which a column of type VARCHAR "
                        "does not take\r\n"),
            std::string::npos)
      << script;
  TStringStream stream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*dest, stream)) << script;
  // Names `id` alone, so the other three columns show their defaults: `v` the empty text, `w` NULL
  // because its default was left out, and `n` the bits 101, which are 4 + 1 = 5. The brackets make
  // the empty text visible.
  dest->Connection().ExecSQL("INSERT INTO td (id) VALUES (1)");
  EXPECT_EQ(mytest::Rows(*dest, "SELECT id, CONCAT('[', v, ']'), w, n FROM td"),
            (std::vector<std::string>{"1|[]|NULL|5"}));
}

TEST(MyDBConvertor, NamesUnderTheMySQLRules) {
  TMemorySource src(ServerKind::Access);
  // Each name breaks another rule. "order" equals "Order" without regard to case and gets a
  // number; "2009" begins with a digit and gets the word table before it; the point and the slash
  // of "a.b/c" become underscores. The two columns also differ by case alone.
  for (const char* n : {"Order", "order", "2009", "a.b/c"}) {
    TCoreTable* t = src.Tables().Add();
    t->Name = n;
    src.Field(t, "x y", TSQLFieldType::sqlftInteger);
    src.Field(t, "X Y", TSQLFieldType::sqlftInteger);
  }
  auto c = TCoreDBConvertor::Create<TMyDBConvertor>();
  // Has to be set before Convert, where the target names are made.
  c->Options().ConvertNames = true;
  SelectAll(*c, src);
  auto target = Model();
  c->Convert(src, *target);
  std::vector<std::string> names;
  for (int i = 0; i < target->MyTables().Count(); ++i) names.push_back(target->MyTables().GetItem(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Order", "order1", "table2009", "a_b_c"}));
  // The blank stays in a column name even with ConvertNames on; only the clash of the second name
  // with the first is resolved, by a number at its end.
  EXPECT_EQ(target->MyTables().GetItem(0)->MyFields().GetItem(0)->GetName(), "x y");
  EXPECT_EQ(target->MyTables().GetItem(0)->MyFields().GetItem(1)->GetName(), "X Y1");
}

TEST(MyExtractByVer, QuotingAndVersionTests) {
  // The second argument is the server's version. The third asks for quotes even where the name
  // does not need them: without it "order", a reserved word, is quoted and "customer_id" is left
  // bare. With the fourth set, "order" comes back without quotes in spite of the third.
  EXPECT_EQ(QuoteMyIdentifier("order", 50045, false, false), "`order`");
  EXPECT_EQ(QuoteMyIdentifier("customer_id", 50045, false, false), "customer_id");
  EXPECT_EQ(QuoteMyIdentifier("order", 50045, true, true), "order");
  // This function takes a point as the separator of two names and quotes each part, while
  // QuoteMySingleIdentifier below keeps the point within one name. Choosing the wrong one for a
  // table called Order.Details would address a database called Order.
  EXPECT_EQ(QuoteMyIdentifier("a.b", 50045, true, false), "`a`.`b`");
  EXPECT_EQ(QuoteMyIdentifier("`x`", 50045, true, false), "`x`");
  // Back quotes inside a name are doubled, whereas a name that is already quoted as a whole, as in
  // the line before, is left as it is.
  EXPECT_EQ(QuoteMyIdentifier("order `x` list", 50045, false, false), "`order ``x`` list`");
  EXPECT_EQ(QuoteMyIdentifier("a`b.c", 50045, true, false), "`a``b`.`c`");
  EXPECT_EQ(QuoteMySingleIdentifier("Order.Details", 50045, false, false), "`Order.Details`")
      << "a table name with a point never names another database";
  EXPECT_EQ(QuoteMySingleIdentifier("a`b", 50045, true, false), "`a``b`");
  EXPECT_EQ(QuoteMySingleIdentifier("plain", 50045, false, false), "plain");
  // With the fourth argument set no quotes are written, and a single name with a point cannot be
  // told from a qualified one without them, so it is refused with an exception.
  EXPECT_THROW(QuoteMySingleIdentifier("a.b", 50045, true, true), Exception);
  // Back quotes came to MySQL with 3.23.6; 32305 is 3.23.5, the last version before it, so the
  // name stays bare although quotes are asked for.
  EXPECT_EQ(QuoteMyIdentifier("order", 32305, true, false), "order");
  // Only back quotes outside string literals go: those around a are removed, while those within
  // the single and the double quotes are data and stay.
  EXPECT_EQ(RemoveBackquotes("`a` = '`b`' \"`\""), "a = '`b`' \"`\"");
  // Reads up to the closing quote, turns a doubled quote into one and drops what follows, here "
  // ok". A text that does not begin with a quote, or is nothing but one quote, comes back
  // unchanged.
  EXPECT_EQ(DequoteString("'it''s' ok", '\''), "it's");
  EXPECT_EQ(DequoteString("abc", '\''), "abc");
  EXPECT_EQ(DequoteString("'", '\''), "'");
  EXPECT_TRUE(IsMyReservedWord("select"));
  EXPECT_FALSE(IsMyReservedWord("customer"));

  // From here on one field is changed step by step, so each expectation rests on all the setters
  // before it. NOT NULL, for example, is set for the VARCHAR and still holds for the TIMESTAMP,
  // until SetFlags with an empty set clears it. A step put in between changes the results after
  // it.
  auto db = Model();
  TMyTable* t = db->MyTables().Add();
  t->SetName("t");
  TMyField* f = t->MyFields().Add();
  f->SetName("n");
  f->SetFieldType(T::myftInteger);
  f->SetSize(11);
  f->UseDimension = false;
  EXPECT_EQ(MyColumnDefinition(*f, 50045), "`n` INTEGER DEFAULT NULL");
  f->UseDimension = true;
  EXPECT_EQ(MyColumnDefinition(*f, 50045), "`n` INTEGER(11) DEFAULT NULL");
  f->SetFieldType(T::myftVarChar);
  f->SetSize(20);
  f->SetDefaultValue("O'Neil");
  f->SetFlags({F::myffNotNull});
  EXPECT_EQ(MyColumnDefinition(*f, 50045), "`n` VARCHAR(20) NOT NULL DEFAULT 'O''Neil'");
  f->SetFieldType(T::myftTimestamp);
  f->SetSize(0);
  // On a TIMESTAMP this default is a function and is written without quotes, while the text
  // default above is quoted and has its own quote doubled.
  f->SetDefaultValue("CURRENT_TIMESTAMP");
  EXPECT_EQ(MyColumnDefinition(*f, 50045), "`n` TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP");
  // A column's collation from 4.1.1 on, as the table's; a string of length 0 keeps its "(0)"
  // (VARCHAR needs it, CHAR alone is CHAR(1)); the fraction of a second from 5.6.4 on.
  f->SetFieldType(T::myftVarChar);
  f->SetSize(0);
  f->SetDefaultValue("");
  f->SetFlags({});
  f->SetCollation("latin1_bin");
  // The pairs of versions from here on lie on either side of a change: 40100 and 40101 for the
  // collation, 50603 and 50604 for the fraction of a second, 50000 and 50001 for TYPE against
  // ENGINE. Moving a limit by one version fails one half of its pair.
  EXPECT_EQ(MyColumnDefinition(*f, 40100), "`n` VARCHAR(0) DEFAULT NULL");
  EXPECT_EQ(MyColumnDefinition(*f, 40101), "`n` VARCHAR(0) COLLATE latin1_bin DEFAULT NULL");
  f->SetFieldType(T::myftDateTime);
  f->SetSize(3);
  EXPECT_EQ(MyColumnDefinition(*f, 50603), "`n` DATETIME DEFAULT NULL");
  EXPECT_EQ(MyColumnDefinition(*f, 50604), "`n` DATETIME(3) DEFAULT NULL");
  t->SetTableType(TMyTableType::myttMyISAM);
  EXPECT_NE(MyTableCreateSQL(*t, 50000).find(")TYPE=MyISAM;"), std::string::npos);
  EXPECT_NE(MyTableCreateSQL(*t, 50001).find(")ENGINE=MyISAM;"), std::string::npos);
  EXPECT_EQ(MyTableCreateSQL(*t, 32305).find('`'), std::string::npos);
}

// ---- end to end: Access files into the server ----

struct MdbTable {
  // Columns is the header record, and the cells of each row follow its order. A NULL is kept as
  // the marker \x1d, which tells it from an empty text.
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};

// Quotes are turned off with -Q, so control characters separate the fields and the records: a text
// may hold commas, quotes and line breaks, which would split a cell otherwise. Binary values come
// as hex digits and dates in the form MySQL prints, so that most cells can be compared as plain
// text.
MdbTable MdbExport(const std::string& file, const std::string& table) {
  const TProcessResult r = RunProcess("mdb-export", {"-R", "\x1e", "-d", "\x1f", "-Q", "-0", "\x1d", "-b", "hex", "-T",
                                                     "%Y-%m-%d %H:%M:%S", "-D", "%Y-%m-%d %H:%M:%S", file, table});
  if (r.ExitCode != 0) throw Exception("mdb-export failed: " + r.Errors);
  MdbTable out;
  std::vector<std::string> records = SplitString(r.Output, '\x1e');
  // The last record ends with the separator as well, so the split leaves one empty piece at the
  // end, which would count as a row too many.
  if (!records.empty() && records.back().empty()) records.pop_back();
  for (size_t i = 0; i < records.size(); ++i) {
    std::vector<std::string> cells = SplitString(records[i], '\x1f');
    if (i == 0)
      out.Columns = cells;
    else
      out.Rows.push_back(cells);
  }
  return out;
}

// The order of the arguments matters: the first is the text from mdb-export, the second the one
// from MySQL, and the special dates are looked for in the first only. The checks run from the
// strict to the lenient, with numbers last.
bool SameValue(const std::string& mdb, const std::string& my) {
  // Settles NULL at once: it matches only another NULL and never an empty text or a zero.
  if (mdb == "\x1d") return my == "\x1d";
  if (mdb == my) return true;
  // Dates mdb-export cannot print (before 1899-12-30, year 9999): the file's value holds.
  if (mdb.rfind("1900-01-00", 0) == 0) return true;
  // A time without a date.
  if (mdb.rfind("1899-12-30 ", 0) == 0 && my == "0000-00-00 " + mdb.substr(11)) return true;
  // Both texts must be numbers to their last character before they are compared as such, so
  // "12.50" equals "12.5" but "12 a" is not taken for 12. Empty texts are ruled out, because
  // strtod reads them as 0 and stops at their end. The tolerance is a millionth of the value and
  // at least 1e-6: 0.5 may differ by 0.000001, 2000000 by 2.
  char* e1 = nullptr;
  char* e2 = nullptr;
  const double a = std::strtod(mdb.c_str(), &e1), b = std::strtod(my.c_str(), &e2);
  if (!mdb.empty() && !my.empty() && *e1 == 0 && *e2 == 0)
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a));
  return false;
}

// The parameter is the name of a file in the access folder of the shared data; the list at the end
// of the namespace supplies it.
class AccessToMySQL : public ::testing::TestWithParam<const char*> {};

TEST_P(AccessToMySQL, EveryTableAndRowArrives) {
  TV_REQUIRE_SHARED_DATA();
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  const std::string file = testenv::SharedFile(std::string("access/") + GetParam());
  std::string schema = "tv_e2e_" + std::string(GetParam());
  // Cuts the extension off, so "tv_e2e_nwind.mdb" becomes "tv_e2e_nwind". With the point left in,
  // the unquoted name in the DROP DATABASE at the end would read as two names.
  schema = schema.substr(0, schema.find('.'));

  TAccessDatabase source;
  source.SetName(file);
  ASSERT_TRUE(source.Connect());
  // The tables have to be loaded before the loop can ask each of them for its fields, indexes and
  // keys. Convert then works on these collections, so both refreshes come before it.
  source.Tables().Refresh();
  for (int i = 0; i < source.Tables().Count(); ++i) {
    TCoreTable* t = source.Tables()[i];
    t->Fields().Refresh();
    t->Indexes().Refresh();
    t->ForeignKeys().Refresh();
  }

  auto dest = mytest::FreshTestDatabase(schema);

  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  SelectAll(*convertor, source);
  convertor->Convert(source, *dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, true, dest->ServerVersion());
  TStringStream ddlStream(ddl.Text());
  // The import writes into existing tables, so the script has to run before the engine does.
  ExecuteMySQLScript(*dest, ddlStream);

  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "MSAccess";
  project.DataOptions().RecordsInBlock = 50;
  project.DataOptions().ExtractPicturesFromOleObjects = false;
  // The tables are filled one after another, and a table's rows may arrive before the rows they
  // reference. With the checks on, the server would refuse them.
  project.GetMyDataOptions().DisableForeignKeyChecks = true;
  TMyTables& tables = dest->MyTables();
  ASSERT_EQ(tables.Count(), source.Tables().Count());
  ASSERT_GT(tables.Count(), 0);
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable* t = tables.GetItem(i);
    TImportTable* it = project.ImportTableList().Add();
    // The source table is found by the id the target table carries, not by name, because Convert
    // may have changed the name.
    TCoreTable* st = source.Tables().FindById(t->ObjectId)
                         ? static_cast<TCoreTable*>(source.Tables().FindById(t->ObjectId))
                         : nullptr;
    ASSERT_NE(st, nullptr);
    it->SourceTable = st->Name;
    it->DestTable = t->GetName();
    // Fields are paired by position, which relies on Convert keeping their number and order; their
    // names may differ between the two sides.
    for (int k = 0; k < t->MyFields().Count(); ++k) {
      TImportField* f = it->Fields.Add();
      f->SourceField = st->Fields()[k]->Name;
      f->DestField = t->MyFields().GetItem(k)->GetName();
    }
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  // The engine gets plain pointers, so the target, the source and the project have to outlive it.
  // They do, as they are declared before it and locals are destroyed in reverse order.
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  std::vector<std::string> errors;
  // Ignoring an error lets the import go on, so one run collects all messages, which are printed
  // if it does not complete. A row lost this way still shows up in the comparison of row counts
  // below.
  engine->OnError = [&](TBaseImportEngine&, const Exception& e, TImportErrorDecision& d) {
    errors.push_back(e.what());
    d = TImportErrorDecision::iedIgnore;
  };
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText << "\n" << JoinStrings(errors, "\n");

  size_t compared = 0;
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable* t = tables.GetItem(i);
    // The import list was filled with one entry per target table in the same order, so the index i
    // fits both.
    const std::string sourceName = project.ImportTableList().GetItem(i)->SourceTable;
    const MdbTable expected = MdbExport(file, sourceName);
    std::vector<std::vector<std::string>> actual;
    TMyQuery q(dest->Connection(), "SELECT * FROM `" + t->GetName() + "`");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
      std::vector<std::string> row;
      for (int k = 0; k < q.FieldCount(); ++k) {
        const TField& f = q.Fields(k);
        // Builds each cell in the form MdbExport delivers: the same marker for NULL, and for
        // binary values the hex digits without the two characters that open the literal.
        if (f.IsNull())
          row.push_back("\x1d");
        else if (f.Value().GetKind() == Variant::Kind::Bytes)
          row.push_back(BinaryToHexLiteral(f.AsBytes()).substr(2));
        else
          row.push_back(f.AsString());
      }
      actual.push_back(row);
    }
    ASSERT_EQ(actual.size(), expected.Rows.size()) << sourceName;
    compared += actual.size();
    // Neither side is asked for an order, so both lists are sorted before rows are compared by
    // position.
    std::vector<std::vector<std::string>> want = expected.Rows;
    std::sort(want.begin(), want.end());
    std::sort(actual.begin(), actual.end());
    int mismatches = 0;
    // Stops at the first row after five mismatches, to keep the output readable. A row once begun
    // is compared to its end, so a few more than five may be printed.
    for (size_t r = 0; r < want.size() && mismatches < 5; ++r) {
      ASSERT_EQ(actual[r].size(), want[r].size()) << sourceName;
      for (size_t k = 0; k < want[r].size(); ++k)
        if (!SameValue(want[r][k], actual[r][k])) {
          ADD_FAILURE() << sourceName << " column " << expected.Columns[k] << ": mdb-export '"
                        << want[r][k].substr(0, 80) << "', MySQL '" << actual[r][k].substr(0, 80) << "'";
          ++mismatches;
        }
    }
  }
  // Without this check a set of empty tables would pass, having compared nothing.
  EXPECT_GT(compared, 0u);
  // The keys of the model are counted against those the server lists for the schema, so a key that
  // the script lost or the server did not create makes the numbers differ.
  int modelKeys = 0;
  for (int i = 0; i < tables.Count(); ++i) modelKeys += tables.GetItem(i)->ForeignKeys().Count();
  {
    TMyQuery q(dest->Connection(),
               "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
               "CONSTRAINT_SCHEMA='" +
                   schema + "'");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), modelKeys);
  }
  if (std::string(GetParam()) == "nwind.mdb") {
    EXPECT_EQ(modelKeys, 7) << "the seven relationships";
  }
  RecordProperty("rows_compared", std::to_string(compared));
  std::printf("%s: %d tables, %zu rows compared with mdb-export\n", GetParam(), tables.Count(), compared);
  // An ASSERT that fails leaves the function before this line, so the database then stays on the
  // server; after a failed EXPECT it is still dropped.
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// A SQLite database over ODBC: converted, created and copied; keys and values checked.
TEST(SqliteToMySQL, TablesKeysAndRowsArrive) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  const std::string schema = "tv_e2e_sqlite";
  const std::string file = testenv::MakeTempDir("sqlite-e2e") + "/source.db";
  {
    // The block closes this connection before the source opens the same file over a connection of
    // its own.
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec(
        "CREATE TABLE customer (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL, balance NUMERIC(12,2), "
        "born DATE)");
    c.Exec(
        "CREATE TABLE invoice (no INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL REFERENCES customer(id), "
        "note TEXT, amount DOUBLE)");
    c.Exec("CREATE INDEX ix_invoice_customer ON invoice(customer_id)");
    // The values are chosen for what a copy can damage: a quote, a backslash, which is MySQL's
    // escape character, letters outside ASCII, a negative fraction and a NULL.
    c.Exec("INSERT INTO customer VALUES (1, 'O''Neil \\ Ü', 12.50, '1950-03-04'), (2, 'Zoë', -0.01, NULL)");
    c.Exec("INSERT INTO invoice VALUES (10, 1, 'line1\nline2 €', 0.1), (11, 2, NULL, 1e20)");
    // A name with a reserved word, blanks and back quotes, and a reserved column name.
    c.Exec("CREATE TABLE \"order `x` list\" (id INTEGER PRIMARY KEY, \"select\" VARCHAR(20))");
    c.Exec("INSERT INTO \"order `x` list\" VALUES (1, 'a`b'), (2, NULL)");
    // The point belongs to the name. Read as a separator it would mean a table items in a database
    // stock.
    c.Exec("CREATE TABLE \"stock.items\" (id INTEGER PRIMARY KEY)");
    c.Exec("INSERT INTO \"stock.items\" VALUES (7)");
  }
  TODBCDatabase source;
  source.DriverConnectString = odbctest::SqliteConnStr(file);
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  // As with the Access files, the tables are loaded first and then the fields, indexes and keys of
  // each, all before Convert.
  source.Tables().Refresh();
  for (int i = 0; i < source.Tables().Count(); ++i) {
    source.Tables()[i]->Fields().Refresh();
    source.Tables()[i]->Indexes().Refresh();
    source.Tables()[i]->ForeignKeys().Refresh();
  }
  auto dest = mytest::FreshTestDatabase(schema);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  SelectAll(*convertor, source);
  convertor->Convert(source, *dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, true, dest->ServerVersion());
  TStringStream ddlStream(ddl.Text());
  ASSERT_NO_THROW(ExecuteMySQLScript(*dest, ddlStream)) << ddl.Text();

  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  project.DataOptions().RecordsInBlock = 10;
  for (int i = 0; i < dest->MyTables().Count(); ++i) {
    // One name serves both sides here, since Convert leaves the names of this source as they are.
    // The next test has shortened names and must fill its list field by field.
    TMyTable* t = dest->MyTables().GetItem(i);
    AddTableOfSameFields(project.ImportTableList(), t->GetName(), *t);
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText << "\n" << ddl.Text();

  auto rows = [&](const std::string& sql) { return mytest::Rows(*dest, sql); };
  // Each row comes back as one text with a bar between the cells and NULL written out. DATE() cuts
  // off a time part, so the check does not depend on whether `born` became a date or a date with
  // time.
  EXPECT_EQ(rows("SELECT id, name, balance, DATE(born) FROM customer ORDER BY id"),
            (std::vector<std::string>{"1|O'Neil \\ Ü|12.50|1950-03-04", "2|Zoë|-0.01|NULL"}));
  EXPECT_EQ(rows("SELECT no, customer_id, note, amount FROM invoice ORDER BY no"),
            (std::vector<std::string>{"10|1|line1\nline2 €|0.1", "11|2|NULL|1e20"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA='" + schema +
                 "' AND TABLE_NAME='customer' AND INDEX_NAME='PRIMARY'"),
            (std::vector<std::string>{"id"}));
  EXPECT_EQ(rows("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA='" + schema +
                 "' AND TABLE_NAME='invoice' AND INDEX_NAME='ix_invoice_customer'"),
            (std::vector<std::string>{"customer_id"}));
  // The same rule as in QuoteMyIdentifier: within the quoted name each back quote is written
  // twice.
  EXPECT_EQ(rows("SELECT id, `select` FROM `order ``x`` list` ORDER BY id"),
            (std::vector<std::string>{"1|a`b", "2|NULL"}));
  EXPECT_EQ(rows("SELECT id FROM `stock.items`"), (std::vector<std::string>{"7"})) << "a point stays in the name";
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

// Names longer than MySQL's 64 characters, two of each alike in their first 64: shortened to
// unique names, said in the script, accepted by the server, and the rows arrive.
TEST(SqliteToMySQL, NamesLongerThanMySQLAllowsAreShortenedUniquely) {
  TV_REQUIRE_SERVICE("mariadb");
  InitMyEngine();
  const std::string schema = "tv_e2e_long_names";
  const std::string file = testenv::MakeTempDir("sqlite-long") + "/source.db";
  // The limit counts characters, not bytes: ü and ß take two bytes each in UTF-8, so this text is
  // longer than 64 in size().
  const std::string stem = "ein_sehr_langer_name_für_eine_tabelle_mit_straßen_und_häusern_12";  // 64 characters
  // Cuts after n characters of UTF-8, not bytes. Bytes of the form 10xxxxxx continue a character
  // and are not counted, and the loop stops at the first byte of character n + 1, so no character
  // is split. For "für" and 2 it counts f and ü, stops at r with i at 3 and returns "fü".
  auto firstChars = [](const std::string& s, size_t n) {
    size_t i = 0;
    for (size_t chars = 0; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && chars++ == n) break;
    return s.substr(0, i);
  };
  const std::string table1 = stem + "_alpha", table2 = stem + "_beta";
  const std::string column1 = stem + "_eins", column2 = stem + "_zwei";
  const std::string index = "ix_" + stem;
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    c.Exec("CREATE TABLE \"" + table1 + "\" (id INTEGER PRIMARY KEY, \"" + column1 + "\" VARCHAR(10), \"" + column2 +
           "\" VARCHAR(10))");
    c.Exec("CREATE INDEX \"" + index + "\" ON \"" + table1 + "\"(\"" + column1 + "\")");
    c.Exec("CREATE TABLE \"" + table2 + "\" (id INTEGER PRIMARY KEY, ref INTEGER REFERENCES \"" + table1 + "\"(id))");
    c.Exec("INSERT INTO \"" + table1 + "\" VALUES (1, 'a', 'b'), (2, 'c', 'd')");
    c.Exec("INSERT INTO \"" + table2 + "\" VALUES (5, 1), (6, 2)");
  }
  TODBCDatabase source;
  source.DriverConnectString = odbctest::SqliteConnStr(file);
  source.SetName("source");
  ASSERT_TRUE(source.Connect());
  source.Tables().Refresh();
  for (int i = 0; i < source.Tables().Count(); ++i) {
    source.Tables()[i]->Fields().Refresh();
    source.Tables()[i]->Indexes().Refresh();
    source.Tables()[i]->ForeignKeys().Refresh();
  }
  auto dest = mytest::FreshTestDatabase(schema);
  auto convertor = GetGlobalEngine()->CreateDBConvertor();
  SelectAll(*convertor, source);
  convertor->Convert(source, *dest);
  TStringList ddl;
  GetGlobalEngine()->BuildDDLScript(*dest, ddl, false, false, true, true, dest->ServerVersion());
  const std::string script = ddl.Text();
  // The first name is cut to its 64 characters, which are the stem. The second would become the
  // same, so it is cut to 62 and "_1" is added, which makes 64 again. Tables and columns are
  // numbered apart, so the same two names are expected for both.
  const std::string short1 = stem, short2 = firstChars(stem, 62) + "_1";
  EXPECT_NE(script.find("-- MySQL allows names of at most 64 characters; these were shortened: table `" + table1 +
                        "` is `" + short1 + "`"),
            std::string::npos)
      << script;
  // This match and the one above need the old and the new name side by side, so that a reader of
  // the script can find a renamed table or column.
  EXPECT_NE(script.find("column `" + column2 + "` is `" + short2 + "`"), std::string::npos) << script;
  TStringStream ddlStream(script);
  ASSERT_NO_THROW(ExecuteMySQLScript(*dest, ddlStream)) << script;

  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "ODBC";
  for (int i = 0; i < dest->MyTables().Count(); ++i) {
    TMyTable* t = dest->MyTables().GetItem(i);
    // Tables and fields are paired by position, because the names now differ between the two
    // sides. This relies on Convert keeping the order of both.
    TImportTable* it = project.ImportTableList().Add();
    it->DestTable = t->GetName();
    it->SourceTable = source.Tables()[i]->Name;
    for (int k = 0; k < t->MyFields().Count(); ++k) {
      TImportField* f = it->Fields.Add();
      f->SourceField = source.Tables()[i]->Fields()[k]->Name;
      f->DestField = t->MyFields().GetItem(k)->GetName();
    }
  }
  auto engine = GetGlobalEngine()->CreateImportEngine();
  engine->DestDatabase = dest.get();
  engine->SourceDatabase = &source;
  engine->ProjectInfo = &project;
  engine->Execute();
  EXPECT_EQ(engine->ResultState, TImportState::isCompleted) << engine->ResultText;
  auto rows = [&](const std::string& sql) { return mytest::Rows(*dest, sql); };
  EXPECT_EQ(
      rows("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA='" + schema + "' ORDER BY TABLE_NAME"),
      (std::vector<std::string>{short1, short2}));
  // Joining the cells shows that each value reached its own column: "1ab" would turn into "1ba" if
  // the two shortened columns were swapped.
  EXPECT_EQ(rows("SELECT CONCAT(id, `" + short1 + "`, `" + short2 + "`) FROM `" + short1 + "` ORDER BY id"),
            (std::vector<std::string>{"1ab", "2cd"}));
  // The index name has "ix_" before the stem, 67 characters in all. Nothing else clashes with it,
  // so it is simply cut to 64 without a number.
  EXPECT_EQ(rows("SELECT INDEX_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA='" + schema +
                 "' AND TABLE_NAME='" + short1 + "' AND INDEX_NAME <> 'PRIMARY'"),
            (std::vector<std::string>{firstChars(index, 64)}));
  // The key has to follow its table: the source declares it with the long name, and the server
  // must list the shortened one.
  EXPECT_EQ(rows("SELECT REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                 "CONSTRAINT_SCHEMA='" +
                 schema + "'"),
            (std::vector<std::string>{short1}));
  EXPECT_EQ(rows("SELECT CONCAT(id, ref) FROM `" + short2 + "` ORDER BY id"), (std::vector<std::string>{"51", "62"}));
  dest->Connection().ExecSQL("DROP DATABASE " + schema);
}

INSTANTIATE_TEST_SUITE_P(SharedFiles, AccessToMySQL,
                         ::testing::Values("nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // GoogleTest allows no point in the name of a test, so the extension is
                           // cut off: "nwind.mdb" runs as "nwind". Two files that differ by
                           // extension alone would therefore get the same name, which GoogleTest
                           // refuses.
                           std::string n = p.param;
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
