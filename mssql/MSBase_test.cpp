/*
 * Tests the metadata items and collections against a scripted connection. A test registers a
 * result set for an exact SQL text with Conn->Answer, makes the code read it, then checks the item
 * state, the generated script or the connection's log. Expected statements are therefore compared
 * character by character, blanks and line ends included. The small classes further down fill in
 * just enough of the abstract bases to reach the shared code for definitions and bindings.
 */
#include "MSBase.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The cast is unchecked, so the database must build a TThings for the kind asked for; the tests
// here use it with TThingDatabase and Tables, Views or Users.
TThings& Things(TMSDatabase& db, K kind = K::Tables) {
  return static_cast<TThings&>(db.Collection(kind));
}

TThing* AddThing(TThings& things, const std::string& schema, const std::string& name) {
  auto* t = static_cast<TThing*>(things.Add());
  t->SetName(name);
  t->SetSchema(schema);
  return t;
}

// Loads one thing as if read from the catalogue: no change pending.
TThing* LoadedThing(TTestDatabase& t, const std::string& name, const std::string& comment = "") {
  // An empty comment is sent as NULL, the way a row without a comment arrives, so the item counts
  // as never having had one.
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"7", name, "dbo", "v1", comment.empty() ? Variant::Null() : Variant(comment), "0"}}));
  Things(*t).Refresh();
  // The answer holds one row, so item 0 is the one just read. A second call on the same database
  // puts another item there; don't go on using the pointer from the first call.
  return Things(*t).Get(0);
}

TEST(MSBaseFind, ByNameAndSchema) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  TThings& tables = Things(*t);
  // The order of adding matters: x.T comes first and dbo.t stands before dbo.T, so a search that
  // took the first match or ignored case would return the wrong item.
  TThing* xT = AddThing(tables, "x", "T");
  AddThing(tables, "dbo", "t");
  TThing* dboT = AddThing(tables, "dbo", "T");
  // An empty schema prefers dbo, while a given schema must match: "y" finds nothing although T
  // exists in two others.
  EXPECT_EQ(tables.FindItem("T", "", false), dboT);
  EXPECT_EQ(tables.FindItem("T", "x", false), xT);
  EXPECT_EQ(tables.FindItem("T", "y", false), nullptr);

  TThings& views = Things(*t, K::Views);
  AddThing(views, "x", "t");
  TThing* yt = AddThing(views, "y", "t");
  // With true the case is ignored, so "T" matches both x.t and y.t. Neither is in dbo, and the one
  // added later is returned.
  EXPECT_EQ(views.FindItem("T", "", true), yt);
  EXPECT_EQ(views.FindItem("T", "", false), nullptr);

  // In a collection with schemas the text is owner.name; a name with a dot of its own is
  // tried with the first part taken into the schema.
  TThing* dotted = AddThing(tables, "a.b", "c");
  EXPECT_EQ(FindItemByText(tables, "x.T"), xT);
  // Here the schema is "a.b" and the name "c"; splitting at the first dot, into "a" and "b.c",
  // would find nothing.
  EXPECT_EQ(FindItemByText(tables, "a.b.c"), dotted);
  EXPECT_EQ(FindItemByText(tables, "T"), dboT);

  // Without schemas (the users) "name (owner)" names the owner; "(dbo)" finds only the whole text.
  TThings& users = Things(*t, K::Users);
  EXPECT_FALSE(users.UsesSchemas());
  TThing* orders = AddThing(users, "sales", "Orders");
  TThing* whole = AddThing(users, "", "Orders (dbo)");
  EXPECT_EQ(FindItemByText(users, "Orders (sales)"), orders);
  EXPECT_EQ(FindItemByText(users, "Orders (dbo)"), whole);
  // With the exact text gone, Orders of sales is still there, but "(dbo)" must not settle for an
  // item of another owner.
  users.Delete(whole->Index());
  EXPECT_EQ(FindItemByText(users, "Orders (dbo)"), nullptr);
}

