/*
 * Pins the behaviour of the Oracle syntax provider, first through providers asked directly for
 * their settings, name lists and generated texts, then through catalogue lookups. The catalogue
 * tests share a fixture that joins a context, a metadata container and a scripted metadata
 * provider. A test there scripts the answer for an exact SQL text, calls the provider, and
 * compares both the queries recorded and the fields loaded. Expected SQL is matched character for
 * character, so a change in the spacing or clause order of a generated query has to be made here
 * too.
 */
#include "zqOracleSynProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ORACLETestTrees.h"
#include "zqBaseParser.h"
#include "zqBaseScanner.h"
#include "zqMetadataContainer.h"
#include "zqSQL92SynProvider.h"
#include "zqScriptedProvider.h"

namespace {

// Reads only the first part of each qualified name and casts it without a check, so it suits lists
// whose entries start with a token, such as the provider's name lists.
std::vector<std::string> Names(const TSQLQualifiedNamesList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(static_cast<TastToken*>(list.GetItem(i)->Part(0))->Text());
  return out;
}

// The parser code and the join switches are separate results of one version: svOracle11 gives code
// 10, the same as svOracle10, while both join switches turn on from svOracle9.
TEST(OracleProvider, ServerVersionsGiveTheParserItsCodeAndTheJoinSwitches) {
  TzqOracleSyntaxProvider p;
  EXPECT_EQ(p.ServerVersion(), svOracle11);
  TzqSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  const struct {
    TzqQBServerVersionOracle Version;
    int Code;
    bool Joins;
  } cases[] = {{svOracle7, 7, false},
               {svOracle8, 8, false},
               {svOracle9, 9, true},
               {svOracle10, 10, true},
               {svOracle11, 10, true}};
  for (const auto& c : cases) {
    p.SetServerVersion(c.Version);
    // Scanner and parser are built anew after each version change, because the code is handed over
    // when a parser is created. The parser works on a raw pointer to the scanner, so the scanner
    // is declared first and destroyed last.
    auto scanner = p.CreateScanner();
    auto parser = p.CreateParser(scanner.get(), &ctx);
    EXPECT_EQ(parser->ServerVersion, c.Code) << c.Version;
    EXPECT_EQ(p.SupportsJoinSyntax(), c.Joins) << c.Version;
    EXPECT_EQ(p.SupportsCrossJoin(), c.Joins) << c.Version;
  }
  EXPECT_TRUE(p.SupportsOracleOuterJoinSyntax());
  EXPECT_TRUE(p.SupportsNullsOrdering());
  EXPECT_FALSE(p.SupportsDatabases());
  EXPECT_TRUE(p.SupportsSchemas());
  EXPECT_EQ(p.GetDescription(), "Oracle");
  EXPECT_EQ(p.GetQuoteBegin(), "\"");
  EXPECT_EQ(p.GetIdentCaseSens(), icsSensitiveUpperCase);
  ctx.SetSyntaxProvider(nullptr);
}

// A changed version signals a change; the same version signals nothing; a context's parses
// follow the change at once.
TEST(OracleProvider, VersionChangesAreSignalled) {
  ot::TOracle o(svOracle10);
  int changes = 0;
  // The address of the counter is the key under which the handler is added and later removed. The
  // handler also captures the counter by reference, and the counter dies before o does, so the
  // removal at the end of the test must stay.
  o.Provider.OnChangeNotification.Add(&changes, [&](void*) { ++changes; });
  o.Provider.SetServerVersion(svOracle10);
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(o.Ctx.ParseSelectStatement("select * from a join b on 1 = 1"));
  o.Provider.SetServerVersion(svOracle8);
  EXPECT_EQ(changes, 1);
  // The same text on the same context parsed under svOracle10 and now raises, which shows that no
  // parser or setting of the earlier version is still in use.
  EXPECT_THROW(o.Ctx.ParseSelectStatement("select * from a join b on 1 = 1"), EzqSQLError);
  o.Provider.OnChangeNotification.Remove(&changes);
}

TEST(OracleProvider, VersionTexts) {
  TzqOracleSyntaxProvider p;
  const std::pair<const char*, TzqQBServerVersionOracle> accepted[] = {{"7", svOracle7},   {"8i", svOracle8},
                                                                       {"9", svOracle9},   {"10g", svOracle10},
                                                                       {"11", svOracle11}, {"svOracle9", svOracle9}};
  for (const auto& [text, version] : accepted) {
    p.SetServerVersionText(text);
    EXPECT_EQ(p.ServerVersion(), version) << text;
  }
  try {
    p.SetServerVersionText("12c");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "\"12c\" is no Oracle server version (one of 7, 8, 9, 10, 11 or svOracle7 to svOracle11)");
  }
  // The last accepted text set svOracle9, so finding it here proves that a rejected text leaves
  // the version untouched.
  EXPECT_EQ(p.ServerVersion(), svOracle9);
}

