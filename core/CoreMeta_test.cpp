/*
 * Checks the catalogue classes without a server: ids, quoting, lookup, refreshing, normalising of
 * fields, merging of indexes, DDL text and the copying of connection settings. Two fixed providers
 * stand in for the reading of a real catalogue; the test database hands out the one for tables and
 * its tables the one for fields. Many tests run a table of cases through a new database of the
 * wanted server kind, because the kind decides on quoting, schemas and letter case. Fields,
 * indexes and keys are reached through pointers into collections that the database owns, so they
 * last only as long as it and its tables do.
 */
#include "CoreMeta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "DataSet.h"
#include "Exception.h"

namespace {

using FT = TSQLFieldType;

// Fills tables with a fixed catalogue; counts its calls.
class TFixedTablesProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase&, TCoreNamedItem* owner, bool namesOnly, TCoreNamedItemCollection& c) const override {
    // Tables belong to the database itself, so there is no owner item to pass.
    EXPECT_EQ(owner, nullptr);
    auto& tables = static_cast<TCoreTables&>(c);
    // "dbo" comes twice, to show that each schema is collected once.
    for (auto [schema, name] : {std::pair{"dbo", "Orders"}, std::pair{"sales", "Empty"}, std::pair{"dbo", "Items"}}) {
      TCoreTable* t = tables.Add();
      t->Name = name;
      t->NameSpace = schema;
      // "Empty" stays without fields to bring about the warning for such a table. A read of names
      // only adds no fields at all.
      if (!namesOnly && std::string(name) != "Empty") t->Fields().Add()->Name = "id";
    }
  }
};

// Builds the field name from the owner, so a test can see that the right table was passed:
// "Orders" gives "Orders_col".
class TFixedFieldsProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase&, TCoreNamedItem* owner, bool, TCoreNamedItemCollection& c) const override {
    static_cast<TCoreFields&>(c).Add()->Name = owner->Name + "_col";
  }
};

class TTestTable : public TCoreTable {
 public:
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& c) const override {
    static TFixedFieldsProvider fields;
    // Only the fields have a provider. Refreshing the indexes of such a table therefore has to
    // fail, which a test below relies on.
    return dynamic_cast<const TCoreFields*>(&c) ? &fields : nullptr;
  }
};

class TTestDatabase : public TCoreDatabase {
 public:
  explicit TTestDatabase(TServerKind kind = 0) { ServerKind = kind; }
  std::string FName = "testdb";
  std::string GetName() const override { return FName; }
  void SetName(const std::string& n) override { FName = n; }
  bool GetConnected() const override { return false; }
  int32_t GetServerVersion() const override { return 0; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& c) const override {
    static TFixedTablesProvider tables;
    // Compares addresses, so that Views, another collection of the same database, gets no
    // provider.
    return &c == &Tables() ? &tables : nullptr;
  }
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return true; }
  TDataSet* OpenQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  std::unique_ptr<TDataSet> CreateQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  void CreateDatabase() override {}

 protected:
  std::unique_ptr<TCoreTables> CreateTables() override {
    // Makes the database fill its collection with TTestTable items; without this a table would
    // have no provider for its fields.
    return std::make_unique<TCoreTables>(this, CoreItemClass<TTestTable>());
  }
};

// Keeps the SSH settings in plain members, so a test can set them directly and see what arrived
// through the setters. Login_ has its underscore because the database already has a Login of its
// own.
class TSSHDatabase : public TTestDatabase, public ISSHCore {
 public:
  bool Enabled = false, UseKey = false;
  std::string Host, Login_, Pass, Port, Key;
  bool GetSSHEnabled() const override { return Enabled; }
  std::string GetSSHHost() const override { return Host; }
  bool GetSSHUseKeyFile() const override { return UseKey; }
  std::string GetSSHLogin() const override { return Login_; }
  std::string GetSSHPassword() const override { return Pass; }
  std::string GetSSHPort() const override { return Port; }
  std::string GetSSHKeyFile() const override { return Key; }
  void SetSSHEnabled(bool v) override { Enabled = v; }
  void SetSSHHost(const std::string& v) override { Host = v; }
  void SetSSHUseKeyFile(bool v) override { UseKey = v; }
  void SetSSHLogin(const std::string& v) override { Login_ = v; }
  void SetSSHPassword(const std::string& v) override { Pass = v; }
  void SetSSHPort(const std::string& v) override { Port = v; }
  void SetSSHKeyFile(const std::string& v) override { Key = v; }
};

// The parts follow the order of cols, which matters because (b, c) and (c, b) are different
// indexes. With empty cols the index has no parts. The table owns the index returned.
TCoreIndex* AddIndex(TCoreTable& t, const std::string& name, std::vector<std::string> cols, bool unique = false,
                     bool primary = false) {
  TCoreIndex* ix = t.Indexes().Add();
  ix->Name = name;
  ix->Unique = unique;
  ix->Primary = primary;
  for (auto& c : cols) ix->Parts.Add()->FieldName = c;
  return ix;
}

}  // namespace

TEST(CoreMetaIds, CountFromOneUpAndStayDistinctAcrossThreads) {
  TCoreItemId first = NewCoreItemId();
  // Not compared with exactly 1, as tests that ran earlier in the same process may have taken ids.
  EXPECT_GE(first, 1);
  EXPECT_GT(NewCoreItemId(), first);

  constexpr int kThreads = 8, kItems = 2000;
  std::vector<std::unique_ptr<TTestDatabase>> dbs;
  // Each thread gets a database of its own, so the source of the ids is the only thing they are
  // meant to share.
  for (int i = 0; i < kThreads; ++i) dbs.push_back(std::make_unique<TTestDatabase>());
  std::vector<std::thread> threads;
  // The lambda takes i by value, because the loop goes on changing it while the threads run.
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      for (int k = 0; k < kItems; ++k) dbs[i]->Tables().Add();
    });
  // All threads have to be finished before their collections are read.
  for (auto& t : threads) t.join();
  // A set drops duplicates, so a size of 8 * 2000 = 16000 means that no id was given twice.
  std::set<TCoreItemId> ids;
  for (auto& db : dbs)
    for (int k = 0; k < db->Tables().Count(); ++k) ids.insert(db->Tables()[k]->Id);
  EXPECT_EQ(ids.size(), size_t(kThreads * kItems));
}