TEST(MSBaseFind, SplitNameAndOwner) {
  // The split is at the last " (" and needs a closing bracket at the very end: "a (b (c))" gives
  // "a (b" and "c)". "a (b) c" does not end in a bracket and "(x)" has no name in front, so both
  // stay whole and get the owner dbo.
  const struct {
    std::string text, name, owner;
  } cases[] = {{"Orders (sales)", "Orders", "sales"}, {"Orders", "Orders", "dbo"}, {"(x)", "(x)", "dbo"},
               {"a (b) c", "a (b) c", "dbo"},         {"a (b (c))", "a (b", "c)"}, {"", "", "dbo"}};
  for (const auto& c : cases) {
    std::string name, owner;
    SplitNameAndOwner(c.text, name, owner);
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(owner, c.owner) << c.text;
  }
}

TEST(MSBaseRefresh, FullAndNamesOnly) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  TThings& things = Things(*t);
  // The rows cover the edge cases: a comment with trailing blanks, which are cut on loading, NULL
  // comments, and status -1, which marks a system object where 0 does not.
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"1", "a", "dbo", "va", "first  ", "0"},
                            {"2", "b", "dbo", "vb", Variant::Null(), "-1"},
                            {"3", "c", "s", "vc", Variant::Null(), "0"},
                            {"4", "d", "s", "vd", Variant::Null(), "0"},
                            {"5", "e", "s", "ve", Variant::Null(), "0"}}));
  things.Refresh();
  ASSERT_EQ(things.Count(), 5);
  EXPECT_EQ(things.Get(0)->Value, "va");
  EXPECT_EQ(things.Get(0)->GetComment(), "first");
  // This keeps what the server had, apart from the current text; the comment scripts depend on it.
  EXPECT_TRUE(things.Get(0)->HadComment());
  EXPECT_FALSE(things.Get(0)->GetIsSystem());
  EXPECT_TRUE(things.Get(1)->GetIsSystem());
  EXPECT_EQ(things.Get(2)->Schema(), "s");
  EXPECT_EQ(things.Get(4)->ObjectId, 5);
  // Loading goes through the same fields as editing but must leave no pending change, or a fresh
  // list would produce scripts.
  EXPECT_FALSE(things.GetModified());
  EXPECT_FALSE(things.Get(0)->GetModified());

  // Three rows by names: a stays the same object, the items the server no longer has go.
  TThing* a = things.Get(0);
  // The same statement gets a new answer. Its first row carries a different val, to show that a
  // names-only refresh leaves loaded details alone.
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"1", "a", "dbo", "changed", Variant::Null(), "0"},
                            {"3", "c", "s", "vc", Variant::Null(), "0"},
                            {"9", "z", "s", "vz", Variant::Null(), "0"}}));
  things.RefreshNames();
  ASSERT_EQ(things.Count(), 3);
  // Compares pointers, not contents: code that holds an item must still be able to use it after
  // the names were read again.
  EXPECT_EQ(things.Get(0), a);
  EXPECT_EQ(a->Value, "va");  // names only: the rest of the row is not read
  EXPECT_EQ(things.Get(1)->Name(), "c");
  EXPECT_EQ(things.Get(2)->Name(), "z");
  EXPECT_FALSE(things.Get(2)->GetModified());
}

TEST(MSBaseRefresh, OneObject) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  TThing* thing = LoadedThing(t, "O'Hara");
  // A local edit that the refresh has to discard together with its change mark.
  thing->SetValue("local");
  // One object is read with the list's own statement plus a filter on name and owner. The quote in
  // the name must be doubled here, or the literal would end early.
  const std::string sql =
      "SELECT id, name, owner, val, cmt, status FROM tables WHERE name = N'O''Hara' AND owner = N'dbo'";
  t.Conn->Answer(sql, ThingRows({{"7", "O'Hara", "dbo", "server", Variant::Null(), "0"}}));
  thing->Refresh();
  EXPECT_EQ(thing->Value, "server");
  EXPECT_EQ(thing->ChangedAspects(), 0);
  EXPECT_FALSE(thing->GetModified());

  // No row for the filter means the object was dropped on the server; this is reported with an
  // exception, not by keeping the old values.
  t.Conn->Answer(sql, ThingRows({}));
  try {
    thing->Refresh();
    FAIL() << "a vanished object was read";
  } catch (const ENoItem& e) {
    // The message shows the plain name, without the doubled quote of the SQL literal.
    EXPECT_STREQ(e.what(), "Item 'O'Hara' is not found in collection.");
  }
}

