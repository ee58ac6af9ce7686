/*
 * Checks the table model by comparing exact SQL texts and parsed values, first in memory and then
 * against a running MariaDB server. The in-memory tests assume a server version without connecting
 * and load their objects while Refreshing is set, so that they count as read from a server; what
 * is set afterwards counts as a pending change and shows up in the ALTER texts. The server tests
 * create their own databases, read tables back through the model, and compare what was read with
 * what was written. They need the server settings that SetUp fetches before any database is
 * opened.
 */
#include "MySQLTables.h"

#include <gtest/gtest.h>

#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// A database model answering for a server version, with one table read as from a server.
struct Model {
  // Refreshing is set while both tables are added and named, so neither is recorded as newly
  // created; a table added after the constructor answers IsNew. "orders" is there as the target of
  // the foreign keys that the tests parse, and Table points to "t", the second item.
  explicit Model(const char* version, const char* dbName = "shop") {
    Db.AssumeServerVersion(version);
    Db.SetName(dbName);
    Db.MyTables().Refreshing = true;
    for (const char* n : {"orders", "t"}) Db.MyTables().Add()->SetName(n);
    Table = Db.MyTables().GetItem(1);
    Db.MyTables().Refreshing = false;
  }
  TMyTable* Loaded(TMyTables& tables, const char* name) {
    tables.Refreshing = true;
    TMyTable* t = tables.Add();
    t->SetName(name);
    tables.Refreshing = false;
    return t;
  }
  // Parsing fills the collection through the ordinary setters, so Refreshing has to be set around
  // it. Otherwise each parsed key would count as a change and appear in the ALTER text.
  void Parse(const std::string& text) {
    TMyForeignKeys& fks = Table->ForeignKeys();
    fks.Refreshing = true;
    fks.ParseCreateTableForeignKeys(text);
    fks.Refreshing = false;
  }
  TMyDatabase Db;
  // Points into Db's table collection, which owns the object; it must not be deleted here and ends
  // with Db.
  TMyTable* Table;
};

std::string Columns(const TStringList& l) {
  // One joined string checks number, order and spelling of the columns in a single comparison.
  return l.CommaText();
}

}  // namespace

TEST(MySQLTableOptions, CreateOptionsAndNames) {
  // The kind selects the keyword to look for, and the value ends at the next blank: of
  // "max_rows=100 checksum=1" MaxRows yields "100".
  EXPECT_EQ(ParseMyCreateOption("max_rows=100 checksum=1", myto::MaxRows), "100");
  EXPECT_EQ(ParseMyCreateOption("max_rows=100 checksum=1", myto::CheckSum), "1");
  EXPECT_EQ(ParseMyCreateOption("row_format=DYNAMIC", myto::RowFormat), "DYNAMIC");
  // A UNION list is written in parentheses, and the value comes back without them. The keyword is
  // also found in the tail of a CREATE TABLE text, not just in an option column.
  EXPECT_EQ(ParseMyCreateOption(") ENGINE=MRG_MyISAM UNION=(`a`,`b`)", myto::Union), "`a`,`b`");
  // An option that does not occur gives an empty text, not an error.
  EXPECT_EQ(ParseMyCreateOption("pack_keys=1", myto::MinRows), "");
  EXPECT_EQ(StrToMyRowFormat("compact"), TMyRowFormat::myrfCompact);
  // A row format the model does not know becomes the default one.
  EXPECT_EQ(StrToMyRowFormat("page"), TMyRowFormat::myrfDefault);
  // Versions are numbers of the form major * 10000 + minor * 100 + patch: 50002 is 5.0.2 and 32306
  // is 3.23.6.
  EXPECT_FALSE(MyRowFormatSupported(TMyRowFormat::myrfCompact, 50002));
  EXPECT_TRUE(MyRowFormatSupported(TMyRowFormat::myrfFixed, 32306));
  EXPECT_EQ(MyTableTypeToStr(TMyTableType::myttMerge), "MRG_MyISAM");
  EXPECT_EQ(StrToMyTableType("innodb"), TMyTableType::myttInnoDB);
  EXPECT_EQ(MyEngineNameToTableType("MyISAM"), TMyTableType::myttMyISAM);
}