TEST(CoreMetaIds, AssignAndCopyObjectsKeepTheSourceIds) {
  // Two different server kinds, so the copy is also one between products.
  TTestDatabase src(1), dst(5);
  TCoreTable* t = src.Tables().Add();
  t->Name = "T";
  TCoreField* f = t->Fields().Add();
  f->Name = "F";
  AddIndex(*t, "IX", {"F"});
  src.CopyObjectsTo(dst);
  // An ASSERT, because the lines below read the first table and must not run without it.
  ASSERT_EQ(dst.Tables().Count(), 1);
  EXPECT_EQ(dst.Tables()[0]->Id, t->Id);
  EXPECT_EQ(dst.Tables()[0]->Fields()[0]->Id, f->Id);
  // The search by id has to reach into the tables, since f and the index are not items of the
  // database itself.
  EXPECT_EQ(dst.FindItemById(f->Id), dst.Tables()[0]->Fields()[0]);
  EXPECT_EQ(dst.FindItemById(t->Indexes()[0]->Id), dst.Tables()[0]->Indexes()[0]);
  EXPECT_EQ(dst.FindItemById(-5), nullptr);
  // Copies are items of the destination's own table class.
  EXPECT_NE(dynamic_cast<TTestTable*>(dst.Tables()[0]), nullptr);
  // The parts of an index are copied along with it.
  EXPECT_EQ(dst.Tables()[0]->Indexes()[0]->Parts.GetItem(0)->FieldName, "F");
}

struct QuoteCase {
  const char* what;
  TServerKind kind;
  std::string in, out;
};

TEST(CoreMetaQuoting, QuoteNameByServerKind) {
  // A name counts as already quoted only if its inner closing quotes are doubled: "[Orders]"
  // stays, but "[a]b]" holds a lone "]" and is quoted once more as "[[a]]b]]]".
  const QuoteCase cases[] = {
      {"mssql plain", 1, "Orders", "[Orders]"},
      {"mssql blank", 1, "Order Details", "[Order Details]"},
      {"mssql closing bracket doubled", 1, "a]b", "[a]]b]"},
      {"mssql already quoted", 1, "[Orders]", "[Orders]"},
      {"mssql starts with bracket only", 1, "[Orders", "[[Orders]"},
      {"mssql ends with bracket only", 1, "Orders]", "[Orders]]]"},
      {"mssql bracket pair with lone bracket inside", 1, "[a]b]", "[[a]]b]]]"},
      {"access non-ascii", 2, "Bestellungen Ä", "[Bestellungen Ä]"},
      {"mysql backquote doubled", 5, "a`b", "`a``b`"},
      {"mysql already quoted with doubled quote", 5, "`a``b`", "`a``b`"},
      {"mysql trailing backquote", 5, "ab`", "`ab```"},
      {"oracle double quote doubled", 3, "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"oracle lone quote", 3, "\"", "\"\"\"\""},
      {"empty", 1, "", ""},
      {"no quote character", 0, "a b", "a b"},
      {"postgres has no base quote", 6, "x", "x"},
  };
  for (const auto& c : cases) {
    TTestDatabase db(c.kind);
    EXPECT_EQ(db.QuoteName(c.in), c.out) << c.what;
    // Names returned unchanged are left out: "[Orders]" would lose the brackets it came with and
    // not match its input.
    if (!c.in.empty() && c.out != c.in) {
      EXPECT_EQ(db.UnquoteName(c.out), c.in) << "round trip: " << c.what;
    }
  }
}

TEST(CoreMetaQuoting, DequoteText) {
  EXPECT_EQ(DequoteText("'it''s'", '\'', '\0'), "it's");
  // The first lone quote ends the text, and what follows it is dropped.
  EXPECT_EQ(DequoteText("'ab'c'", '\'', '\0'), "ab");
  EXPECT_EQ(DequoteText("[x]", '[', ']'), "x");
  // Without its closing quote the text is left alone.
  EXPECT_EQ(DequoteText("[x", '[', ']'), "[x");
  // One character cannot be both the opening and the closing quote.
  EXPECT_EQ(DequoteText("'", '\'', '\0'), "'");
  EXPECT_EQ(DequoteText("plain", '\'', '\''), "plain");
}

TEST(CoreMetaQuoting, QualifiedNames) {
  TTestDatabase ms(1), my(5);
  EXPECT_EQ(ms.GetQualifiedName("t", "dbo", true), "[dbo].[t]");
  EXPECT_EQ(ms.GetQualifiedName("t", "dbo", false), "dbo.t");
  // No schema, so no leading dot either.
  EXPECT_EQ(ms.GetQualifiedName("t", "", true), "[t]");
  EXPECT_EQ(my.GetQualifiedName("t", "dbo", true), "`t`");  // no schemas on MySQL
  EXPECT_EQ(ms.QuoteQualifiedName("dbo.Order Details"), "[dbo].[Order Details]");
  // Without schemas the dot is an ordinary character of the name, so the whole text gets one pair
  // of quotes.
  EXPECT_EQ(my.QuoteQualifiedName("a.b"), "`a.b`");
  TStringList names{"a", "b c"};
  EXPECT_EQ(JoinQuotedNames(ms, names), "[a], [b c]");
}