TEST(MSBaseComments, AddUpdateDrop) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  TThing* thing = LoadedThing(t, "t", "old");
  // Blanks alone count as no comment. As the server has one ("old"), the script drops the
  // property.
  thing->SetComment("   ");
  EXPECT_EQ(thing->GetComment(), "");
  EXPECT_TRUE(thing->AspectChanged(0));
  EXPECT_EQ(thing->GetChangesSQL(),
            "EXEC sp_dropextendedproperty 'MS_Description', 'schema', N'dbo', 'thing', N't'\r\nGO");
  // The script is chosen against the server's state, not the previous edit: nothing was applied
  // since the drop script, so "old" still exists and this is an update, not an add.
  thing->SetComment("O'Hara's");
  EXPECT_EQ(thing->GetChangesSQL(),
            "EXEC sp_updateextendedproperty 'MS_Description', N'O''Hara''s', 'schema', N'dbo', 'thing', N't'\r\nGO");

  TThing* plain = LoadedThing(t, "u");
  // Loaded without a comment, so the property has to be added; sp_updateextendedproperty fails on
  // one that does not exist.
  plain->SetComment("new");
  EXPECT_EQ(plain->GetChangesSQL(),
            "EXEC sp_addextendedproperty 'MS_Description', N'new', 'schema', N'dbo', 'thing', N'u'\r\nGO");

  // SQL Server 7.0 has no extended properties, so a changed comment gives an empty script there.
  TTestDatabase old("7.00.623", std::make_unique<TThingDatabase>());
  TThing* seven = LoadedThing(old, "t", "old");
  seven->SetComment("x");
  EXPECT_EQ(seven->GetChangesSQL(), "");
}

TEST(MSBaseComments, NewItemTakesTheUsersSchemaOnSQL2000) {
  TTestDatabase t("8.00.2039", std::make_unique<TThingDatabase>());
  t.Conn->Answer(
      "SELECT USER AS usr, SYSTEM_USER AS lgn, SERVERPROPERTY('MachineName') AS host, "
      "SERVERPROPERTY('InstanceName') AS instance",
      Text({"usr", "lgn", "host", "instance"}, {{"bob", "sa", "srv", Variant::Null()}}));
  // Must run before the script is asked for: it supplies the user name "bob" that stands in for
  // the empty schema.
  t->ReadServerFacts();
  TThing* thing = AddThing(Things(*t), "", "n");
  thing->SetComment("c");
  EXPECT_EQ(thing->GetCommentSQL("n", false),
            "EXEC sp_addextendedproperty 'MS_Description', N'c', 'schema', N'bob', 'thing', N'n'\r\nGO");
  // After the script was built, the item itself reports the schema that the script used.
  EXPECT_EQ(thing->Schema(), "bob");
}

