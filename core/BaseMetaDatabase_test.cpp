/*
 * Loads a small sample catalogue into a metadata database, edits its objects, and checks the SQL
 * those edits would send and the state left after cancelling, applying or refreshing. Setters
 * record pending changes in change lists, GetAlterSQL turns them into statements, and ApplyChanges
 * hands the text to the catalogue, which keeps what it executed. Reading must record nothing, so
 * the loaded state is the baseline for the comparisons. Other tests build bare databases, keys and
 * hosts to check aliases, login prompting, disconnecting and the copying of settings.
 */
#include "BaseMetaDatabase.h"

#include <gtest/gtest.h>

#include "BaseMetaTestModel.h"

using namespace metatest;

namespace {

// A database of the test dialect, read from the sample catalogue.
struct Shop {
  // The catalogue pointer is set before Refresh, because the table list is read through it.
  Shop() {
    Db = static_cast<TTestDatabase*>(Repo.AddDatabase());
    Db->SetName("shop");
    Db->Server = &Server;
    Db->Connected = true;
    Db->Tables().Refresh();
  }
  TTestTable* Table(const std::string& name) { return static_cast<TTestTable*>(Db->FindTable(name)); }
  TTestTable* Orders() { return Table("orders"); }
  // Flattens the columns to name and size, such as "id:11", so that one comparison covers their
  // number, order, names and sizes.
  static std::vector<std::string> Columns(TMetaTable* t) {
    std::vector<std::string> names;
    for (int i = 0; i < t->Fields().Count(); ++i)
      names.push_back(t->Fields().GetItem(i)->Name() + ":" + std::to_string(t->Fields().GetItem(i)->Size()));
    return names;
  }
  // The database keeps a pointer to this member. Members are destroyed in reverse order of
  // declaration, so the catalogue still exists while Repo is being destroyed.
  Catalogue Server = SampleCatalogue();
  TTestRepository Repo;
  TTestDatabase* Db = nullptr;
};

class MetaLoadedDatabase : public ::testing::Test, public Shop {};

// If reading recorded changes, a database that was only loaded would already offer statements to
// alter itself.
TEST_F(MetaLoadedDatabase, LoadingRecordsNoChange) {
  EXPECT_FALSE(Db->GetModified());
  EXPECT_EQ(Db->GetAlterSQL(), "");
  TTestTable* o = Orders();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Columns(o), (std::vector<std::string>{"id:11", "customer:20", "note:50"}));
  EXPECT_EQ(o->ForeignKeys().GetItem(0)->ForeignTableName(), "customers");
  EXPECT_FALSE(o->GetModified());
  for (int i = 0; i < o->Fields().Count(); ++i) EXPECT_EQ(o->Fields().GetItem(i)->ChangeList().Count(), 0);
}

struct ChangeCase {
  const char* name;
  std::function<void(TTestDatabase&)> change;
  const char* sql;  // the database's statements for the change
};