TEST(CoreMetaQuoting, ExtractNameAndSchemaParts) {
  struct {
    std::string text, name, schema;
  } cases[] = {
      {"dbo.t", "t", "dbo"}, {"t", "t", ""},  {"f(a.b)", "f(a.b)", ""}, {"s.f(a.b)", "f(a.b)", "s"},
      {"t.", "t.", ""},      {".t", "t", ""}, {"a.b.c", "b.c", "a"},
  };
  // The first dot splits, so "a.b.c" has the schema "a" and the name "b.c". A dot inside brackets,
  // as in "f(a.b)", or at the very end does not split.
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractNamePart(c.text), c.name) << c.text;
    EXPECT_EQ(ExtractSchemaPart(c.text), c.schema) << c.text;
  }
}

TEST(CoreMetaRules, ServerKindAnswers) {
  struct {
    TServerKind kind;
    bool cs, schemas, fwd, fks;
    char open, close;
  } cases[] = {
      {0, false, false, false, true, 0, 0},     {1, true, true, true, true, '[', ']'},
      {2, false, false, false, true, '[', ']'}, {3, true, true, true, true, '"', '"'},
      {4, true, false, true, true, 0, 0},       {5, false, false, false, true, '`', '`'},
      {6, true, true, false, true, 0, 0},       {9, true, true, true, true, 0, 0},
      {10, true, false, true, true, 0, 0},      {11, false, false, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    TTestDatabase db(c.kind);
    // Names the server kind in a failure, since all kinds share the checks below.
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(db.IsCaseSensitive(), c.cs);
    EXPECT_EQ(db.HasSchemas(), c.schemas);
    EXPECT_EQ(db.PrefersForwardOnlyCursor(), c.fwd);
    EXPECT_EQ(db.SupportsForeignKeys(), c.fks);
    // 0 stands for no quote character; names of such a kind come back from QuoteName unchanged.
    EXPECT_EQ(db.GetOpenQuoteChar(), c.open);
    EXPECT_EQ(db.GetCloseQuoteChar(), c.close);
  }
  TTestDatabase ms(1), my(5), acc(2), ora(3);
  EXPECT_TRUE(ms.IsSystemSchema("sys"));
  // System schemas are compared with letter case, and "sys" counts for kind 1 but not for kind 3.
  EXPECT_FALSE(ms.IsSystemSchema("SYS"));
  EXPECT_FALSE(ora.IsSystemSchema("sys"));
  EXPECT_TRUE(my.IsPrimaryKeyName("PrimaryKey"));
  // Which names mean a primary key depends on the kind: kind 5 takes "PrimaryKey" but not
  // "primary", kind 2 takes "PRIMARY".
  EXPECT_FALSE(my.IsPrimaryKeyName("primary"));
  EXPECT_TRUE(acc.IsPrimaryKeyName("PRIMARY"));
  EXPECT_FALSE(ms.IsPrimaryKeyName("primarykey"));
}

TEST(CoreMetaRules, ServerKindFromConnectionString) {
  struct {
    std::string text;
    TServerKind kind;
  } cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", 2},
      {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=a.accdb", 0},
      {"provider=sqloledb;server=x", 1},
      {"Provider=SQLNCLI10;", 1},
      {"Provider=MSDASQL;Fil=Paradox 5.X", 8},
      {"Provider=OraOLEDB.Oracle", 3},
      {"Provider=MSDAORA", 3},
      {"Provider=IBOLE.Provider", 4},
      {"Provider=MSDASQL;DSN=x", 0},
  };
  // Kind 0 is the answer when the text does not settle the product. MSDASQL with just a DSN gives
  // 0; with "Fil=Paradox 5.X" it gives 8.
  for (const auto& c : cases) EXPECT_EQ(ServerKindFromConnectionString(c.text), c.kind) << c.text;
}

TEST(CoreMetaCollections, FindFollowsCaseAndSchemaRules) {
  TTestDatabase ms(1), acc(2);
  // Both databases get the same tables, so different results below can only come from the server
  // kind.
  for (TTestDatabase* db : {&ms, &acc}) {
    TCoreTable* t = db->Tables().Add();
    t->Name = "Übung";
    t->NameSpace = "dbo";
    db->Tables().Add()->Name = "Other";
  }
  EXPECT_NE(ms.Tables().Find("Übung", "dbo"), nullptr);
  EXPECT_EQ(ms.Tables().Find("übung", "dbo"), nullptr);    // case-sensitive kind
  EXPECT_EQ(ms.Tables().Find("Übung", "sales"), nullptr);  // schemas count
  // The schema is split off the text at the dot before the search.
  EXPECT_NE(ms.Tables().FindByText("dbo.Übung"), nullptr);
  // Ignoring letter case has to cover letters outside ASCII too: "Ü" matches "ü".
  EXPECT_NE(acc.Tables().Find("ÜBUNG", "whatever"), nullptr);  // case-insensitive, no schemas
  EXPECT_NE(acc.Tables().FindByText("übung"), nullptr);
  EXPECT_EQ(acc.Tables().IndexOf("other", ""), 1);
  EXPECT_EQ(acc.Tables().IndexOf("none", ""), -1);
}

TEST(CoreMetaCollections, DatabaseAndOwnerItemLinks) {
  TTestDatabase db(1);
  TCoreTable* t = db.Tables().Add();
  TCoreField* f = t->Fields().Add();
  TCoreForeignKey* k = t->ForeignKeys().Add();
  EXPECT_EQ(t->GetDatabase(), &db);
  EXPECT_EQ(f->GetDatabase(), &db);
  // The owner item is the table, not the collection that holds the field.
  EXPECT_EQ(f->GetOwnerItem(), t);
  EXPECT_EQ(k->GetOwnerItem(), t);
  // A table outside any database: its fields have to answer null instead of following a missing
  // link.
  TCoreTable loose;
  EXPECT_EQ(loose.Fields().Add()->GetDatabase(), nullptr);
}

TEST(CoreMetaRefresh, DatabaseCollectionCollectsSchemasAndWarnings) {
  TTestDatabase db(1);
  db.Tables().RefreshNames();
  EXPECT_TRUE(db.Tables().NamesRefreshed);
  EXPECT_FALSE(db.Tables().Refreshed);
  EXPECT_EQ(db.Tables().Count(), 3);
  EXPECT_EQ(db.GetWarningCount(), 0);  // names only: no field warnings
  // Three tables but two schemas, each on a line of its own in the order first met.
  EXPECT_EQ(db.UsedSchemaNames.Text(), "dbo\r\nsales\r\n");

  db.Tables().Refresh();  // cleared and refilled, not doubled
  EXPECT_TRUE(db.Tables().Refreshed);
  EXPECT_EQ(db.Tables().Count(), 3);
  // "Empty" came without fields in the full refresh, which gives the one warning; "Orders" and
  // "Items" have their "id".
  ASSERT_EQ(db.GetWarningCount(), 1);
  EXPECT_EQ(db.GetWarning(0)->Code, 101);
  EXPECT_EQ(db.GetWarning(0)->ObjectName, "Empty");
  EXPECT_EQ(db.GetWarning(0)->SchemaName, "sales");
  // An index past the end gives null instead of an error.
  EXPECT_EQ(db.GetWarning(1), nullptr);

  TCoreTable* orders = db.Tables()[0];
  orders->Fields().Refresh();
  // Still one field: the "id" from the refresh of the tables was cleared before "Orders_col" was
  // added.
  ASSERT_EQ(orders->Fields().Count(), 1);
  EXPECT_EQ(orders->Fields()[0]->Name, "Orders_col");
  EXPECT_EQ(db.GetWarningCount(), 1);

  // The database has no provider for its views, and that has to be reported, not taken for an
  // empty list.
  EXPECT_THROW(db.Views().Refresh(), Exception);
  try {
    orders->Indexes().Refresh();
    // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW because
    // the message has to be read: it must name the collection class.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("TCoreIndexes"), std::string::npos) << e.what();
  }

  // Empties the tables together with the schemas and warnings collected from them, so orders must
  // not be used from here on.
  db.Disconnect();
  EXPECT_EQ(db.Tables().Count(), 0);
  EXPECT_EQ(db.UsedSchemaNames.Count(), 0);
  EXPECT_EQ(db.GetWarningCount(), 0);
}

struct TypeTextCase {
  const char* what;
  FT type;
  std::string typeName;
  int64_t size, precision;
  std::string out;
};

TEST(CoreMetaFields, TypeText) {
  // A size of 0 adds no brackets, and a type name that has brackets already keeps its own numbers.
  // A precision of -1 means no scale: DECIMAL then shows just its size, NUMBER shows neither. An
  // empty type name is replaced by the generic one.
  const TypeTextCase cases[] = {
      {"decimal scaled", FT::sqlftDecimal, "DECIMAL", 10, 2, "DECIMAL(10, 2)"},
      {"decimal no scale", FT::sqlftDecimal, "DECIMAL", 10, -1, "DECIMAL(10)"},
      {"type name holds (", FT::sqlftDecimal, "decimal(18,4)", 10, 2, "decimal(18,4)"},
      {"generic name", FT::sqlftVarchar, "", 50, 0, "VARCHAR(50)"},
      {"size 0", FT::sqlftVarchar, "varchar", 0, 0, "varchar"},
      {"not sized", FT::sqlftInteger, "int", 4, 0, "int"},
      {"number scaled only", FT::sqlftNumber, "NUMBER", 8, 3, "NUMBER(8, 3)"},
      {"number no precision", FT::sqlftNumber, "NUMBER", 8, -1, "NUMBER"},
      {"no generic name", FT::sqlftIntervalDay, "", 5, 0, ""},
      {"max type", FT::sqlftVarcharMax, "", 0, 0, "VARCHAR(MAX)"},
  };
  for (const auto& c : cases) {
    // A field without table or database is enough, as the text depends on the field alone.
    TCoreField f;
    f.FieldType = c.type;
    f.TypeName = c.typeName;
    f.Size = c.size;
    f.Precision = c.precision;
    EXPECT_EQ(f.GetTypeText(), c.out) << c.what;
  }
}

TEST(CoreMetaFields, TypeNamesAndClasses) {
  // The list is indexed by the enum value, so it needs exactly one name for each; the field map
  // publishes its SourceFieldType with the same list.
  EXPECT_EQ(SQLFieldTypeNames().size(), size_t(SQLFieldTypeCount));
  // Fixes two positions inside the list, so a name added or left out before them shows up even if
  // the total were right.
  EXPECT_EQ(SQLFieldTypeNames()[52], "sqlftUnknown");
  EXPECT_EQ(SQLFieldTypeNames()[90], "sqlftDBClob");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftDatetime), "DATETIME");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftGUID), "GUID");
  // A type without a generic SQL name gives an empty text, not an error.
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftIntervalMinuteToSecond), "");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftCurrency), "MONEY");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftXml), "XML");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftSysName), "sysname");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftAnsiInt), "INT");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftAnsiFloat), "");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftVarbinaryMax), "VARBINARY(MAX)");
  EXPECT_EQ(FieldTypeToSQLName(FT::sqlftDBClob), "DBCLOB");
  EXPECT_TRUE(IsNationalCharFieldType(FT::sqlftWLongvarchar));
  // The two classes exclude each other here: a national text type is not also a plain one.
  EXPECT_FALSE(IsCharFieldType(FT::sqlftWLongvarchar));
  EXPECT_TRUE(IsIntegerFieldType(FT::sqlftAnsiInt));
  EXPECT_EQ(IndexTypeToText(TSQLIndexType::sqlitOther), "");
  EXPECT_EQ(IndexTypeToText(TSQLIndexType::sqlitHashed), "Hashed");
  EXPECT_EQ(ForeignKeyActionToSQL(TForeignKeyAction::fkaSetDefault), "SET DEFAULT");
  EXPECT_EQ(TextToIsolationLevel("read COMMITTED"), TTransactionIsolationLevel::tilReadCommitted);
  // A text that is not known falls back to the default level.
  EXPECT_EQ(TextToIsolationLevel("snapshot"), TTransactionIsolationLevel::tilDefault);
  EXPECT_EQ(IsolationLevelToText(TTransactionIsolationLevel::tilUncommited), "Uncommited");
}