TEST(MSBaseChanges, ScriptInOrderAndApply) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  TThing* thing = LoadedThing(t, "old");
  thing->SetName("a]b'c");
  thing->SetValue("v2");
  // The rename comes first and names the old object; ALTER then uses the new name. The new name in
  // sp_rename is a plain string, so only the quote is doubled; inside brackets only "]" is
  // doubled, giving [a]]b'c].
  EXPECT_EQ(thing->GetChangesSQL(),
            "EXEC sp_rename N'[dbo].[old]', N'a]b''c', 'OBJECT'\r\nGO\r\n\r\nALTER THING [dbo].[a]]b'c] AS v2\r\nGO");

  // Not confirmed: rolled back, and the changes stay pending.
  t.Conn->Log.clear();
  // Refuses only the commit question: rfind with position 0 matches at the start of the text
  // alone, and any other question gets a yes.
  t->OnConfirm = [](const std::string& q) { return q.rfind("Commit transaction?\r\n\r\nEXEC sp_rename", 0) != 0; };
  EXPECT_THROW(thing->ApplyChanges(), ETransactionRollback);
  EXPECT_TRUE(thing->GetModified());
  // Begin, two batches, rollback. The script is cut at its GO lines, which are not sent
  // themselves, and the blank lines between the batches stay at the head of the second one.
  ASSERT_EQ(t.Conn->Log.size(), 4u);
  EXPECT_EQ(t.Conn->Log[0], "begin");
  EXPECT_EQ(Trim(t.Conn->Log[1]), "exec: EXEC sp_rename N'[dbo].[old]', N'a]b''c', 'OBJECT'");
  EXPECT_EQ(Trim(t.Conn->Log[2]), "exec: \r\n\r\nALTER THING [dbo].[a]]b'c] AS v2");
  EXPECT_EQ(t.Conn->Log[3], "rollback");

  t.Conn->Log.clear();
  t->OnConfirm = [](const std::string&) { return true; };
  thing->SetComment("note");
  // The rename and the new value are still pending from the refused attempt and go out together
  // with the comment.
  thing->ApplyChanges();
  EXPECT_EQ(t.Conn->Log.back(), "commit");
  EXPECT_FALSE(thing->GetModified());
  EXPECT_EQ(thing->ChangedAspects(), 0);
  // Applying also moves the remembered server state on, so the next comment change would be an
  // update rather than an add.
  EXPECT_TRUE(thing->HadComment());
}

TEST(MSBaseText, JoinsAndPaths) {
  // The first argument is the major version, where 0 gives the 2005 form. An empty minor id leaves
  // out that condition, and kind 0 leaves out the class or type. The same kind maps to different
  // numbers per version: 5 becomes class 7 on 2005 but type 6 on 2000.
  const struct {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"2005 object", CommentJoinText(9, "o.id", "0", 1),
       " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.id AND p.minor_id = 0 AND p.class = 1 AND "
       "p.name = 'MS_Description'"},
      {"2005 index without minor id", CommentJoinText(0, "i.id", "", 5),
       " LEFT OUTER JOIN sys.extended_properties p ON p.major_id = i.id AND p.class = 7 AND p.name = "
       "'MS_Description'"},
      {"2000 index", CommentJoinText(8, "i.id", "i.indid", 5),
       " LEFT OUTER JOIN sysproperties p ON p.id = i.id AND p.smallid = i.indid AND p.type = 6 AND p.name = "
       "'MS_Description'"},
      {"2000 any object", CommentJoinText(8, "o.id", "0", 0),
       " LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 AND p.name = 'MS_Description'"},
      {"2000 user", CommentJoinText(8, "u.uid", "", 7),
       " LEFT OUTER JOIN sysproperties p ON p.id = u.uid AND p.type = 2 AND p.name = 'MS_Description'"},
      {"7.0 has none", CommentJoinText(7, "o.id", "0", 1), ""},
      {"schema join 2005", SchemaJoinText(9, "u", "o"), " JOIN sys.schemas u ON u.schema_id = o.schema_id"},
      {"schema join 2000", SchemaJoinText(8, "u", "o"), " JOIN sysusers u ON u.uid = o.uid"},
      {"object join 2005", ObjectJoinText(9, "t", "c.id"), " JOIN sys.objects t ON t.object_id = c.id"},
      {"object join 7.0", ObjectJoinText(7, "t", "c.id"), " JOIN sysobjects t ON t.id = c.id"},
      {"comment value 2005", CommentValueText(9), "CAST(p.[value] AS nvarchar(max))"},
      {"comment value 2000", CommentValueText(8, "p2"), "CAST(p2.[value] AS nvarchar(4000))"},
      {"path of three", BracketPath("asm", "ns.Class", "M]"), "[asm].[ns.Class].[M]]]"},
      {"path of one", BracketPath("asm", "", "M"), "[asm]"},
      {"owner part", ExtractOwnerPart("fn(a.b)"), ""},
  };
  // In the path rows an empty part ends the path, so "M" after it is dropped, and "M]" becomes
  // [M]]]: the doubled bracket plus the closing one. In "fn(a.b)" the dot is inside the
  // parentheses and so does not separate an owner.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  const struct {
    std::string code;
    TMSUserType type;
  } users[] = {{"U", TMSUserType::msutNTUser},  {"G", TMSUserType::msutNTGroup},     {"R", TMSUserType::msutSqlRole},
               {"A", TMSUserType::msutAppRole}, {"C", TMSUserType::msutCertificate}, {"K", TMSUserType::msutAssymKey},
               {"S", TMSUserType::msutSSUser},  {"", TMSUserType::msutSSUser}};
  // An empty code falls back to the same type as "S".
  for (const auto& u : users) EXPECT_EQ(UserTypeByCode(u.code), u.type) << u.code;
}