// Runs each edit on a newly loaded database and compares the whole statement text, so order,
// quoting and separators count too. After cancelling, the same loaded state is expected whatever
// the edit was.
TEST(ManagedChanges, EachChangeGivesItsStatementsAndCancelRestoresTheLoadedState) {
  // The cases capture this by reference, which is valid because they don't outlive the function.
  // The table passed in must exist.
  auto field = [](TMetaTable* t, const char* n) { return t->Fields().FindByName(n); };
  const ChangeCase cases[] = {
      {"create table",
       [](TTestDatabase& db) {
         // One CREATE TABLE statement already holds the columns, so naming the table and sizing
         // the column add no ALTER statements. The index follows separately, after the table it
         // needs.
         TMetaTable* t = db.Tables().Add();
         t->SetName("audit");
         TMetaField* f = t->Fields().Add();
         f->SetName("at");
         f->SetSize(8);
         auto* ix = static_cast<TTestIndex*>(t->Indices().Add());
         ix->SetName("ix_at");
         ix->Columns.Add("at");
       },
       "CREATE TABLE `audit` (`at` VARCHAR(8));\nCREATE INDEX `ix_at` ON `audit` (`at`);"},
      {"rename table", [](TTestDatabase& db) { db.FindTable("orders")->SetName("orders_old"); },
       "ALTER TABLE `orders` RENAME TO `orders_old`;"},
      {"alter column size", [&](TTestDatabase& db) { field(db.FindTable("orders"), "customer")->SetSize(40); },
       "ALTER TABLE `orders` MODIFY COLUMN `customer` VARCHAR(40);"},
      {"rename column", [&](TTestDatabase& db) { field(db.FindTable("orders"), "note")->SetName("remark"); },
       "ALTER TABLE `orders` CHANGE COLUMN `note` `remark` VARCHAR(50);"},
      {"add column",
       [](TTestDatabase& db) {
         TMetaField* f = db.FindTable("orders")->Fields().Add();
         f->SetName("total");
         f->SetSize(12);
       },
       "ALTER TABLE `orders` ADD COLUMN `total` VARCHAR(12);"},
      {"drop column", [](TTestDatabase& db) { db.FindTable("orders")->Fields().DeleteItem(2, true); },
       "ALTER TABLE `orders` DROP COLUMN `note`;"},
      {"add index",
       [](TTestDatabase& db) {
         auto* ix = static_cast<TTestIndex*>(db.FindTable("orders")->Indices().Add());
         ix->SetName("ix_note");
         ix->SetUnique(true);
         ix->Columns.Add("note");
       },
       "CREATE UNIQUE INDEX `ix_note` ON `orders` (`note`);"},
      {"drop index", [](TTestDatabase& db) { db.FindTable("orders")->Indices().DeleteItem(0, true); },
       "DROP INDEX `ix_customer` ON `orders`;"},
      {"make index unique", [](TTestDatabase& db) { db.FindTable("orders")->Indices().GetItem(0)->SetUnique(true); },
       "DROP INDEX `ix_customer` ON `orders`;\nCREATE UNIQUE INDEX `ix_customer` ON `orders` (`customer`);"},
      {"add foreign key",
       [](TTestDatabase& db) {
         auto* t = static_cast<TTestTable*>(db.FindTable("orders"));
         TMetaForeignKey* fk = t->ForeignKeys().Add();
         fk->SetName("fk_note");
         fk->SetKeyColumns(TStringList{"note"});
         fk->SetForeignTableName("customers");
         fk->SetForeignKeyColumns(TStringList{"name"});
       },
       "ALTER TABLE `orders` ADD CONSTRAINT `fk_note` FOREIGN KEY (`note`) REFERENCES `customers` (`name`);"},
      {"drop foreign key",
       [](TTestDatabase& db) { static_cast<TTestTable*>(db.FindTable("orders"))->ForeignKeys().DeleteItem(0, true); },
       "ALTER TABLE `orders` DROP FOREIGN KEY `fk_customer`;"},
      {"retarget foreign key",
       [](TTestDatabase& db) {
         // Only the local column changes, from `customer` to `id`. The key is dropped and added
         // again under the same name, so the drop must come first.
         auto* fk = static_cast<TTestTable*>(db.FindTable("orders"))->ForeignKeys().GetItem(0);
         fk->SetKeyColumns(TStringList{"id"});
       },
       "ALTER TABLE `orders` DROP FOREIGN KEY `fk_customer`;\n"
       "ALTER TABLE `orders` ADD CONSTRAINT `fk_customer` FOREIGN KEY (`id`) REFERENCES `customers` (`name`);"},
      {"drop table", [](TTestDatabase& db) { db.Tables().DeleteItem(db.Tables().IndexOfName("orders"), true); },
       "DROP TABLE `orders`;"},
      {"rename table, then alter its column",
       [&](TTestDatabase& db) {
         // The pointer is kept across the rename, since a lookup goes by name. The order of the
         // statements matters: the rename addresses `orders`, and the column change after it must
         // already address `sales`.
         TMetaTable* t = db.FindTable("orders");
         t->SetName("sales");
         field(t, "id")->SetSize(20);
       },
       "ALTER TABLE `orders` RENAME TO `sales`;\nALTER TABLE `sales` MODIFY COLUMN `id` VARCHAR(20);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shop fx;
    TTestDatabase& db = *fx.Db;
    c.change(db);
    EXPECT_TRUE(db.GetModified());
    EXPECT_EQ(db.GetAlterSQL(), c.sql);

    // Cancelling has to undo property edits, take out added objects and put back dropped ones. The
    // fixed counts below catch failures in both directions.
    db.CancelChanges();
    EXPECT_FALSE(db.GetModified());
    EXPECT_EQ(db.GetAlterSQL(), "");
    // Looked up again because the edit may have renamed or dropped the table. ASSERT ends the test
    // if it is missing, before it is dereferenced.
    ASSERT_NE(fx.Orders(), nullptr);
    EXPECT_EQ(db.Tables().Count(), 2);
    EXPECT_EQ(fx.Columns(fx.Orders()), (std::vector<std::string>{"id:11", "customer:20", "note:50"}));
    EXPECT_EQ(fx.Orders()->Indices().Count(), 1);
    EXPECT_FALSE(fx.Orders()->Indices().GetItem(0)->Unique());
    EXPECT_EQ(fx.Orders()->ForeignKeys().Count(), 1);
    EXPECT_EQ(fx.Orders()->ForeignKeys().GetItem(0)->KeyColumns().ToVector(), std::vector<std::string>{"customer"});
  }
}

// Renaming twice checks that cancelling returns to the loaded name and not merely to "a". The
// deleted column has to come back at index 0, because Columns compares positions as well.
TEST_F(MetaLoadedDatabase, TableCancelRestoresNameAndColumns) {
  TMetaTable* o = Orders();
  o->SetName("a");
  o->SetName("b");
  o->Fields().GetItem(1)->SetName("client");
  o->Fields().DeleteItem(0, true);
  ASSERT_TRUE(o->GetModified());
  o->CancelChanges();
  EXPECT_EQ(o->Name(), "orders");
  EXPECT_EQ(Columns(o), (std::vector<std::string>{"id:11", "customer:20", "note:50"}));
  EXPECT_FALSE(o->GetModified());
  EXPECT_EQ(o->GetAlterSQL(), "");
}

// The column is edited first, yet the index drop comes first in the text. Both statements reach
// the server as one entry, joined by a newline, so Executed has size 1.
TEST_F(MetaLoadedDatabase, ApplyRunsTheStatementsAndEmptiesTheChanges) {
  Orders()->Fields().GetItem(1)->SetSize(30);
  Orders()->Indices().DeleteItem(0, true);
  Db->ApplyChanges();
  ASSERT_EQ(Server.Executed.size(), 1u);
  EXPECT_EQ(Server.Executed[0],
            "DROP INDEX `ix_customer` ON `orders`;\nALTER TABLE `orders` MODIFY COLUMN `customer` VARCHAR(30);");
  EXPECT_FALSE(Db->GetModified());
  EXPECT_EQ(Db->GetAlterSQL(), "");
}

// The edit is made on a column and the refresh on its table, so the table has to discard its
// children's pending changes too.
TEST_F(MetaLoadedDatabase, RefreshDiscardsPendingChildChanges) {
  Orders()->Fields().GetItem(0)->SetSize(99);
  Orders()->Refresh();
  EXPECT_FALSE(Orders()->GetModified());
  EXPECT_EQ(Orders()->GetAlterSQL(), "");
}

TEST_F(MetaLoadedDatabase, LookupsThroughTheDatabase) {
  EXPECT_EQ(Db->FindTableField("orders", "note", false)->Size(), 50);
  EXPECT_EQ(Db->FindTableField("missing", "note", false), nullptr);
  EXPECT_EQ(Db->FindTableField("orders", "missing", true), nullptr);
  // Comparing addresses shows that the table's own collection is returned and not a copy.
  EXPECT_EQ(Db->GetTableCollection(typeid(TMetaIndex), "orders", false), &Orders()->Indices());
  EXPECT_EQ(Db->GetTableCollection(typeid(TMetaForeignKey), "orders", false), &Orders()->ForeignKeys());
  EXPECT_EQ(Db->GetTableCollection(typeid(TMetaUDF), "orders", false), nullptr);
  EXPECT_EQ(Orders()->GetFieldList(), "id, customer, note");
  EXPECT_EQ(Orders()->GetQualifiedName(true), "`orders`");
  EXPECT_EQ(Orders()->FindField("customer"), Orders()->Fields().GetItem(1));
  TMetaTable* o = Orders();
  o->SetName("odd`name");
  // A closing quote character inside the name is doubled: odd`name becomes `odd``name`, and under
  // [%s] it is the ] that is doubled. A bare %s has no quote character, so the name passes
  // unchanged.
  EXPECT_EQ(o->GetQualifiedName(true), "`odd``name`");
  EXPECT_EQ(QuoteWithFormat("[%s]", "a]b"), "[a]]b]");
  EXPECT_EQ(QuoteWithFormat("%s", "a`b"), "a`b");
}

TEST_F(MetaLoadedDatabase, SchemaMovesRecordOnlyWhereTheDatabaseAllowsThem) {
  TMetaTable* o = Orders();
  o->SetSchema("archive");
  EXPECT_FALSE(o->ChangeList().HasKind(mk::Moved));
  EXPECT_EQ(o->SavedSchema(), "");

  // Differs from the test database only in permitting schema moves; the collection below creates
  // its items from this class.
  class TMovable : public TTestDatabase {
   public:
    bool CanMoveSchema() const override { return true; }
  };
  TMetaDatabases dbs(nullptr, TMetaItemClass::Of<TMovable>());
  TMetaDatabase* db = dbs.Add();
  TMetaTable* t = db->Tables().Add();
  t->SetSchema("dbo");
  t->SetName("t");
  t->ChangeList().Clear();  // as if read
  t->SetSchema("sales");
  t->SetSchema("hr");
  EXPECT_TRUE(t->ChangeList().HasKind(mk::Moved));
  EXPECT_EQ(t->SavedSchema(), "dbo");  // the schema before the first pending move
}

// Setting a database's own alias again is accepted, while taking another one's throws and leaves
// the former alias in place. Lookup is case-sensitive, so "Main" does not find "main".
TEST(MetaDatabase, AliasMustBeUniqueInItsCollection) {
  TMetaDatabases dbs(nullptr);
  TMetaDatabase* a = dbs.Add();
  TMetaDatabase* b = dbs.Add();
  a->SetAlias("main");
  EXPECT_NO_THROW(a->SetAlias("main"));
  b->SetAlias("other");
  try {
    b->SetAlias("main");
    FAIL() << "duplicate alias accepted";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Database with alias 'main' already exists");
  }
  EXPECT_EQ(b->Alias(), "other");
  EXPECT_EQ(dbs.IndexOfAlias("other"), 1);
  EXPECT_EQ(dbs.FindByAlias("Main"), nullptr);
}

TEST(MetaDatabase, ConnectAsksForALoginOnlyWhenPrompted) {
  TMetaDatabase db;
  db.SetName("crm");
  int shown = 0;
  // The callback is global and refers to locals of this test, so it must be removed before the
  // test ends. The first showing supplies ann and secret; the second returns false, as a cancelled
  // dialog does.
  SetMetaLoginDialog([&](const std::string& title, std::string& user, std::string& password) {
    ++shown;
    EXPECT_EQ(title, "crm");
    EXPECT_EQ(user, "old");
    if (user == "old" && shown == 2) return false;
    user = "ann";
    password = "secret";
    return true;
  });
  db.SetLogin("old");
  EXPECT_TRUE(db.Connect());
  EXPECT_EQ(shown, 0);
  db.SetLoginPrompt(true);
  EXPECT_TRUE(db.Connect());
  EXPECT_EQ(db.GetLogin(), "ann");
  EXPECT_EQ(db.GetPassword(), "secret");
  db.SetLogin("old");
  db.SetPassword("keep");
  EXPECT_FALSE(db.Connect());  // cancelled
  EXPECT_EQ(db.GetLogin(), "old");
  EXPECT_EQ(db.GetPassword(), "keep");
  // Prompting is still on, so without a dialog Connect can't obtain a login and throws.
  SetMetaLoginDialog(nullptr);
  EXPECT_THROW(db.Connect(), Exception);
}

// The event has to fire before the tables are released: the handler still counts 2, and afterwards
// the count is 0.
TEST(MetaDatabase, DisconnectFiresTheEventAndEmptiesTheCatalogue) {
  Catalogue server = SampleCatalogue();
  TTestRepository repo;
  auto* db = static_cast<TTestDatabase*>(repo.AddDatabase());
  db->Server = &server;
  db->Tables().Refresh();
  int fired = 0;
  db->OnBeforeDisconnect = [&](TMetaDatabase* sender) {
    EXPECT_EQ(sender, db);
    EXPECT_EQ(sender->Tables().Count(), 2);
    ++fired;
  };
  EXPECT_TRUE(db->Disconnect());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(db->Tables().Count(), 0);
}

TEST(MetaDatabase, AbstractOperationsNameThemselves) {
  TMetaDatabase db;
  db.SetName("x");
  try {
    db.ExecSQL("SELECT 1");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("ExecSQL"), std::string::npos);
  }
  EXPECT_THROW(db.GetObjectCollection(0), Exception);
  EXPECT_THROW(db.Tables().Add()->CopyDataFrom(nullptr), Exception);
}