TEST(CoreMetaFields, DataTypeInfoAddType) {
  TDataTypeInfoCollection types;
  types.AddType("int", FT::sqlftInteger);
  types.AddType("INT", FT::sqlftBigint);  // known type kept
  types.AddType("geo", FT::sqlftUnknown);
  types.AddType("Geo", FT::sqlftBlob);  // unknown replaced
  // Four additions leave two entries, since names are compared without letter case.
  ASSERT_EQ(types.Count(), 2);
  EXPECT_EQ(types.FindType("Int")->SQLFieldType, FT::sqlftInteger);
  EXPECT_EQ(types.FindType("geo")->SQLFieldType, FT::sqlftBlob);
  EXPECT_EQ(types.FindType("none"), nullptr);
}

// The fields up to notNull go in, those after it are expected back. readerType is the type already
// set when the normalising begins.
struct NormalizeCase {
  const char* what;
  TServerKind kind;
  std::string typeName;
  FT readerType;
  int64_t size, precision;
  std::string defaultValue;
  bool notNull;
  FT type;
  int64_t outSize, outPrecision;
  std::string outDefault;
  bool autoInc;
};

TEST(CoreMetaFields, NormalizeField) {
  // For kind 1 a varchar of size 0 means varchar(max), and a default loses line breaks, blanks and
  // one pair of brackets: "((0))" becomes "(0)". A type the reader knew is kept, "int identity"
  // and nextval set AutoIncrement, and a "null" default on a NOT NULL field is removed.
  const NormalizeCase cases[] = {
      {"nchar", 0, "NCHAR", FT::sqlftUnknown, 10, 0, "", false, FT::sqlftWChar, 10, 0, "", false},
      {"bpchar", 6, "bpchar", FT::sqlftUnknown, 3, 0, "", false, FT::sqlftChar, 3, 0, "", false},
      {"reader type kept", 0, "money", FT::sqlftCurrency, 19, 4, "", false, FT::sqlftCurrency, 0, 0, "", false},
      {"mssql identity", 1, "int identity", FT::sqlftInteger, 4, 0, "", true, FT::sqlftInteger, 4, 0, "", true},
      {"mssql timestamp size 0", 1, "timestamp", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftDatetime, 0, 0, "", false},
      {"mssql varchar(max)", 1, "varchar", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftVarcharMax, 0, 0, "", false},
      {"mssql nvarchar(max)", 1, "nvarchar", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftNVarcharMax, 0, 0, "", false},
      {"mssql varbinary(max)", 1, "varbinary(max)", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftVarbinaryMax, 0, 0, "",
       false},
      {"mssql default parens", 1, "int", FT::sqlftInteger, 4, 0, " \r\n((0))\r\n", false, FT::sqlftInteger, 4, 0, "(0)",
       false},
      {"mssql create default", 1, "int", FT::sqlftInteger, 4, 0, "CREATE DEFAULT d1 AS 42", false, FT::sqlftInteger, 4,
       0, "42", false},
      {"mssql sql_variant", 1, "sql_variant", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftBinary, 8000, 0, "", false},
      {"sql_variant elsewhere", 0, "sql_variant", FT::sqlftVariant, 0, 0, "", false, FT::sqlftVariant, 0, 0, "", false},
      {"pg serial", 6, "integer", FT::sqlftInteger, 4, 0, "nextval('s')", false, FT::sqlftInteger, 4, 0, "nextval('s')",
       true},
      {"not null NULL default", 0, "date", FT::sqlftUnknown, 0, 0, "null", true, FT::sqlftDate, 0, 0, "", false},
      {"xmltype", 3, "SYS.XMLTYPE", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftXml, 0, 0, "", false},
      {"blob with space", 4, "BLOB SUB_TYPE 1", FT::sqlftUnknown, 8, 0, "", false, FT::sqlftLongvarbinary, 0, 0, "",
       false},
      {"interval day to second", 3, "INTERVAL DAY(2) TO SECOND(6)", FT::sqlftUnknown, 2, 6, "", false,
       FT::sqlftIntervalDayToSecond, 2, 6, "", false},
      {"interval year to month", 3, "INTERVAL YEAR(2) TO MONTH", FT::sqlftUnknown, 2, 0, "", false,
       FT::sqlftIntervalYearToMonth, 2, 0, "", false},
      {"interval hour", 0, "interval hour", FT::sqlftUnknown, 0, 0, "", false, FT::sqlftIntervalHour, 0, 0, "", false},
      {"precision dropped on varchar", 0, "varchar", FT::sqlftUnknown, 20, 3, "", false, FT::sqlftVarchar, 20, 0, "",
       false},
      {"datetime", 0, "smalldatetime", FT::sqlftUnknown, 16, 0, "", false, FT::sqlftDatetime, 16, 0, "", false},
      {"unknown kept with size", 0, "geometry", FT::sqlftUnknown, 7, 2, "", false, FT::sqlftUnknown, 7, 2, "", false},
  };
  for (const auto& c : cases) {
    // A new database for each case, so that its warnings start from none.
    TTestDatabase db(c.kind);
    TCoreTable* t = db.Tables().Add();
    t->Name = "T";
    TCoreField* f = t->Fields().Add();
    f->Name = "F";
    f->TypeName = c.typeName;
    f->FieldType = c.readerType;
    f->Size = c.size;
    f->Precision = c.precision;
    f->DefaultValue = c.defaultValue;
    f->NotNull = c.notNull;
    db.NormalizeField(*t, *f);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f->FieldType, c.type);
    EXPECT_EQ(f->Size, c.outSize);
    EXPECT_EQ(f->Precision, c.outPrecision);
    EXPECT_EQ(f->DefaultValue, c.outDefault);
    EXPECT_EQ(f->AutoIncrement, c.autoInc);
    // A type still unknown after the normalising gives exactly one warning, any other type none.
    EXPECT_EQ(db.GetWarningCount(), c.type == FT::sqlftUnknown ? 1 : 0);
  }
}