TEST(MySQLTableOptions, NewTablesWriteOnlyWhatDiffers) {
  Model m("4.0.20");
  TMyTable* fresh = m.Db.MyTables().Add();
  fresh->SetName("n");
  EXPECT_TRUE(fresh->IsNew());
  EXPECT_EQ(fresh->Options().GetOptionsText(), "");
  fresh->Options().SetMaxRows(100);
  // The two row limits are written as a pair: setting MAX_ROWS alone also brings MIN_ROWS=0 into
  // the text.
  EXPECT_EQ(fresh->Options().GetOptionsText(), "MIN_ROWS=0 MAX_ROWS=100");
  // A table that counts as read from the server lists its options even at their defaults, unlike
  // the new one above. The zero AUTO_INCREMENT and AVG_ROW_LENGTH and the empty UNION and PASSWORD
  // stay out.
  EXPECT_EQ(m.Table->Options().GetOptionsText(),
            "CHECKSUM=0 DELAY_KEY_WRITE=0 PACK_KEYS=0 MIN_ROWS=0 MAX_ROWS=0 ROW_FORMAT=DEFAULT");
  // The character set is not stored separately; it is taken from the collation name up to the
  // first underscore, so latin1_german2_ci gives latin1.
  m.Table->Options().SetCollation("latin1_german2_ci");
  EXPECT_EQ(m.Table->Options().GetChangedOptionsText(), "CHARACTER SET 'latin1'\r\nCOLLATE 'latin1_german2_ci'");
}

// A table set unmodified keeps no option marks: a later change scripts only itself.
TEST(MySQLTableOptions, UnmodifiedTableScriptsOnlyLaterChanges) {
  Model m("5.0.51");
  m.Table->Options().SetMaxRows(100);
  EXPECT_TRUE(m.Table->GetModified());
  // Has to reach the options' changed set as well as the table's own change list. A MAX_ROWS mark
  // left behind would add its line to the text compared at the end.
  m.Table->SetModified(false);
  EXPECT_FALSE(m.Table->GetModified());
  m.Table->Options().SetCollation("latin1_german2_ci");
  EXPECT_EQ(m.Table->Options().GetChangedOptionsText(), "CHARACTER SET 'latin1'\r\nCOLLATE 'latin1_german2_ci'");
}

TEST(MySQLIndexes, DefinitionsAndAlterStatements) {
  Model m("10.11.6");
  TMyFields& f = m.Table->MyFields();
  // The columns are loaded first because an index part looks up its column by name in the owning
  // table: the type decides about a prefix length, the flags about NOT NULL.
  f.Refreshing = true;
  const std::pair<const char*, TMyFieldType> cols[] = {
      {"a", TMyFieldType::myftInteger}, {"b b", TMyFieldType::myftBlob}, {"c", TMyFieldType::myftText}};
  for (const auto& [n, t] : cols) {
    TMyField* x = f.Add();
    x->SetName(n);
    x->SetFieldType(t);
  }
  f.Refreshing = false;
  TMyIndices& ix = m.Table->MyIndices();
  ix.Refreshing = true;
  TMyIndex* idx = ix.Add();
  idx->SetName("idx");
  idx->Parts().Add()->SetFieldName("a");
  idx->Parts().Add()->SetFieldName("b b");
  TMyIndex* ft = ix.Add();
  ft->SetName("ft");
  ft->SetFullText(true);
  ft->Parts().Add()->SetFieldName("c");
  TMyIndex* pk = ix.Add();
  pk->SetName("PRIMARY");
  pk->SetUnique(true);
  pk->Parts().Add()->SetFieldName("a");
  ix.Refreshing = false;
  // MySQL indexes a BLOB column by a prefix, so the part with SubPart 0 is written with length 1.
  // The integer column needs none.
  EXPECT_EQ(idx->GetCreateSQL(), "KEY `idx` (`a`, `b b`(1))");
  // A FULLTEXT index takes whole columns, so the TEXT column gets no prefix length here.
  EXPECT_EQ(ft->GetCreateSQL(), "FULLTEXT KEY `ft` (`c`)");
  // The name PRIMARY turns the definition into PRIMARY KEY, which carries no name of its own.
  EXPECT_EQ(pk->GetCreateSQL(), "PRIMARY KEY (`a`)");
  idx->Parts().Items(1)->SetSubPart(10);
  EXPECT_EQ(idx->GetPartsText(), "`a`, `b b`(10)");
  // The definition of an existing index cannot be altered in place, so a change becomes a DROP
  // followed by an ADD. The ADD also carries the prefix length 10 set just before.
  idx->SetUnique(true);
  EXPECT_EQ(idx->GetAlterSQL(),
            "ALTER TABLE `t` DROP INDEX `idx`;\r\nALTER TABLE `t` ADD UNIQUE `idx` (`a`, `b b`(10));");
  // Column `a` was loaded without myffNotNull, while MySQL requires the columns of a primary key
  // to be NOT NULL.
  EXPECT_THROW(pk->ApplyChanges(), Exception) << "a nullable column in the primary key";
}

