/*
 * Exercises the MySQL engine on table models built in memory, where AssumeServerVersion gives the
 * version that quoting and the script depend on. Each test reaches the engine through
 * InitMyEngine, which makes it on the first call and returns the same object afterwards. Nothing
 * here calls DoneMyEngine, so a database made by NewDatabase and not released stays in the shared
 * repository for the tests that follow. The script tests build tables and foreign keys, run
 * BuildDDLScript and read the order of the tables back from its text.
 */
#include "MyEngine.h"

#include <gtest/gtest.h>

#include "CoreMetaConvertor.h"
#include "MyInsertFormatter.h"
#include "MyProfileClasses.h"
#include "MySQLDatabase.h"
#include "MySQLImportEngine.h"
#include "MySQLTables.h"
#include "StringList.h"

namespace {

TEST(MyEngine, GlobalEngineAndFactories) {
  TMyEngine& engine = InitMyEngine();
  EXPECT_EQ(GetGlobalEngine(), &engine);
  EXPECT_EQ(&InitMyEngine(), &engine) << "made once";
  EXPECT_EQ(engine.GetServerName(), "MySQL");
  EXPECT_EQ(engine.GetSQLDialect(), 10);
  EXPECT_TRUE(engine.IsTargetEngine());
  // The repository owns this database, so the test must not delete it.
  auto* db = dynamic_cast<TMyDatabase*>(engine.NewDatabase());
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->UseQuotes);
  EXPECT_FALSE(db->UseTransactions);
  // The temporary formatter lives until the end of this statement, so the cast pointer is compared
  // here and not kept.
  EXPECT_NE(dynamic_cast<TMyInsertFormatter*>(engine.CreateInsertFormatter().get()), nullptr);
  EXPECT_NE(dynamic_cast<TMyImportEngine*>(engine.CreateImportEngine().get()), nullptr);
  EXPECT_NE(dynamic_cast<TMyProjectInfo*>(engine.CreateProjectInfo().get()), nullptr);
  EXPECT_NE(engine.CreateDBConvertor(), nullptr);
}

TEST(MyEngine, QuoteNameFollowsTheServer) {
  TMyEngine& engine = InitMyEngine();
  TMyDatabase db;
  db.AssumeServerVersion("5.0.45");
  EXPECT_EQ(engine.QuoteName(&db, "a`b"), "`a``b`");
  db.AssumeServerVersion("3.23.5");
  // Without backquote support the name comes back as it is, even with a backquote inside.
  EXPECT_EQ(engine.QuoteName(&db, "a`b"), "a`b");
  EXPECT_EQ(engine.QuoteName(nullptr, "x"), "x");
}