TEST(CoreMetaFields, UnknownTypeWarningNamesTableAndField) {
  TTestDatabase db(1);
  TCoreTable* t = db.Tables().Add();
  t->Name = "T";
  t->NameSpace = "dbo";
  TCoreField* f = t->Fields().Add();
  f->Name = "Shape";
  // Not a type name that the normalising can place, so the field stays unknown.
  f->TypeName = "geography";
  db.NormalizeField(*t, *f);
  ASSERT_EQ(db.GetWarningCount(), 1);
  const TCoreWarningMessage* w = db.GetWarning(0);
  // 100 is the code for a field of unknown type; a table without fields gives 101.
  EXPECT_EQ(w->Code, 100);
  EXPECT_EQ(w->ObjectName, "T");
  EXPECT_EQ(w->SchemaName, "dbo");
  EXPECT_EQ(w->SubObjectName, "Shape");
}

TEST(CoreMetaIndexes, RemoveDuplicateIndexes) {
  TTestDatabase db(2);
  TCoreTable* t = db.Tables().Add();
  // Eight indexes go in and four are left, one for each list of columns: (a), (b, c), (c, b) and
  // (d). The order of the columns counts, and names, uniqueness and the primary mark are carried
  // over to the one that stays.
  AddIndex(*t, "", {"a"});
  AddIndex(*t, "second", {"a"});
  AddIndex(*t, "", {"b", "c"});
  AddIndex(*t, "uq", {"b", "c"}, true);
  AddIndex(*t, "cb", {"c", "b"});  // other order: not a duplicate
  AddIndex(*t, "", {"d"}, true);
  AddIndex(*t, "pk", {"d"}, false, true);
  AddIndex(*t, "d3", {"d"});
  db.RemoveDuplicateIndexes();
  TCoreIndexes& ix = t->Indexes();
  ASSERT_EQ(ix.Count(), 4);
  EXPECT_EQ(ix[0]->Name, "second");  // first kept, takes the name
  EXPECT_EQ(ix[1]->Name, "uq");
  // The unnamed index on the same columns was not unique; the merged one has to keep the stricter
  // rule.
  EXPECT_TRUE(ix[1]->Unique);
  EXPECT_EQ(ix[2]->Name, "cb");
  EXPECT_TRUE(ix[3]->Primary);
  // Three indexes on "d" become one: primary from "pk", and named after it rather than after "d3".
  EXPECT_EQ(ix[3]->Name, "pk");
}