TEST(MySQLForeignKeys, ParsedFromTableText) {
  Model m("10.11.6");
  // Four cases in one text: a two-column key into another database with both rules, a CHECK
  // constraint between the keys, an unnamed key whose target differs in case, and a constraint
  // name holding a doubled backtick.
  m.Parse(
      "CREATE TABLE `t` (\n  `a` int,\n  `b` int,\n"
      "  CONSTRAINT `fk1` FOREIGN KEY (`a`, `b`) REFERENCES `db2`.`t2` (`x`, `y`) ON DELETE CASCADE ON UPDATE "
      "SET NULL,\n  CONSTRAINT `ch` CHECK (`a` > 0),\n"
      "  FOREIGN KEY (`b`) REFERENCES `Orders` (`id`) ON DELETE SET DEFAULT,\n"
      "  CONSTRAINT `q``x` FOREIGN KEY (`a`) REFERENCES `orders` (`id`)\n) ENGINE=InnoDB");
  TMyForeignKeys& fks = m.Table->ForeignKeys();
  ASSERT_EQ(fks.Count(), 3) << "a CHECK constraint is no foreign key";
  TMyForeignKey* fk1 = fks.GetItem(0);
  EXPECT_EQ(fk1->Name(), "fk1");
  EXPECT_EQ(Columns(fk1->KeyColumns()), "a,b");
  EXPECT_EQ(Columns(fk1->ForeignKeyColumns()), "x,y");
  EXPECT_EQ(fk1->ForeignDatabase(), "db2");
  EXPECT_EQ(fk1->ForeignTableName(), "t2");
  EXPECT_EQ(fk1->OnDeleteRule(), TMyForeignKeyRule::myfkrCascade);
  EXPECT_EQ(fk1->OnUpdateRule(), TMyForeignKeyRule::myfkrSetNull);
  EXPECT_EQ(
      fk1->GetCreateSQL(),
      "CONSTRAINT `fk1` FOREIGN KEY (`a`, `b`) REFERENCES `db2`.`t2`(`x`, `y`) ON DELETE CASCADE ON UPDATE SET NULL");
  TMyForeignKey* fk2 = fks.GetItem(1);
  EXPECT_EQ(fk2->Name(), "");
  EXPECT_EQ(fk2->ForeignTableName(), "orders") << "takes the case of the existing table";
  EXPECT_EQ(fk2->OnDeleteRule(), TMyForeignKeyRule::myfkrRestrict) << "SET DEFAULT is never accepted";
  // RESTRICT is the default rule and is not written, so the refused SET DEFAULT leaves no ON
  // DELETE clause at all.
  EXPECT_EQ(fk2->GetCreateSQL(), "FOREIGN KEY (`b`) REFERENCES `orders`(`id`)");
  // The doubled backtick is read as one, and doubled again when the definition is written.
  EXPECT_EQ(fks.GetItem(2)->Name(), "q`x");
  EXPECT_EQ(fks.GetItem(2)->GetCreateSQL(), "CONSTRAINT `q``x` FOREIGN KEY (`a`) REFERENCES `orders`(`id`)");
  for (int i = 0; i < fks.Count(); ++i) EXPECT_FALSE(fks.GetItem(i)->GetModified()) << "parsing records no change";

  // Rules are filtered by clause and version: at 4.0.5 ON DELETE SET NULL is kept, while ON UPDATE
  // CASCADE falls back to RESTRICT and vanishes from the text.
  Model old("4.0.5");
  old.Parse(
      "CREATE TABLE t (a int,\n FOREIGN KEY (`a`) REFERENCES `orders` (`id`) ON DELETE SET NULL ON UPDATE CASCADE)");
  ASSERT_EQ(old.Table->ForeignKeys().Count(), 1);
  EXPECT_EQ(old.Table->ForeignKeys().GetItem(0)->OnUpdateRule(), TMyForeignKeyRule::myfkrRestrict);
  EXPECT_EQ(old.Table->ForeignKeys().GetItem(0)->GetCreateSQL(),
            "FOREIGN KEY (`a`) REFERENCES `orders`(`id`) ON DELETE SET NULL");
}