TEST(OracleProvider, AssignCopiesTheVersionOnlyFromAnOracleProvider) {
  // A new provider starts at svOracle11, so the svOracle8 expected in a below can only have come
  // from b.
  TzqOracleSyntaxProvider a, b;
  b.SetServerVersion(svOracle8);
  b.DenyIntoClause = true;
  a.Assign(b);
  EXPECT_EQ(a.ServerVersion(), svOracle8);
  EXPECT_TRUE(a.DenyIntoClause);
  TzqSQL92SyntaxProvider other;
  other.DenyIntoClause = false;
  // DenyIntoClause goes from true back to false, so the base settings were copied, while the
  // version stays at svOracle8 because the source has none to give.
  a.Assign(other);
  EXPECT_FALSE(a.DenyIntoClause);
  EXPECT_EQ(a.ServerVersion(), svOracle8);
}

TEST(OracleProvider, NameAndOperatorLists) {
  TzqOracleSyntaxProvider p;
  TzqSQLContext ctx;
  TSQLQualifiedNamesList list(&ctx);
  const std::pair<TzqQBServerVersionOracle, int> counts[] = {
      {svOracle7, 16}, {svOracle8, 16}, {svOracle9, 26}, {svOracle10, 37}, {svOracle11, 37}};
  for (const auto& [version, count] : counts) {
    p.SetServerVersion(version);
    // One list is reused for all versions. It counts 16 after svOracle7 and again 16 after
    // svOracle8, not 32, so the call replaces the contents instead of adding to them.
    p.GetAggregateNames(list);
    EXPECT_EQ(list.Count(), count) << version;
  }
  EXPECT_EQ(Names(list).front(), "Avg");
  // Aggregate names are held as ordinary tokens, whereas the built-in function names checked
  // further down are TastTokenBuiltin.
  EXPECT_FALSE(list.GetItem(0)->Part(0)->Is<TastTokenBuiltin>());
  p.GetCountFunctionNames(list);
  EXPECT_EQ(Names(list), std::vector<std::string>{"Count"});
  // The list still holds "Count" from the call before, so a count of 0 means it was emptied, not
  // merely left alone.
  p.GetAggregateNamesWithoutDistinct(list);
  EXPECT_EQ(list.Count(), 0);
  p.GetBuiltinFunctionNames(list);
  // Stops the test on a wrong count, since front() and back() below need a list that is not empty.
  ASSERT_EQ(list.Count(), 171);
  const std::vector<std::string> builtins = Names(list);
  EXPECT_EQ(builtins.front(), "Abs");
  EXPECT_EQ(builtins.back(), "Value");
  EXPECT_TRUE(list.GetItem(0)->Part(0)->Is<TastTokenBuiltin>());
  // The list this one was taken from spells NLS_InitCap as NLS_InotCap.
  EXPECT_NE(std::find(builtins.begin(), builtins.end(), "NLS_InitCap"), builtins.end());
  EXPECT_EQ(std::find(builtins.begin(), builtins.end(), "NLS_InotCap"), builtins.end());
  TStringList ops;
  p.GetComparisonOperators(ops);
  EXPECT_EQ(ops.CommaText(), "=,<,<=,>,>=,<>,!=,!>,!<");
  p.GetUnionOperators(ops);
  // CommaText puts quotes round "Union All" because of its space; the list item itself has none.
  EXPECT_EQ(ops.CommaText(), "Union,\"Union All\",Intersect,Minus");
}