TEST(CoreMetaIndexes, PrimaryTakesUniqueIndexNameWhenUnnamed) {
  TTestDatabase db(1);
  TCoreTable* t = db.Tables().Add();
  AddIndex(*t, "UQ_id", {"id"}, true);
  // The primary index comes second and has no name, so the name of the unique one before it must
  // not be lost with that index.
  AddIndex(*t, "", {"id"}, true, true);
  db.RemoveDuplicateIndexes();
  ASSERT_EQ(t->Indexes().Count(), 1);
  EXPECT_TRUE(t->Indexes()[0]->Primary);
  EXPECT_EQ(t->Indexes()[0]->Name, "UQ_id");
}

namespace {
// A table with awkward names: a quote of every kind inside, blanks, non-ASCII.
TCoreTable& BuildAwkwardTable(TCoreDatabase& db) {
  TCoreTable* t = db.Tables().Add();
  // Holds the closing quotes of all three kinds tested, so whichever quotes are used, one
  // character inside has to be doubled.
  t->Name = "Order Details]`\"";
  t->NameSpace = "sales";
  TCoreField* id = t->Fields().Add();
  id->Name = "id";
  id->TypeName = "int";
  id->FieldType = FT::sqlftInteger;
  id->NotNull = true;
  TCoreField* price = t->Fields().Add();
  price->Name = "Preis €";
  // No type name is set, so the DDL has to build "DECIMAL(10, 2)" from the field type, size and
  // precision.
  price->FieldType = FT::sqlftDecimal;
  price->Size = 10;
  price->Precision = 2;
  price->DefaultValue = "0";
  TCoreField* note = t->Fields().Add();
  note->Name = "Note";
  note->TypeName = "varchar";
  note->FieldType = FT::sqlftVarchar;
  note->Size = 40;
  note->Charset = "utf8";
  note->Collation = "utf8_bin";
  AddIndex(*t, "PK_od", {"id"}, true, true);
  TCoreIndex* ix = AddIndex(*t, "IX \"n\"", {"Note"}, true);
  ix->IndexType = TSQLIndexType::sqlitClustered;
  // Shows up as DESC after the column name in the index text.
  ix->Parts.GetItem(0)->Desc = true;
  TCoreForeignKey* fk = t->ForeignKeys().Add();
  fk->Name = "FK_a]b";
  fk->KeyColumns.Add("id");
  fk->ForeignTableName = "Orders";
  fk->ForeignTableSchema = "dbo";
  // Differs from the name of the test database, "testdb", so the catalog has to appear in the
  // reference.
  fk->ForeignTableCatalog = "other";
  fk->ForeignKeyColumns.Add("Order ID");
  fk->UpdateAction = TForeignKeyAction::fkaCascade;
  fk->DeleteAction = TForeignKeyAction::fkaSetNull;
  // No name, no foreign columns and no actions: the text has to leave out CONSTRAINT and the
  // column list, and write NO ACTION for both actions.
  TCoreForeignKey* unnamed = t->ForeignKeys().Add();
  unnamed->KeyColumns.Add("id");
  unnamed->ForeignTableName = "X";
  return *t;
}
}  // namespace