TEST(MySQLForeignKeys, ParsedFromInnoDBRemark) {
  Model m("3.23.45");
  TMyForeignKeys& fks = m.Table->ForeignKeys();
  fks.Refreshing = true;
  // Old servers report foreign keys in the table comment, as (columns) REFER
  // database/table(columns) between semicolons. The part about free space has no such form and
  // yields no key.
  fks.ParseInnoDBCommentForeignKeys("InnoDB free: 3072 kB; (cust_id) REFER shop/customers(id) ON DELETE CASCADE");
  // Columns may be separated by blanks alone. The second call adds to the collection without
  // emptying it, hence two keys below.
  fks.ParseInnoDBCommentForeignKeys("(a b) REFER db/t(c d)");
  fks.Refreshing = false;
  ASSERT_EQ(fks.Count(), 2);
  EXPECT_EQ(Columns(fks.GetItem(0)->KeyColumns()), "cust_id");
  EXPECT_EQ(fks.GetItem(0)->ForeignDatabase(), "shop");
  EXPECT_EQ(fks.GetItem(0)->ForeignTableName(), "customers");
  EXPECT_EQ(Columns(fks.GetItem(0)->ForeignKeyColumns()), "id");
  EXPECT_EQ(fks.GetItem(0)->OnDeleteRule(), TMyForeignKeyRule::myfkrRestrict) << "no ON DELETE before 3.23.50";
  EXPECT_EQ(Columns(fks.GetItem(1)->KeyColumns()), "a,b");
  EXPECT_EQ(Columns(fks.GetItem(1)->ForeignKeyColumns()), "c,d");
}

TEST(MySQLForeignKeys, ChangedRuleDropsAndAddsAndKeepsARestore) {
  Model m("10.11.6");
  m.Parse("CREATE TABLE t (a int,\n CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `orders` (`id`))");
  TMyForeignKey* fk = m.Table->ForeignKeys().GetItem(0);
  // The first change after loading keeps the old definition. The ALTER text drops the key by name
  // and adds the new form, while the restore text adds the old one, without ON DELETE CASCADE.
  fk->SetOnDeleteRule(TMyForeignKeyRule::myfkrCascade);
  EXPECT_EQ(fk->GetAlterSQL(),
            "ALTER TABLE `t` DROP FOREIGN KEY `fk`;\r\n"
            "ALTER TABLE `t` ADD CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `orders`(`id`) ON DELETE CASCADE;");
  EXPECT_EQ(fk->GetRestoreSQL(),
            "ALTER TABLE `t` ADD CONSTRAINT `fk` FOREIGN KEY (`a`) REFERENCES `orders`(`id`);\r\n");
}