TEST(MyEngine, KeyFieldsAndScriptOrder) {
  TMyEngine& engine = InitMyEngine();
  TMyDatabase db;
  db.SetName("shop");
  db.AssumeServerVersion("10.11.6-MariaDB");
  // Added before the table it references, so that collection order alone would put the two CREATE
  // TABLE statements the wrong way round.
  TMyTable* child = db.MyTables().Add();
  child->SetName("child");
  TMyField* f = child->MyFields().Add();
  f->SetName("parent_id");
  f->SetFieldType(TMyFieldType::myftInteger);
  TMyField* g = child->MyFields().Add();
  g->SetName("code");
  g->SetFieldType(TMyFieldType::myftInteger);
  // Stands first in the collection: GetKeyFields looks through all indexes for a primary one
  // before it settles for a unique one, so "code" must not be chosen.
  TMyIndex* unique = child->MyIndices().Add();
  unique->SetName("ux");
  unique->SetUnique(true);
  unique->Parts().Add()->SetFieldName("code");
  TMyIndex* primary = child->MyIndices().Add();
  primary->SetName("PRIMARY");
  primary->Parts().Add()->SetFieldName("parent_id");
  TMyForeignKey* fk = child->ForeignKeys().Add();
  fk->SetForeignTableName("Parent");
  fk->SetKeyColumns(TStringList{"parent_id"});
  fk->SetForeignKeyColumns(TStringList{"id"});
  TMyTable* parent = db.MyTables().Add();
  parent->SetName("parent");
  TMyField* id = parent->MyFields().Add();
  id->SetName("id");
  id->SetFieldType(TMyFieldType::myftInteger);

  TStringList keys;
  engine.GetKeyFields(*child, keys);
  EXPECT_EQ(keys.ToVector(), std::vector<std::string>{"parent_id"}) << "PRIMARY wins over an earlier unique index";
  EXPECT_TRUE(engine.TableDependsOn(*parent, *child)) << "names compare without case";
  EXPECT_FALSE(engine.TableDependsOn(*child, *parent));

  TStringList lines;
  // With all four flags off the text holds only the tables and their notes. 101106 is 10.11.6 as a
  // number: 10 * 10000 + 11 * 100 + 6.
  engine.BuildDDLScript(db, lines, false, false, false, false, 101106);
  const std::string text = lines.Text();
  const size_t p = text.find("CREATE TABLE `parent`"), c = text.find("CREATE TABLE `child`");
  ASSERT_NE(p, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(p, c) << "the referenced table first";
  // Also fails if a note is written above the child table, since the note would stand between the
  // blank line and CREATE TABLE.
  EXPECT_NE(text.find(";\r\n\r\nCREATE TABLE `child`"), std::string::npos) << text;
}

// The order of the CREATE TABLE statements of tables with the given references ("a>c": a
// has a foreign key to c).
std::vector<std::string> ScriptOrder(const std::vector<std::string>& names, const std::vector<std::string>& refs) {
  TMyDatabase db;
  db.SetName("order");
  db.AssumeServerVersion("10.11.6-MariaDB");
  for (const std::string& n : names) {
    TMyTable* t = db.MyTables().Add();
    t->SetName(n);
    TMyField* f = t->MyFields().Add();
    f->SetName("id");
    f->SetFieldType(TMyFieldType::myftInteger);
  }
  for (const std::string& r : refs) {
    const size_t gt = r.find('>');
    // For "a>c" gt is 1, giving "a" and "c". The left name must be one of names, as the table
    // found is used at once; the right one may be missing from the model.
    TMyForeignKey* fk = db.MyTables().FindByName(r.substr(0, gt))->ForeignKeys().Add();
    fk->SetForeignTableName(r.substr(gt + 1));
    fk->SetKeyColumns(TStringList{"id"});
    fk->SetForeignKeyColumns(TStringList{"id"});
  }
  TStringList lines;
  InitMyEngine().BuildDDLScript(db, lines, false, false, false, false, 101106);
  std::vector<std::string> order;
  const std::string text = lines.Text();
  for (size_t p = text.find("CREATE TABLE `"); p != std::string::npos; p = text.find("CREATE TABLE `", p + 1))
    order.push_back(text.substr(p + 14, text.find('`', p + 14) - p - 14));
  return order;
}

TEST(MyEngine, ScriptOrderOfReferences) {
  struct Case {
    std::vector<std::string> names, refs, expected;
  };
  // In the first case d's reference to itself is dropped, b and d take pass 1, c joins them
  // because b precedes it, and a needs pass 2 because c follows it: b, c, d, a.
  const Case cases[] = {
      // Passes in collection order: a waits for c, which follows it.
      {{"a", "b", "c", "d"}, {"a>c", "c>b", "d>d"}, {"b", "c", "d", "a"}},
      // A table placed earlier in the same pass lets the ones after it follow at once.
      {{"x", "y", "z"}, {"y>x", "z>y"}, {"x", "y", "z"}},
      {{"z", "y", "x"}, {"z>y", "y>x"}, {"x", "y", "z"}},
      // A cycle and what depends on it come last, in collection order; names without case.
      {{"e", "f", "g", "h"}, {"e>F", "f>E", "g>e"}, {"h", "e", "f", "g"}},
      // Two keys to one table, a key to a table the model lacks.
      {{"p", "q"}, {"p>q", "p>q", "q>missing"}, {"q", "p"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptOrder(c.names, c.refs), c.expected) << c.names.front();
}

TEST(MyEngine, ReleaseFreesOnlyItsOwnDatabases) {
  TMyEngine& engine = InitMyEngine();
  // Other tests may have left databases in the shared repository, so counts are compared with this
  // one and not with zero.
  const int before = engine.Repository().MyDatabases().Count();
  TMetaDatabase* made = engine.NewDatabase();
  EXPECT_EQ(engine.Repository().MyDatabases().Count(), before + 1);
  engine.ReleaseDatabase(made);
  EXPECT_EQ(engine.Repository().MyDatabases().Count(), before);
  engine.ReleaseDatabase(nullptr);
  // Lives on the stack, outside the repository: ReleaseDatabase must throw before it disconnects
  // or deletes anything.
  TMyDatabase foreign;
  foreign.SetName("elsewhere");
  try {
    engine.ReleaseDatabase(&foreign);
    ADD_FAILURE() << "a database of another owner is refused";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("'elsewhere'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(engine.Repository().MyDatabases().Count(), before);
}

}  // namespace