TEST(CoreMetaDDL, TableTextPerServerKind) {
  // The blocks come in a fixed order, table, primary key, index, foreign keys, with a blank line
  // between them. For kind 5 the table's own schema is left out, while the reference to a table in
  // another catalog keeps all three parts.
  struct {
    TServerKind kind;
    std::string ddl;
  } cases[] = {
      {1,
       "CREATE TABLE [sales].[Order Details]]`\"](\r\n"
       "    [id] int NOT NULL,\r\n"
       "    [Preis €] DECIMAL(10, 2) DEFAULT 0,\r\n"
       "    [Note] varchar(40) CHARACTER SET utf8 COLLATE utf8_bin\r\n"
       ");\r\n\r\n"
       "ALTER TABLE [sales].[Order Details]]`\"]\r\n    ADD CONSTRAINT [PK_od]\r\n    PRIMARY KEY ([id]);\r\n\r\n"
       "CREATE UNIQUE CLUSTERED INDEX [IX \"n\"] ON [sales].[Order Details]]`\"]\r\n    ([Note] DESC);\r\n\r\n"
       "ALTER TABLE [sales].[Order Details]]`\"]\r\n    ADD CONSTRAINT [FK_a]]b]\r\n"
       "    FOREIGN KEY ([id]) REFERENCES [other].[dbo].[Orders]([Order ID])\r\n"
       "    ON UPDATE CASCADE ON DELETE SET NULL;\r\n\r\n"
       "ALTER TABLE [sales].[Order Details]]`\"]\r\n    ADD FOREIGN KEY ([id]) REFERENCES [X]\r\n"
       "    ON UPDATE NO ACTION ON DELETE NO ACTION;"},
      {5,
       "CREATE TABLE `Order Details]``\"`(\r\n"
       "    `id` int NOT NULL,\r\n"
       "    `Preis €` DECIMAL(10, 2) DEFAULT 0,\r\n"
       "    `Note` varchar(40) CHARACTER SET utf8 COLLATE utf8_bin\r\n"
       ");\r\n\r\n"
       "ALTER TABLE `Order Details]``\"`\r\n    ADD CONSTRAINT `PK_od`\r\n    PRIMARY KEY (`id`);\r\n\r\n"
       "CREATE UNIQUE CLUSTERED INDEX `IX \"n\"` ON `Order Details]``\"`\r\n    (`Note` DESC);\r\n\r\n"
       "ALTER TABLE `Order Details]``\"`\r\n    ADD CONSTRAINT `FK_a]b`\r\n"
       "    FOREIGN KEY (`id`) REFERENCES `other`.`dbo`.`Orders`(`Order ID`)\r\n"
       "    ON UPDATE CASCADE ON DELETE SET NULL;\r\n\r\n"
       "ALTER TABLE `Order Details]``\"`\r\n    ADD FOREIGN KEY (`id`) REFERENCES `X`\r\n"
       "    ON UPDATE NO ACTION ON DELETE NO ACTION;"},
      {3,
       "CREATE TABLE \"sales\".\"Order Details]`\"\"\"(\r\n"
       "    \"id\" int NOT NULL,\r\n"
       "    \"Preis €\" DECIMAL(10, 2) DEFAULT 0,\r\n"
       "    \"Note\" varchar(40) CHARACTER SET utf8 COLLATE utf8_bin\r\n"
       ");\r\n\r\n"
       "ALTER TABLE \"sales\".\"Order Details]`\"\"\"\r\n    ADD CONSTRAINT \"PK_od\"\r\n    PRIMARY KEY "
       "(\"id\");\r\n\r\n"
       "CREATE UNIQUE CLUSTERED INDEX \"IX \"\"n\"\"\" ON \"sales\".\"Order Details]`\"\"\"\r\n    (\"Note\" "
       "DESC);\r\n\r\n"
       "ALTER TABLE \"sales\".\"Order Details]`\"\"\"\r\n    ADD CONSTRAINT \"FK_a]b\"\r\n"
       "    FOREIGN KEY (\"id\") REFERENCES \"other\".\"dbo\".\"Orders\"(\"Order ID\")\r\n"
       "    ON UPDATE CASCADE ON DELETE SET NULL;\r\n\r\n"
       "ALTER TABLE \"sales\".\"Order Details]`\"\"\"\r\n    ADD FOREIGN KEY (\"id\") REFERENCES \"X\"\r\n"
       "    ON UPDATE NO ACTION ON DELETE NO ACTION;"},
  };
  for (const auto& c : cases) {
    TTestDatabase db(c.kind);
    // Compares the whole text, so blanks and the \r\n line ends count as well.
    EXPECT_EQ(BuildAwkwardTable(db).GetDDL(), c.ddl) << "server kind " << int(c.kind);
  }
}