TEST(MySQLTables, TextsByServerVersion) {
  // The versions lie around the keyword's limits: 5.0.15 is past them, 5.0.0 is the single
  // exception above 4.1.2, and 4.1.1 is just below.
  for (const auto& [version, keyword] : std::vector<std::pair<const char*, const char*>>{
           {"5.0.15", "ENGINE=InnoDB"}, {"5.0.0", "TYPE=InnoDB"}, {"4.1.1", "TYPE=InnoDB"}}) {
    Model m(version);
    TMyTable* t = m.Db.MyTables().Add();
    t->SetName("n x");
    t->SetTableType(TMyTableType::myttInnoDB);
    TMyField* f = t->MyFields().Add();
    f->SetName("id");
    f->SetFieldType(TMyFieldType::myftInteger);
    f->SetFlags({TMyFieldFlag::myffNotNull, TMyFieldFlag::myffPriKey});
    EXPECT_NE(t->GetCreateSQL().find(keyword), std::string::npos) << version << ": " << t->GetCreateSQL();
    EXPECT_EQ(t->GetCreateSQL().find("COMMENT"), std::string::npos) << "a new table without comment";
  }
  Model m("10.11.6");
  m.Table->SetComment("a `q` 'b'");
  // With a server text present, GetCreateSQL returns that text and does not build one, so the
  // comment set above does not appear. Line ends become CR LF, and the final line feed gives way
  // to a semicolon.
  m.Table->CreateText = "CREATE TABLE `t` (\n  `a` int(11) COMMENT 'x `y`'\n) ENGINE=InnoDB\n";
  EXPECT_EQ(m.Table->GetCreateSQL(), "CREATE TABLE `t` (\r\n  `a` int(11) COMMENT 'x `y`'\r\n) ENGINE=InnoDB;");
  // Without quoting, the backticks around names are removed from the server text, but those inside
  // the string literal 'x `y`' belong to its value and stay.
  m.Db.UseQuotes = false;
  EXPECT_EQ(m.Table->GetCreateSQL(), "CREATE TABLE t (\r\n  a int(11) COMMENT 'x `y`'\r\n) ENGINE=InnoDB;");
  m.Db.UseQuotes = true;
  m.Table->SetTableType(TMyTableType::myttInnoDB);
  // InnoDB's remark about free space is cut off from "; InnoDB free" on, so that only the user's
  // part, "orders", is sent back. Both changes go into one ALTER TABLE.
  m.Table->SetComment("orders; InnoDB free: 3072 kB");
  EXPECT_EQ(m.Table->GetAlterSQL(), "ALTER TABLE `t` ENGINE=InnoDB, COMMENT='orders';");
}

// ---------------------------------------------------------------------------------------
// Against the test server