TEST(OracleProvider, TypesEmptyResultAndPublicSchema) {
  TzqOracleSyntaxProvider p;
  for (const char* sized : {"VARCHAR2", "char", "NChar", "varchar", "nvarchar", "nvarchar2", "RAW"})
    EXPECT_FALSE(p.IsTypeWithoutLength(sized)) << sized;
  // "long raw" contains the sized type "raw" yet counts as having no length, so the whole name is
  // compared, not a part of it.
  for (const char* plain : {"NUMBER", "date", "clob", "long raw"}) EXPECT_TRUE(p.IsTypeWithoutLength(plain)) << plain;
  // Empty columns become "*", and the object gets the alias a. The condition can't hold for any
  // row: ROWNUM starts at 1 and 0<>0 is false.
  EXPECT_EQ(p.GetEmptyResultSQL("", "HR.EMP"), "select * from HR.EMP a where rownum<0 and 0<>0");
  EXPECT_EQ(p.GetEmptyResultSQL("a, b", "t"), "select a, b from t a where rownum<0 and 0<>0");
  TzqSQLContext ctx;
  auto pub = p.GetPublicSchemaName(ctx);
  EXPECT_EQ(pub->Text(), "PUBLIC");
  EXPECT_FALSE(pub->CaseSensitive());
}

TEST(OracleProvider, RegistrationAndExtenders) {
  // Nothing in this test registers the provider, so finding it in the list proves the registration
  // made at start-up.
  bool registered = false;
  auto& all = TzqSyntaxProvidersList::Instance();
  for (int i = 0; i < all.Count(); ++i) registered = registered || all.ClassNameAt(i) == "TzqOracleSyntaxProvider";
  EXPECT_TRUE(registered);
  TzqOracleSyntaxProvider p;
  const std::pair<TastClassRef, TastClassRef> pairs[] = {
      {&TSQLFromQuery::StaticClass(), &ToraSQLFromQueryExtender::StaticClass()},
      {&TSQLFromObject::StaticClass(), &ToraSQLFromObjectExtender::StaticClass()},
      {&ToraSQLFromObjectOnly::StaticClass(), &ToraSQLFromObjectExtender::StaticClass()},
      {&TSQLSubQuerySelectExpression::StaticClass(), &ToraSQLSubQueryExtender::StaticClass()},
      {&TSQLSelectStatement::StaticClass(), &ToraSQLSelectStatementExtender::StaticClass()},
      {&TSQLSubSelectStatement::StaticClass(), nullptr}};
  // The last pair expects null: a sub-select statement gets no extender, although a select
  // statement does.
  for (const auto& [node, extender] : pairs) EXPECT_EQ(p.GetNodeExtenderClass(node, true), extender) << node->Name;
}

// Catalogue queries against recorded answers: the SQL text sent, the fields read, and the
// fallbacks.
class OracleCatalogue : public ::testing::Test {
 protected:
  // The context lives in O and is declared first, so it outlives both the scripted provider and
  // the container that refer to it or are referred to by it.
  ot::TOracle O;
  TScriptedProvider M;
  std::unique_ptr<TzqMetadataContainer> Container;
  const std::vector<std::string> Columns = {"COLUMN_NAME",    "DATA_TYPE",  "CHAR_LENGTH",
                                            "DATA_PRECISION", "DATA_SCALE", "NULLABLE",
                                            "DATA_DEFAULT",   "PK",         "COMMENTS"};
  OracleCatalogue() {
    O.Ctx.SetMetadataProvider(&M);
    Container = std::make_unique<TzqMetadataContainer>(nullptr, &O.Ctx);
    O.Ctx.SetMetadataContainer(Container.get());
    // The views the scripted provider reports as readable; with one of them left out, no fields
    // are loaded.
    M.Readable = {"ALL_TAB_COLUMNS", "ALL_IND_COLUMNS", "ALL_CONSTRAINTS"};
  }
  // The context is detached from the container before the container is freed, and from M before M
  // is destroyed, so it never keeps a pointer to a dead object.
  ~OracleCatalogue() override {
    O.Ctx.SetMetadataContainer(nullptr);
    Container.reset();
    O.Ctx.SetMetadataProvider(nullptr);
  }
  // An empty schema leaves the object without an owner, which selects the lookup by current schema
  // and PUBLIC synonym. The returned pointer is taken before the move and stays owned by the
  // container, so it must not be deleted.
  TzqMetadataObject* Table(const std::string& schema, const std::string& name) {
    auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &O.Ctx);
    if (!schema.empty()) o->SetSchema(NewNode<TastTokenIdentifier>(&O.Ctx, schema, false).get());
    o->SetName(NewNode<TastTokenIdentifier>(&O.Ctx, name, false).get());
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
  // The nine values must keep the order of Columns. The size goes in as CHAR_LENGTH; precision,
  // scale and default are null, and pk is the key position or null.
  std::vector<Variant> Row(const char* name, const char* type, int size, const Variant& pk, const char* nullable) {
    return {Variant(name),   Variant(type),     Variant(int64_t(size)), Variant::Null(),
            Variant::Null(), Variant(nullable), Variant::Null(),        pk,
            Variant("note")};
  }
};

