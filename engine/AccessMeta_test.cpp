/*
 * Tests the Access source first by its connection strings, which need no file, and then on real
 * files from the shared test data folder. The fixture connects to one sample database, and its
 * tests refresh collections and run queries against it. Expected names and counts are facts about
 * those sample files, so replacing a file means revising them. The last test opens several other
 * files, covering passwords, encryption and attachments.
 */
#include "AccessMeta.h"

#include <gtest/gtest.h>

#include <set>

#include "MdbAccess.h"
#include "TestEnv.h"

namespace {

// Each comparison adds 1 or 0, so warnings with other codes do not count.
int UnknownTypeWarnings(const TCoreDatabase& db) {
  int n = 0;
  for (int i = 0; i < db.GetWarningCount(); ++i) n += db.GetWarning(i)->Code == TCoreWarningMessage::UnknownDataType;
  return n;
}

std::string Access(const std::string& name) {
  return testenv::SharedFile("access/" + name);
}

// One object is used throughout and keeps its settings, so the order of the steps matters: the
// password set in the second step is still there when the login is added.
TEST(AccessMeta, ConnectionStringPerFileKind) {
  TAccessDatabase db;
  db.SetName("/data/Sales.accdb");
  EXPECT_EQ(db.GetConnectionString(),
            "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/data/Sales.accdb;Persist Security Info=False");
  EXPECT_EQ(db.GetCatalogName(), "Sales");
  // A name that does not end in .accdb gets the Jet provider. The password holds a semicolon to
  // show that it is quoted rather than ending the value early.
  db.SetName("/data/old.MDB");
  db.Password = "s;x";
  EXPECT_EQ(db.GetConnectionString(),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/old.MDB;Jet OLEDB:Database Password=\"s;x\"");
  // With a login the same password moves from the Jet database password to the plain Password
  // value, and the string ends in a semicolon.
  db.Login = "admin";
  EXPECT_EQ(db.GetConnectionString(),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/old.MDB;Persist Security Info=True;User "
            "ID=admin;Password=\"s;x\";");
  EXPECT_FALSE(db.SupportsIsolationLevel(TTransactionIsolationLevel::tilDefault));
}

// GoogleTest creates a new fixture object for each test, so warnings and collections do not carry
// over from one to the next.
class Northwind : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both FAIL and GTEST_SKIP leave SetUp at once, before the database is touched, and the test
    // body is then not run.
    if (testenv::SharedTestDataDir().empty()) {
      if (testenv::RequireAll()) FAIL() << "missing folder ../shared/testdata (TV_SHARED_DIR)";
      GTEST_SKIP() << "missing folder ../shared/testdata (TV_SHARED_DIR): test skipped";
    }
    db.SetName(Access("nwind.mdb"));
    ASSERT_TRUE(db.Connect());
  }
  TAccessDatabase db;
};

TEST_F(Northwind, TablesAndViews) {
  // The kind is set by TAccessDatabase::DoConnect after the base has connected.
  EXPECT_EQ(db.ServerKind, 2);
  EXPECT_EQ(db.GetCatalogName(), "nwind");
  db.Tables().Refresh();
  std::set<std::string> names;
  for (int i = 0; i < db.Tables().Count(); ++i) names.insert(db.Tables()[i]->Name);
  // Comparing sets leaves the order of the tables open but allows no extra one, so a system table
  // slipping through would fail here. "Umsätze" also checks that a name with an umlaut arrives
  // intact.
  EXPECT_EQ(names, (std::set<std::string>{"Categories", "Customers", "Employees", "Order Details", "Orders", "Products",
                                          "Shippers", "Suppliers", "Umsätze"}));
  db.Views().Refresh();
  EXPECT_NE(db.Views().Find("Current Product List"), nullptr);
  EXPECT_EQ(db.Views().Find("Employee Sales by Country"), nullptr) << "a parameter query is no view";
}