class MySQLTablesServer : public ::testing::Test {
 protected:
  // FAIL and GTEST_SKIP both return from SetUp, so the empty settings are never dereferenced, and
  // the test body does not run after either. RequireAll decides between failure and skip.
  void SetUp() override {
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
  }
  // With create set, the first connection names no database, since it may not exist yet; the name
  // is set after disconnecting, for the second one. Dropping first clears what an aborted run left
  // behind. EXPECT_TRUE is used because ASSERT_TRUE cannot return from a function with a result.
  std::unique_ptr<TMyDatabase> Open(const std::string& name, bool create) {
    auto db = std::make_unique<TMyDatabase>();
    db->SetHost(M.Host);
    db->SetPort(std::to_string(M.Port));
    db->SetLogin(M.User);
    db->SetPassword(M.Password);
    if (create) {
      EXPECT_TRUE(db->Connect());
      db->ExecSQL("DROP DATABASE IF EXISTS " + QuoteMyName(name, db.get()));
      db->ExecSQL("CREATE DATABASE " + QuoteMyName(name, db.get()) + " CHARACTER SET utf8mb4");
      db->Disconnect();
    }
    db->SetName(name);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  void Drop(TMyDatabase& db) { db.ExecSQL("DROP DATABASE " + QuoteMyName(db.GetName(), &db)); }
  testenv::MariaDbSettings M;
};

namespace {
// Everything of a table the model compares, as text.
std::string Describe(TMyTable& t) {
  // Fields, indexes and foreign keys are taken in collection order, so two tables compare equal
  // only when the order matches too. Options such as MAX_ROWS are not part of the text.
  std::string out = MyTableTypeToStr(t.TableType()) + "|" + t.GetComment() + "\n";
  for (int i = 0; i < t.MyFields().Count(); ++i) out += t.MyFields().GetItem(i)->GetCreateSQL() + "\n";
  for (int i = 0; i < t.MyIndices().Count(); ++i) out += t.MyIndices().GetItem(i)->GetCreateSQL() + "\n";
  for (int i = 0; i < t.ForeignKeys().Count(); ++i) out += t.ForeignKeys().GetItem(i)->GetCreateSQL() + "\n";
  return out;
}
}  // namespace

TEST_F(MySQLTablesServer, TablesReadAndRebuiltFromTheModelAreEqual) {
  auto src = Open("tv_mycat tables `src`", true);
  // The names hold blanks, backticks and reserved words, and a comment holds both kinds of quotes,
  // so a missing quote or escape makes a later statement fail or a comparison differ.
  src->ExecuteScript(
      "CREATE TABLE `order `` x` (id INT NOT NULL, `select` VARCHAR(40) NOT NULL, body TEXT,\n"
      "  PRIMARY KEY (id), UNIQUE KEY `u sel` (`select`), KEY pre (`select`(10)), FULLTEXT KEY ft (body))\n"
      "  ENGINE=InnoDB COMMENT='it''s `orders`';\n"
      "CREATE TABLE `line item` (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, order_id INT, qty SMALLINT UNSIGNED,\n"
      "  CONSTRAINT `fk order` FOREIGN KEY (order_id) REFERENCES `order `` x` (id) ON DELETE CASCADE ON UPDATE SET "
      "NULL)\n"
      "  ENGINE=InnoDB;\n"
      "CREATE TABLE plain (a INT) ENGINE=MyISAM MAX_ROWS=100 PACK_KEYS=1;\n"
      "CREATE VIEW v AS SELECT a FROM plain;\n");
  TMyTables& tables = src->MyTables();
  tables.Refresh();
  ASSERT_EQ(tables.Count(), 3) << "views never become tables";
  TMyTable* order = tables.FindByName("order ` x");
  TMyTable* line = tables.FindByName("line item");
  TMyTable* plain = tables.FindByName("plain");
  ASSERT_TRUE(order && line && plain);
  EXPECT_EQ(order->TableType(), TMyTableType::myttInnoDB);
  EXPECT_EQ(order->GetComment(), "it's `orders`");
  ASSERT_EQ(order->MyIndices().Count(), 4);
  EXPECT_EQ(order->MyIndices().GetItem(0)->GetCreateSQL(), "PRIMARY KEY (`id`)");
  EXPECT_EQ(order->MyIndices().GetItem(1)->GetCreateSQL(), "UNIQUE KEY `u sel` (`select`)");
  // The prefix survives the reading because it is shorter than the column, 10 of 40 characters;
  // the unique key on the whole column shows none.
  EXPECT_EQ(order->MyIndices().GetItem(2)->GetCreateSQL(), "KEY `pre` (`select`(10))");
  EXPECT_EQ(order->MyIndices().GetItem(3)->GetCreateSQL(), "FULLTEXT KEY `ft` (`body`)");
  ASSERT_EQ(line->ForeignKeys().Count(), 1);
  EXPECT_EQ(line->ForeignKeys().GetItem(0)->GetCreateSQL(),
            "CONSTRAINT `fk order` FOREIGN KEY (`order_id`) REFERENCES `order `` x`(`id`) ON DELETE CASCADE ON UPDATE "
            "SET NULL");
  EXPECT_EQ(plain->TableType(), TMyTableType::myttMyISAM);
  EXPECT_EQ(plain->Options().MaxRows(), 100);
  EXPECT_TRUE(plain->Options().PackKeys());
  EXPECT_FALSE(src->MyTables().GetModified()) << "reading the server leaves no pending change";

  // The server's own text and the text built from the model both make equal tables.
  auto copy = Open("tv_mycat tables `copy`", true);
  auto built = Open("tv_mycat tables `built`", true);
  // "order ` x" comes before "line item" because the server's text for the latter already contains
  // the foreign key that refers to it.
  for (TMyTable* t : {order, line, plain}) {
    copy->ExecuteScript(t->GetCreateSQL());
    const std::string serverText = t->CreateText;
    // An empty CreateText makes GetCreateSQL build the statement from fields, indexes and options.
    // The server's text is put back afterwards, leaving the source table as it was read.
    t->CreateText.clear();
    const std::string modelText = t->GetCreateSQL();
    t->CreateText = serverText;
    built->ExecuteScript(modelText);
  }
  // Foreign keys follow the tables as ALTER TABLE statements.
  for (TMyTable* t : {order, line, plain})
    for (int i = 0; i < t->ForeignKeys().Count(); ++i)
      built->ExecuteScript("ALTER TABLE " + QuoteMyName(t->Name(), built.get()) + " ADD " +
                           t->ForeignKeys().GetItem(i)->GetCreateSQL() + ";");
  for (TMyDatabase* other : {copy.get(), built.get()}) {
    other->MyTables().Refresh();
    ASSERT_EQ(other->MyTables().Count(), 3);
    for (TMyTable* t : {order, line, plain}) {
      TMyTable* o = other->MyTables().FindByName(t->Name());
      ASSERT_NE(o, nullptr) << t->Name();
      EXPECT_EQ(Describe(*o), Describe(*t)) << other->GetName();
      // Compared separately because Describe leaves the options out.
      EXPECT_EQ(o->Options().MaxRows(), t->Options().MaxRows());
    }
  }
  Drop(*copy);
  Drop(*built);
  Drop(*src);
}

TEST_F(MySQLTablesServer, PendingChangesReachTheServer) {
  auto db = Open("tv_mycat tables alter", true);
  TMyTables& tables = db->MyTables();
  tables.Refresh();
  // Added outside a refresh, the table is recorded as created, so its ALTER text is a CREATE TABLE
  // statement.
  TMyTable* t = tables.Add();
  t->SetName("new `t`");
  t->SetTableType(TMyTableType::myttInnoDB);
  t->SetComment("first 'one'");
  TMyField* id = t->MyFields().Add();
  id->SetName("id");
  id->SetFieldType(TMyFieldType::myftInteger);
  // MySQL accepts AUTO_INCREMENT only on a column that is a key, so the primary key flag has to go
  // with it.
  id->SetFlags({TMyFieldFlag::myffNotNull, TMyFieldFlag::myffAutoIncrement, TMyFieldFlag::myffPriKey});
  TMyField* name = t->MyFields().Add();
  name->SetName("group");
  name->SetFieldType(TMyFieldType::myftVarChar);
  name->SetSize(20);
  const std::string sql = t->GetAlterSQL();
  // Each backtick inside the name is doubled, so the last one and the closing quote together make
  // three.
  EXPECT_NE(sql.find("CREATE TABLE `new ``t```("), std::string::npos) << sql;
  t->ApplyChanges();
  // Clears the pending changes now that they are on the server. The table is then looked up by
  // name again, so the test does not depend on the refresh keeping the same object.
  t->SetModified(false);
  tables.Refresh();
  t = tables.FindByName("new `t`");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetComment(), "first 'one'");
  ASSERT_EQ(t->MyFields().Count(), 2);
  EXPECT_EQ(t->MyFields().GetItem(0)->GetCreateSQL(), "`id` INTEGER(11) NOT NULL AUTO_INCREMENT PRIMARY KEY");

  // Column added after id, index added, comment changed.
  TMyField* added = static_cast<TMyField*>(t->MyFields().Insert(1));
  added->SetName("at");
  added->SetFieldType(TMyFieldType::myftDateTime);
  TMyIndex* ix = t->MyIndices().Add();
  ix->SetName("by group");
  ix->Parts().Add()->SetFieldName("group");
  t->SetComment("second");
  // One call sends the new column, the new index and the changed comment together.
  t->ApplyChanges();
  t->SetModified(false);
  tables.Refresh();
  t = tables.FindByName("new `t`");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetComment(), "second");
  ASSERT_EQ(t->MyFields().Count(), 3);
  EXPECT_EQ(t->MyFields().GetItem(1)->Name(), "at");
  ASSERT_NE(t->MyIndices().FindByName("by group"), nullptr);
  EXPECT_EQ(t->MyIndices().FindByName("by group")->GetCreateSQL(), "KEY `by group` (`group`)");
  Drop(*db);
}