TEST_F(OracleCatalogue, FieldsOfAnOwnedTable) {
  // The quote in O'NEIL is doubled inside the literal. The (+) joins keep columns that have no key
  // position or comment, and as Oracle sorts nulls last, key columns come first, then the rest by
  // COLUMN_ID.
  const std::string sql =
      "select c.COLUMN_NAME, c.DATA_TYPE, c.CHAR_LENGTH, c.DATA_PRECISION, c.DATA_SCALE, c.NULLABLE, c.DATA_DEFAULT, "
      "k.COLUMN_POSITION PK, m.COMMENTS from ALL_TAB_COLUMNS c, (select p.OWNER, p.TABLE_NAME, i.COLUMN_NAME, "
      "i.COLUMN_POSITION from ALL_CONSTRAINTS p, ALL_IND_COLUMNS i where p.CONSTRAINT_TYPE = 'P' and i.INDEX_OWNER = "
      "p.INDEX_OWNER and i.INDEX_NAME = p.INDEX_NAME) k, ALL_COL_COMMENTS m where c.OWNER = 'HR' and c.TABLE_NAME = "
      "'O''NEIL' and k.OWNER(+) = c.OWNER and k.TABLE_NAME(+) = c.TABLE_NAME and k.COLUMN_NAME(+) = c.COLUMN_NAME and "
      "m.OWNER(+) = c.OWNER and m.TABLE_NAME(+) = c.TABLE_NAME and m.COLUMN_NAME(+) = c.COLUMN_NAME order by "
      "k.COLUMN_POSITION, c.COLUMN_ID";
  M.Answer(sql, Columns,
           {Row("ID", "NUMBER", 0, Variant(int64_t(1)), "N"), Row("NAME", "VARCHAR2(40)", 40, Variant::Null(), "Y")});
  TzqMetadataObject* t = Table("HR", "O'NEIL");
  O.Provider.LoadFieldsBySQL(O.Ctx, *t);
  // A name with an owner needs a single query; the PUBLIC synonyms are not asked.
  EXPECT_EQ(M.Queries(), std::vector<std::string>{sql});
  ASSERT_EQ(t->GetFields().GetCount(), 2);
  TzqMetadataField* id = t->GetFields().GetField(0);
  EXPECT_TRUE(id->PrimaryKey());
  EXPECT_FALSE(id->Nullable());
  EXPECT_EQ(id->FieldTypeName(), "NUMBER");
  EXPECT_EQ(id->LongDescription(), "note");
  TzqMetadataField* name = t->GetFields().GetField(1);
  EXPECT_FALSE(name->PrimaryKey());
  EXPECT_TRUE(name->Nullable());
  // The length is cut from the type name: "VARCHAR2(40)" reads as VARCHAR2 with size 40.
  EXPECT_EQ(name->FieldTypeName(), "VARCHAR2");
  EXPECT_EQ(name->Size(), 40);
}