TEST_F(Northwind, FieldsInTableOrderWithTypesAndAutoNumber) {
  db.Tables().Refresh();
  TCoreTable* t = db.Tables().Find("Umsätze");
  ASSERT_NE(t, nullptr);
  t->Fields().Refresh();
  // Stops the test on a wrong count, because the lines below index the fields directly.
  ASSERT_EQ(t->Fields().Count(), 14);
  const TCoreField* id = t->Fields()[0];
  EXPECT_EQ(id->Name, "OrderID");
  EXPECT_EQ(id->FieldType, TSQLFieldType::sqlftInteger);
  EXPECT_TRUE(id->AutoIncrement);
  // Seed and increment are the constants FromAccess gives to autonumber columns.
  EXPECT_EQ(id->Seed, 1);
  EXPECT_EQ(id->Increment, 1);
  EXPECT_TRUE(id->NotNull);
  EXPECT_EQ(t->Fields()[1]->FieldType, TSQLFieldType::sqlftWVarchar);
  // The column has no precision, so its size is the defined size.
  EXPECT_EQ(t->Fields()[1]->Size, 5);
  EXPECT_FALSE(t->Fields()[1]->NotNull);
  EXPECT_EQ(t->Fields()[3]->FieldType, TSQLFieldType::sqlftDate);
  EXPECT_EQ(t->Fields()[7]->FieldType, TSQLFieldType::sqlftCurrency);
  TCoreTable* emp = db.Tables().Find("Employees");
  emp->Fields().Refresh();
  // An OLE column and a memo column take the two long types, binary and wide text.
  EXPECT_EQ(emp->Fields().Find("Photo")->FieldType, TSQLFieldType::sqlftLongvarbinary);
  EXPECT_EQ(emp->Fields().Find("Notes")->FieldType, TSQLFieldType::sqlftWLongvarchar);
  // Holds for both tables refreshed above: none of their columns may end with an unknown type.
  EXPECT_EQ(UnknownTypeWarnings(db), 0);
}

TEST_F(Northwind, IndexesPrimaryKeysAndRelationships) {
  db.Tables().Refresh();
  TCoreTable* details = db.Tables().Find("Order Details");
  details->Indexes().Refresh();
  // The primary key reaches the provider twice, as an index and as a key. Counting the primaries
  // shows that the two were joined into one.
  int primaries = 0;
  for (int i = 0; i < details->Indexes().Count(); ++i) {
    const TCoreIndex* x = details->Indexes()[i];
    if (!x->Primary) continue;
    ++primaries;
    EXPECT_TRUE(x->Unique);
    // An assertion, since the next two lines read parts 0 and 1; their order is that of the key.
    ASSERT_EQ(x->Parts.Count(), 2);
    EXPECT_EQ(x->Parts[0]->FieldName, "OrderID");
    EXPECT_EQ(x->Parts[1]->FieldName, "ProductID");
  }
  EXPECT_EQ(primaries, 1);
  int keys = 0;
  for (int i = 0; i < db.Tables().Count(); ++i) {
    TCoreTable* t = db.Tables()[i];
    t->ForeignKeys().Refresh();
    keys += t->ForeignKeys().Count();
  }
  // The sum over all tables, with each relationship counted once, at its referencing table.
  EXPECT_EQ(keys, 7);
  details->ForeignKeys().Refresh();
  // Points into the collection, so it is looked up after the last Refresh.
  const TCoreForeignKey* toOrders = nullptr;
  for (int i = 0; i < details->ForeignKeys().Count(); ++i)
    if (details->ForeignKeys()[i]->ForeignTableName == "Orders") toOrders = details->ForeignKeys()[i];
  ASSERT_NE(toOrders, nullptr);
  EXPECT_EQ(toOrders->DeleteAction, TForeignKeyAction::fkaCascade);
  EXPECT_EQ(toOrders->KeyColumns.ToVector(), std::vector<std::string>{"OrderID"});
  EXPECT_EQ(toOrders->ForeignKeyColumns.ToVector(), std::vector<std::string>{"OrderID"});
  // The provider does not set a schema for the referenced table.
  EXPECT_TRUE(toOrders->ForeignTableSchema.empty());
}