// The smallest concrete item with a definition. Its overrides do nothing, so the results come from
// the base class's handling of the text.
class TDefThing : public TMSItemWDef {
 public:
  void LoadFromDataSet(TDataSet&, bool) override {}
  std::string GetDropSQL(const std::string& = "") const override { return {}; }
  std::string GetAlterSQL(const std::string&) const override { return {}; }
};

TEST(MSBaseDefinition, RenameReplacesTheNameInTheDefinition) {
  // Only the name after CREATE VIEW is replaced, with its brackets or schema kept. Comments,
  // string literals and aliases that read "v" stay, and "vv" is left alone because the whole name
  // has to match.
  const struct {
    std::string def, want;
  } cases[] = {
      {"CREATE VIEW v AS SELECT 'v' AS v", "CREATE VIEW w AS SELECT 'v' AS v"},
      {"/* v */ CREATE VIEW [v] AS SELECT 1", "/* v */ CREATE VIEW [w] AS SELECT 1"},
      {"-- v\r\nCREATE VIEW dbo.v AS SELECT 1", "-- v\r\nCREATE VIEW dbo.w AS SELECT 1"},
      {"CREATE VIEW vv AS SELECT 1", "CREATE VIEW vv AS SELECT 1"},
  };
  for (const auto& c : cases) {
    TDefThing d;
    d.SetName("v");
    d.SetDef(c.def);
    // The replacement happens in this call, which is why the old name and the definition have to
    // be set before it.
    d.SetName("w");
    EXPECT_EQ(d.Def(), c.want) << c.def;
  }
  TDefThing d;
  d.SetDef("create view x as select 1");
  // Only the leading keyword is exchanged, whatever its case; the rest of the text keeps its
  // spelling.
  EXPECT_EQ(d.GetAlterText(d.Def()), "ALTER view x as select 1\r\nGO");
}

// An item that can be bound to columns and types. Create uses the item's current name, while drop
// uses the name passed in, so the two can differ when an object is recreated under a new name.
class TBound : public TMSItemWithBinds {
 public:
  void LoadFromDataSet(TDataSet&, bool) override {}
  std::string GetCreateSQL() const override {
    return "CREATE DEFAULT " + OwnerQualifiedName(GetName(), Schema(), false) + " AS 0\r\nGO";
  }
  std::string GetDropSQL(const std::string& name = "") const override {
    return "DROP DEFAULT " + OwnerQualifiedName(name, Schema(), false) + "\r\nGO";
  }
  std::string GetAlterSQL(const std::string&) const override { return {}; }
};

// Supplies made-up query texts that serve only as keys for the scripted answers; its items are
// added by hand, so the refresh statement can be empty.
class TBounds : public TMSItemsWithBindsCollection {
 public:
  explicit TBounds(TPersistent* owner) : TMSItemsWithBindsCollection(owner, TMetaItemClass::Of<TBound>()) {}
  std::string GetRefreshSQL(const std::string&, const std::string&) const override { return {}; }
  std::string GetDependentsSQL(const std::string& name, const std::string& schema) const override {
    return "DEPENDENTS " + NQuoted(schema) + "." + NQuoted(name);
  }
  std::string GetBoundColumnsSQL(const std::string& name, const std::string& schema) const override {
    return "BOUND " + NQuoted(schema) + "." + NQuoted(name);
  }
};