// The auxiliary-object hooks: none in the base; a database whose hook answers a class gets
// one object of it, made once on first use and freed with the database.
TEST(MetaDatabase, AuxiliaryObjectsComeFromTheClassHooks) {
  // A slot without a class gives null, whereas a slot number out of range, here 4 or -1, throws.
  TMetaDatabase plain;
  for (int slot = 0; slot < TMetaDatabase::kAuxiliaryObjectSlots; ++slot)
    EXPECT_EQ(plain.AuxiliaryObject(slot), nullptr);
  EXPECT_EQ(plain.GetAuxiliaryObjectCount(), 0);
  EXPECT_THROW(plain.AuxiliaryObject(4), Exception);
  EXPECT_THROW(plain.GetAuxiliaryObjectClass(-1), Exception);

  // Static because a local class can't use automatic variables of the enclosing function.
  static int alive = 0;
  struct TNote : TPersistent {
    explicit TNote(TMetaDatabase& o) : Owner(&o) { ++alive; }
    ~TNote() override { --alive; }
    TMetaDatabase* Owner;
  };
  struct TNotedDatabase : TMetaDatabase {
    // Answers slot 2 itself and passes the others on, which keeps the base's handling of empty and
    // out-of-range slots.
    TAuxiliaryObjectClass GetAuxiliaryObjectClass(int slot) const override {
      if (slot != 2) return TMetaDatabase::GetAuxiliaryObjectClass(slot);
      return [](TMetaDatabase& owner) { return std::make_unique<TNote>(owner); };
    }
  };
  {
    TNotedDatabase db;
    TPersistent* note = db.AuxiliaryObject(2);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(static_cast<TNote*>(note)->Owner, &db);
    EXPECT_EQ(db.AuxiliaryObject(2), note) << "made once";
    EXPECT_EQ(db.AuxiliaryObject(1), nullptr);
    EXPECT_EQ(db.GetAuxiliaryObjectCount(), 1);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0) << "owned and freed by the database";
}