TEST(CoreMetaDDL, BlocksOnlyWhenPresent) {
  TTestDatabase db(2);
  // Set so that the catalog "OTHER" of the foreign key below means this same database; letter case
  // is ignored in that comparison.
  db.FName = "other";
  TCoreTable* t = db.Tables().Add();
  t->Name = "T";
  TCoreField* f = t->Fields().Add();
  f->Name = "a";
  f->FieldType = FT::sqlftInteger;
  // With fields alone there is just the first block, and no blank line after it.
  EXPECT_EQ(t->GetDDL(), "CREATE TABLE [T](\r\n    [a] INTEGER\r\n);");
  AddIndex(*t, "", {"a"}, false, true);
  // An index without parts: its filter condition takes the place of the column list in the
  // brackets.
  TCoreIndex* filtered = AddIndex(*t, "F", {});
  filtered->FilterCondition = "a > 0";
  TCoreForeignKey* fk = t->ForeignKeys().Add();
  fk->Name = "k";
  fk->KeyColumns.Add("a");
  fk->ForeignTableName = "U";
  fk->ForeignTableCatalog = "OTHER";  // the database's own catalog is left out
  // The unnamed primary key gives ADD PRIMARY KEY without CONSTRAINT, and the reference has
  // neither catalog nor column list.
  EXPECT_EQ(t->GetDDL(),
            "CREATE TABLE [T](\r\n    [a] INTEGER\r\n);\r\n\r\n"
            "ALTER TABLE [T]\r\n    ADD PRIMARY KEY ([a]);\r\n\r\n"
            "CREATE INDEX [F] ON [T]\r\n    (a > 0);\r\n\r\n"
            "ALTER TABLE [T]\r\n    ADD CONSTRAINT [k]\r\n    FOREIGN KEY ([a]) REFERENCES [U]\r\n"
            "    ON UPDATE NO ACTION ON DELETE NO ACTION;");
  EXPECT_EQ(t->Fields().GetNamesText(), "a");
}

TEST(CoreMetaDatabase, CopyConnectionToCopiesSettingsAndSSH) {
  // The SSH login and password differ from those of the database, so a mix-up between the two
  // pairs would be seen.
  TSSHDatabase a, b;
  a.ServerKind = 5;
  a.FName = "src";
  a.Login = "u";
  a.Password = "p";
  a.ConnectionTimeout = 7;
  a.CommandTimeout = 9;
  a.UseTransaction = true;
  a.IsolationLevel = TTransactionIsolationLevel::tilSerializable;
  a.Enabled = true;
  a.Host = "h";
  a.Port = "22";
  a.Key = "/k";
  a.UseKey = true;
  a.Login_ = "sl";
  a.Pass = "sp";
  a.CopyConnectionTo(&b);
  EXPECT_EQ(b.ServerKind, 5);
  EXPECT_EQ(b.FName, "src");
  EXPECT_EQ(b.Login, "u");
  EXPECT_EQ(b.Password, "p");
  EXPECT_EQ(b.ConnectionTimeout, 7);
  EXPECT_EQ(b.CommandTimeout, 9);
  EXPECT_TRUE(b.UseTransaction);
  EXPECT_EQ(b.IsolationLevel, TTransactionIsolationLevel::tilSerializable);
  EXPECT_TRUE(b.Enabled);
  // Joins five settings in a fixed order, so that one comparison finds a value that is missing or
  // in the wrong place.
  EXPECT_EQ(b.Host + b.Port + b.Key + b.Login_ + b.Pass, "h22/kslsp");
  EXPECT_TRUE(b.UseKey);
  // A null target has to be accepted and do nothing.
  a.CopyConnectionTo(nullptr);
  TTestDatabase plain;
  a.CopyConnectionTo(&plain);  // no SSH side: the rest still copied
  EXPECT_EQ(plain.Login, "u");
}

TEST(CoreMetaDatabase, PublishedPropertiesInDeclarationOrder) {
  TTestDatabase db;
  std::vector<std::string> names;
  for (const TPropInfo* p : db.Published()->All()) names.push_back(p->Name);
  // The order is compared too, not just the set of names; the inherited and own properties form
  // one list.
  EXPECT_EQ(names, (std::vector<std::string>{"Tables", "ShowSystemObjects", "UsedSchemaNames", "DataTypes",
                                             "ConnectionTimeout", "IsolationLevel", "UseTransaction", "CommandTimeout",
                                             "Login", "Password", "Views", "Name", "ServerVersion"}));
  TCoreField f;
  names.clear();
  for (const TPropInfo* p : f.Published()->All()) names.push_back(p->Name);
  // An ASSERT, because the lines below read fixed positions and must not run on a shorter list.
  ASSERT_EQ(names.size(), 23u);
  EXPECT_EQ(names.front(), "Name");
  EXPECT_EQ(names[5], "Size");
  EXPECT_EQ(names.back(), "IsLongBlob");
}

TEST(CoreMetaHelpers, TrimAndStartsWith) {
  // Cuts from the left up to the first character not in the set; the "\r" at the other end stays.
  EXPECT_EQ(TrimLeftChars("\r\n x \r", "\r\n "), "x \r");
  EXPECT_EQ(TrimRightChars("\r\n x \r", "\r\n "), "\r\n x");
  // A text made up of nothing but cut characters ends as the empty text.
  EXPECT_EQ(TrimRightChars("   ", " "), "");
  // The beginning looked for comes first and the text second; the last argument says whether
  // letter case counts.
  EXPECT_TRUE(StartsWithText("ab", "ABc", false));
  EXPECT_FALSE(StartsWithText("ab", "ABc", true));
}