// A name without an owner is Oracle's: the current schema's object, else the PUBLIC synonym.
TEST_F(OracleCatalogue, NameWithoutOwnerLooksInTheCurrentSchemaThenAmongPublicSynonyms) {
  // Both expected texts are built by FieldsQuery itself, so this test checks the restrictions and
  // their order; the full query text is pinned in the test above.
  const std::string own = TzqOracleSyntaxProvider::FieldsQuery(
      "c.OWNER = sys_context('userenv','current_schema') and c.TABLE_NAME = 'EMP'");
  const std::string synonym = TzqOracleSyntaxProvider::FieldsQuery(
      "(c.OWNER, c.TABLE_NAME) in (select s.TABLE_OWNER, s.TABLE_NAME from ALL_SYNONYMS s where s.OWNER = 'PUBLIC' "
      "and s.SYNONYM_NAME = 'EMP')");
  // An answer with columns but no rows means the current schema has no such object, and this is
  // what sends the lookup on to the synonyms.
  M.Answer(own, Columns);
  M.Answer(synonym, Columns, {Row("ID", "NUMBER", 0, Variant(int64_t(1)), "N")});
  TzqMetadataObject* t = Table("", "EMP");
  O.Provider.LoadFieldsBySQL(O.Ctx, *t);
  EXPECT_EQ(M.Queries(), (std::vector<std::string>{own, synonym}));
  ASSERT_EQ(t->GetFields().GetCount(), 1);

  // Clears the log so that the last check sees only the queries of the second lookup. The synonym
  // answer is still scripted, but it must not be asked for once the current schema gives rows.
  M.Sent.clear();
  M.Answer(own, Columns, {Row("X", "DATE", 0, Variant::Null(), "Y")});
  TzqMetadataObject* u = Table("", "EMP");
  O.Provider.LoadFieldsBySQL(O.Ctx, *u);
  EXPECT_EQ(M.Queries(), std::vector<std::string>{own});
  ASSERT_EQ(u->GetFields().GetCount(), 1);
  EXPECT_EQ(u->GetFields().GetField(0)->FieldTypeName(), "DATE");
}

TEST_F(OracleCatalogue, UnreadableViewsLoadNothing) {
  // ALL_CONSTRAINTS is missing, though ALL_TAB_COLUMNS alone could name the columns: one
  // unreadable view is enough for the field query not to be sent.
  M.Readable = {"ALL_TAB_COLUMNS", "ALL_IND_COLUMNS"};
  TzqMetadataObject* t = Table("HR", "EMP");
  EXPECT_NO_THROW(O.Provider.LoadFieldsBySQL(O.Ctx, *t));
  EXPECT_TRUE(M.Queries().empty());
  EXPECT_EQ(t->GetFields().GetCount(), 0);
}

TEST_F(OracleCatalogue, ConnectedServerAndFallbacks) {
  M.Answer("select * from sys.V_$VERSION at where RowNum<2", {"BANNER"},
           {{Variant("Oracle Database 11g Enterprise Edition")}});
  // The result follows the banner: 2 when it names Oracle, 1 when it names another server, and 3
  // when the provider can't execute SQL, even though an answer is still scripted.
  EXPECT_EQ(O.Provider.IsSupportConnectedServer(O.Ctx), 2);
  M.Answer("select * from sys.V_$VERSION at where RowNum<2", {"BANNER"}, {{Variant("PostgreSQL")}});
  EXPECT_EQ(O.Provider.IsSupportConnectedServer(O.Ctx), 1);
  M.ExecuteSQL = false;
  EXPECT_EQ(O.Provider.IsSupportConnectedServer(O.Ctx), 3);
  // Execution has to be on again here, since the default schema is read with a query.
  M.ExecuteSQL = true;
  M.Answer("select sys_context('userenv','current_schema') from dual", {"S"}, {{Variant("HR")}});
  TSQLIdentifiersCollection schemas(&O.Ctx);
  O.Provider.GetDefaultSchemaNames(O.Ctx, schemas);
  ASSERT_EQ(schemas.GetCount(), 1);
  EXPECT_EQ(schemas.GetItem(0)->Text(), "HR");
}
}  // namespace