// The list setter recognises its own list by identity, not by content: passing back the reference
// from KeyColumns() records nothing, while an equal copy in a separate object records Altered.
TEST(MetaForeignKey, SettersRecordAlteredUnlessGivenTheirOwnList) {
  TMetaForeignKey fk;
  fk.ChangeList().Clear();
  fk.SetName("fk");
  fk.ChangeList().Clear();
  fk.SetKeyColumns(fk.KeyColumns());
  EXPECT_EQ(fk.ChangeList().Count(), 0);
  TStringList same = fk.KeyColumns();
  fk.SetKeyColumns(same);
  EXPECT_TRUE(fk.ChangeList().HasKind(mk::Altered));
  fk.ChangeList().Clear();
  fk.SetForeignTableName("");
  EXPECT_EQ(fk.ChangeList().Count(), 0);
}

// A host without a real connection: it counts connection switches and can be told to fail while
// settings are being copied into it.
class TTestHost : public THost {
 public:
  bool Conn = false;
  int Switches = 0;
  bool FailInit = false;
  std::unique_ptr<TMetaUsers> CreateUsers() override { return nullptr; }
  bool GetConnected() const override { return Conn; }
  void SetConnected(bool v) override {
    Conn = v;
    ++Switches;
  }
  void SetDatabaseName(const std::string&) override {}
  std::string GetDatabaseName() const override { return {}; }
  void SetHostName(const std::string& v) override {
    if (FailInit) throw Exception("bad host");
    THost::SetHostName(v);
  }
};