TEST_F(Northwind, ExtractorSelectWithRowFilter) {
  // The filter uses ShipCountry and Freight, which are not selected, so conditions have to work on
  // columns outside the result.
  auto q = db.CreateQuery(
      "SELECT [OrderID], [ShipCity] FROM [Umsätze] WHERE [ShipCountry] = 'Germany' AND "
      "[Freight] > 100",
      QueryOption::ForwardOnly | QueryOption::TrimTrailingSpaces);
  q->Open();
  int n = 0;
  for (; !q->Eof(); q->Next()) {
    ++n;
    EXPECT_FALSE(q->Fields(1).IsNull());
  }
  // Without this check an empty result would pass, because the loop body would not run.
  EXPECT_GT(n, 0);
  TDataSet* count = db.OpenQuery("SELECT COUNT(*) FROM [Order Details]", 0);
  EXPECT_EQ(count->Fields(0).AsInteger(), 2155);
  // A function call in the condition has to raise an error rather than return unfiltered rows.
  EXPECT_THROW(db.OpenQuery("SELECT * FROM [Orders] WHERE Month([OrderDate]) = 1", 0), EAccessError);
}

TEST(AccessMetaFiles, ProtectedMissingAndOtherFormats) {
  TV_REQUIRE_SHARED_DATA();
  // The database password is checked against the one the file's header holds; a file
  // encrypted with its password stays unreadable.
  const struct {
    const char* file;
    const char* password;
    const char* error;  // nullptr: it opens
  } cases[] = {
      {"formats/V2003_with-password.mdb", "", "is protected by a database password: no password was given"},
      {"formats/V2003_with-password.mdb", "Password",
       "is protected by a database password: the password given is not the file's"},
      {"formats/V2003_with-password.mdb", "password", nullptr},
      {"formats/V2010_with-password.accdb", "letmein", "is encrypted and cannot be read"},
      {"formats/office-agile-4.4.accdb", "", "is encrypted and cannot be read"},
  };
  // Each case gets its own database object, so no password or connection is left over from the
  // case before. "Password" and "password" differ only in case, and only the second one opens the
  // file.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " with '" + c.password + "'");
    TAccessDatabase db;
    db.SetName(Access(c.file));
    db.Password = c.password;
    if (!c.error) {
      ASSERT_TRUE(db.Connect());
      db.Tables().Refresh();
      ASSERT_EQ(db.Tables().Count(), 1);
      EXPECT_EQ(db.Tables()[0]->Name, "Table1");
      // Reading a known row shows that the contents can be read, not just that the password was
      // accepted.
      TDataSet* q = db.OpenQuery("SELECT [Data] FROM [Table1] WHERE [ID] = 2", 0);
      ASSERT_FALSE(q->Eof());
      EXPECT_EQ(q->Fields(0).AsString(), "Two");
      continue;
    }
    try {
      db.Connect();
      // Records the failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "connected";
    } catch (const EAccessError& e) {
      // The message has to give the reason and also name the file.
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      // The message must not repeat the password that was given. The empty password is left out
      // because an empty text is found in any string.
      if (*c.password) {
        EXPECT_EQ(std::string(e.what()).find(c.password), std::string::npos) << e.what();
      }
    }
  }
  TAccessDatabase missing;
  missing.SetName("/no/such/file.mdb");
  // Giving the name of a missing file raises nothing by itself; the error comes with Connect.
  EXPECT_THROW(missing.Connect(), EAccessError);

  TAccessDatabase ace;
  ace.SetName(Access("ASampleDatabase.accdb"));
  ace.Connect();
  ace.Tables().Refresh();
  TCoreTable* assets = ace.Tables().Find("Asset Items");
  // The assertion protects the uses of the pointer below.
  ASSERT_NE(assets, nullptr);
  assets->Fields().Refresh();
  EXPECT_GT(assets->Fields().Count(), 0);
  EXPECT_EQ(ace.OpenQuery("SELECT COUNT(*) FROM [Asset Items]", 0)->Fields(0).AsInteger(), 65);

  TAccessDatabase attachments;
  attachments.SetName(Access("formats/V2016-attachments.accdb"));
  attachments.Connect();
  attachments.Tables().Refresh();
  // Warnings arise while fields are refreshed, so every listed table is refreshed before they are
  // counted.
  for (int i = 0; i < attachments.Tables().Count(); ++i) attachments.Tables()[i]->Fields().Refresh();
  EXPECT_GT(UnknownTypeWarnings(attachments), 0) << "an attachment column has no portable type";
  // The hidden tables that hold the attachments (f_<guid>_Data, f_<guid>_<column>) are system objects.
  ASSERT_EQ(attachments.Tables().Count(), 1);
  EXPECT_EQ(attachments.Tables()[0]->Name, "Table1");
}

}  // namespace