class TBoundDatabase : public TMSDatabase {
 protected:
  // Replaces the Defaults collection alone; other kinds come from the base class.
  std::unique_ptr<TRefreshableMetaCollection> CreateCollection(TMSCollectionKind kind) override {
    if (kind == K::Defaults) return std::make_unique<TBounds>(this);
    return TMSDatabase::CreateCollection(kind);
  }
};

TEST(MSBaseBindings, ReusedForTwoSecondsThenReadAgain) {
  uint32_t tick = 10000;
  // Replaces the clock with a local variable, so the test can move time to the exact limit without
  // waiting.
  SetMetaTickSource([&tick] { return tick; });
  TTestDatabase t("9.00.1399", std::make_unique<TBoundDatabase>());
  auto& defaults = static_cast<TBounds&>(t->Collection(K::Defaults));
  auto* d = static_cast<TBound*>(defaults.Add());
  d->SetName("zero");
  d->SetSchema("dbo");
  // Drops the marks left by setting name and schema, so the item looks like one read from the
  // server.
  d->ChangeList().Clear();
  t.Conn->Answer(
      "DEPENDENTS N'dbo'.N'zero'",
      Text({"name", "type", "usrname", "colname", "onobj"},
           {{"Orders", "U", "dbo", "qty", "1"}, {"Money", "T", "dbo", "", "1"}, {"Items", "U", "s", "n", "1"}}));
  t.Conn->Answer("BOUND N'dbo'.N'zero'", Text({"usrname", "name", "colname"}, {{"dbo", "Lines", "amount"}}));

  const std::string script =
      d->GetRecreateSQL("zero", "EXEC sp_bindefault N'%s', N'%s'\r\nGO", "EXEC sp_unbindefault N'%s'\r\nGO");
  // Bindings are removed before the drop, because SQL Server refuses to drop a default that is
  // still bound, and are restored in the same order after the create. Money, a type, is written
  // without schema or column. The column from the second query is only unbound, at the end.
  EXPECT_EQ(script,
            "EXEC sp_unbindefault N'[s].[Items].[n]'\r\nGO\r\n\r\n"
            "EXEC sp_unbindefault N'[dbo].[Orders].[qty]'\r\nGO\r\n\r\n"
            "EXEC sp_unbindefault N'[Money]'\r\nGO\r\n\r\n"
            "DROP DEFAULT [dbo].[zero]\r\nGO\r\n\r\n"
            "CREATE DEFAULT [dbo].[zero] AS 0\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'zero', N'[s].[Items].[n]'\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'zero', N'[dbo].[Orders].[qty]'\r\nGO\r\n\r\n"
            "EXEC sp_bindefault N'zero', N'[Money]'\r\nGO\r\n\r\n"
            "EXEC sp_unbindefault N'[dbo].[Lines].[amount]'\r\nGO");
  // One statement for the dependents and one for the bound columns.
  EXPECT_EQ(t.Conn->Statements().size(), 2u);

  // At 1999 ticks the bindings still count as fresh, at 2000 they no longer do. The scripts are
  // ignored here; the calls only show whether the server is asked again, which takes the count
  // from 2 to 4.
  tick += 1999;
  EXPECT_TRUE(d->IsBindingsFresh());
  d->GetRecreateSQL("zero", "%s %s", "%s");
  EXPECT_EQ(t.Conn->Statements().size(), 2u);
  tick += 1;
  EXPECT_FALSE(d->IsBindingsFresh());
  d->GetRecreateSQL("zero", "%s %s", "%s");
  EXPECT_EQ(t.Conn->Statements().size(), 4u);
  // The tick source outlives the test and refers to its local variable, so it must be taken out
  // before that goes away.
  SetMetaTickSource(nullptr);
}

}  // namespace