// The host starts connected and is switched off and on again around the copying, which makes
// Switches 2. In the second run SetHostName throws; the exception has to reach the caller, but
// with the connection restored.
TEST(MetaDatabase, ApplyToHostReconnectsAlsoWhenInitFails) {
  TMetaDatabase db;
  db.SetHost("db1");
  db.SetLogin("u");
  db.SetPassword("p");
  db.UseTransactions = false;
  TTestHost host;
  host.Conn = true;
  db.ApplyToHost(&host);
  EXPECT_EQ(host.GetHostName(), "db1");
  EXPECT_EQ(host.GetUserName(), "u");
  EXPECT_EQ(host.GetPassword(), "p");
  EXPECT_FALSE(host.UseTransactions);
  EXPECT_TRUE(host.Conn);
  EXPECT_EQ(host.Switches, 2);
  host.FailInit = true;
  EXPECT_THROW(db.ApplyToHost(&host), Exception);
  EXPECT_TRUE(host.Conn);
}

// The two copies differ in the to-do list: b receives the settings of a without its item, while c
// receives the item as well.
TEST(ManagerDatabase, AssignCopiesSettingsAndAssignSettingsLeavesToDoItems) {
  TManagerDatabase a;
  a.SetName("a");
  a.SetAlias("A");
  a.ReportDir = "/r";
  a.DBFontCharset = TDatabaseFontCharset::dfcGREEK_CHARSET;
  a.TreeHiddenObjs().Add("t1");
  a.ToDoItems().Add()->Action = "check";
  a.SetLogin("sa");
  TManagerDatabase b;
  b.AssignSettings(a);
  EXPECT_EQ(b.Name(), "a");
  EXPECT_EQ(b.Alias(), "A");
  EXPECT_EQ(b.GetLogin(), "sa");
  EXPECT_EQ(b.ReportDir, "/r");
  EXPECT_EQ(b.TreeHiddenObjs().Count(), 1);
  EXPECT_EQ(b.ToDoItems().Count(), 0);
  TManagerDatabase c;
  c.Assign(a);
  EXPECT_EQ(c.ToDoItems().Count(), 1);
  EXPECT_EQ(c.ToDoItems().Items(0)->Action, "check");
  EXPECT_EQ(c.DBFontCharset, TDatabaseFontCharset::dfcGREEK_CHARSET);
  EXPECT_EQ(DatabaseFontCharsetNames().size(), 19u);
  // Compares the complete list of published names in order, so publishing another property or
  // moving one has to be matched here.
  std::vector<std::string> published;
  for (const TPropInfo* p : c.Published()->All()) published.push_back(p->Name);
  EXPECT_EQ(published,
            (std::vector<std::string>{"OnBeforeDisconnect", "RefreshOnConnect", "AskedNotToRefreshOnConnect"}));
}

}  // namespace
