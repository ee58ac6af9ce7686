/*
 * Checks the SQL that the views collection sends and the scripts that a view writes, against a
 * test connection that replays recorded rows or failures. Each test first records answers keyed by
 * the exact query text, then refreshes the collection or asks a view for its dependencies, and
 * compares the result. Because answers are found by their text, the answers for a refresh are
 * recorded under SQL taken from the classes themselves, and a separate test spells out the main
 * queries in full. Server versions 7, 8 and 9 are used where the SQL or the behaviour differs.
 */
#include "MSViews.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// A NULL cell in the recorded rows, as distinct from a cell with empty text.
const Variant N = Variant::Null();

// The cast is to a reference, so a collection of another class throws here instead of giving a
// null pointer to the test.
TMSViews& Views(TTestDatabase& t) {
  return dynamic_cast<TMSViews&>(t->Collection(K::Views));
}

// The queries a whole refresh of the views sends for their columns, indexes, index
// columns, triggers and (before SQL Server 2005) trigger text pieces.
struct TBulk {
  std::string Columns, Indexes, IndexColumns, Triggers, TriggerPieces;
  // Build this before recording answers: it adds a temporary view only to reach its
  // sub-collections, keeps their SQL as strings, and clears the collection again so that the test
  // starts with no views.
  explicit TBulk(TTestDatabase& t) {
    TMSViews& v = Views(t);
    auto* probe = static_cast<TMSView*>(v.Add());
    // The sub-collections are asked for their SQL while the parent counts as refreshing, because
    // the texts wanted are those for all views at once. The flag has to be reset before the real
    // refresh starts.
    v.Refreshing = true;
    Columns = probe->Fields().GetRefreshSQL("", "");
    Indexes = probe->Indices().GetRefreshSQL("", "");
    IndexColumns = IndexColumnsSQL(probe->Indices(), "", true);
    Triggers = probe->Triggers().GetRefreshSQL("", "");
    TriggerPieces = GetDefinitionChunksSQL(probe->Triggers(), "", "");
    v.Refreshing = false;
    v.Clear();
  }
};

TEST(MSViews, Queries) {
  TTestDatabase t9("9.00.3042"), t8("8.00.2039"), t7("7.00.623");
  // A given name and schema become the filter, and no ORDER BY is needed. The first two pieces of
  // the definition come with the row itself, as text and text2.
  EXPECT_EQ(Views(t9).GetRefreshSQL("v", "s"),
            "SELECT o.object_id AS id, o.name, c.encrypted, c.text, c2.text AS text2, u.name AS owner, CAST(p.[value] "
            "AS nvarchar(max)) AS cmt, pr.name AS principal FROM sys.objects o INNER JOIN syscomments c ON c.id = "
            "o.object_id AND c.colid = 1 INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN "
            "sys.database_principals pr ON pr.principal_id = o.principal_id LEFT OUTER JOIN syscomments c2 ON c2.id = "
            "o.object_id AND c2.colid = 2 AND c.number = c2.number LEFT OUTER JOIN sys.extended_properties p ON "
            "p.major_id = o.object_id AND p.minor_id = 0 AND p.name = 'MS_Description' WHERE o.name = N'v' AND "
            "u.name = N's' OPTION (ROBUST PLAN)");
  // Without a name the filter is the object type and the rows are sorted by name and owner. On
  // version 7 the old system tables are read, a status column is added, and there is no comment
  // column.
  EXPECT_EQ(Views(t7).GetRefreshSQL("", ""),
            "SELECT o.id, o.name, o.status, c.encrypted, c.text, c2.text AS text2, u.name AS owner FROM sysobjects o "
            "INNER JOIN syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON c2.id = o.id "
            "AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = o.uid WHERE o.type = 'V' "
            "ORDER BY o.name, u.name OPTION (ROBUST PLAN)");
  // For all views the pieces carry name and owner, so that each can be matched to its view. For a
  // single view, as in the next check, the text alone is enough.
  EXPECT_EQ(Views(t9).GetPiecesSQL("", ""),
            "SELECT c.text, o.name, u.name AS owner FROM syscomments c INNER JOIN sys.objects o ON o.object_id = c.id "
            "INNER JOIN sys.schemas u ON u.schema_id = o.schema_id WHERE c.colid > 2 AND o.type = 'V' ORDER BY "
            "c.colid OPTION (ROBUST PLAN)");
  EXPECT_EQ(Views(t8).GetPiecesSQL("v", "dbo"),
            "SELECT c.text FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = "
            "o.uid WHERE c.colid > 2 AND o.name = N'v' AND u.name = N'dbo' ORDER BY c.colid OPTION (ROBUST PLAN)");
}

TEST(MSViews, WholeRefreshWithIndexAndTrigger) {
  TTestDatabase t("9.00.3042");
  TBulk bulk(t);
  // Queries without a recorded answer return no rows instead of failing, so only those that matter
  // to this test need recording.
  t.Conn->UnknownQueriesEmpty = true;
  // Three cases in one answer: a view with a comment and leading line breaks, one without a
  // comment, and an encrypted one whose texts are NULL.
  t.Conn->Answer(Views(t).GetRefreshSQL("", ""),
                 Text({"id", "name", "encrypted", "text", "text2", "owner", "cmt", "principal"},
                      {{"5", "a", "0", "\r\nCREATE VIEW a WITH SCHEMABINDING AS SELECT ", "x ", "dbo", "view a", "dbo"},
                       {"6", "b", "0", "CREATE VIEW b AS ", "SELECT ", "dbo", N, "dbo"},
                       {"7", "h", "1", N, N, "dbo", N, "dbo"}}));
  // Pieces of both views interleave, in colid order.
  t.Conn->Answer(Views(t).GetPiecesSQL("", ""),
                 Text({"text", "name", "owner"}, {{"FROM t", "a", "dbo"}, {"1", "b", "dbo"}, {" -- end", "a", "dbo"}}));
  t.Conn->Answer(bulk.Columns, Text({"name", "colid", "id", "typename", "length", "prec", "scale", "is_nullable", "cmt",
                                     "tblname", "uname"},
                                    {{"x", "1", "5", "int", "4", "10", "0", "0", "the x", "a", "dbo"}}));
  t.Conn->Answer(bulk.Indexes, Text({"name", "indid", "type", "is_unique", "is_primary_key", "tblname", "uname"},
                                    {{"IX_a", "1", "1", "1", "0", "a", "dbo"}}));
  t.Conn->Answer(bulk.IndexColumns, Text({"name", "indname", "tblname", "uname"}, {{"x", "IX_a", "a", "dbo"}}));
  t.Conn->Answer(
      bulk.Triggers,
      Text({"id", "name", "type", "is_instead_of_trigger", "ins", "text", "tblname", "uname"},
           {{"9", "tr_a", "TR", "1", "1", "CREATE TRIGGER tr_a ON a INSTEAD OF INSERT AS SELECT 1", "a", "dbo"}}));
  Views(t).Refresh();
  ASSERT_EQ(Views(t).Count(), 3);
  TMSView& a = *Views(t).GetItem(0);
  // The definition is text, then text2, then the pieces in colid order: "... AS SELECT " + "x " +
  // "FROM t" + " -- end". The line break in front of CREATE is gone, while the space that ends a
  // piece must survive, or words would run together.
  EXPECT_EQ(a.Def(), "CREATE VIEW a WITH SCHEMABINDING AS SELECT x FROM t -- end");
  EXPECT_EQ(Views(t).GetItem(1)->Def(), "CREATE VIEW b AS SELECT 1");
  EXPECT_EQ(Views(t).GetItem(2)->Def(), "/* encrypted */");
  EXPECT_EQ(Views(t).GetItem(2)->GetCreateSQL(), "/* encrypted */\r\nGO");
  ASSERT_EQ(a.Fields().Count(), 1);
  ASSERT_EQ(a.Indices().Count(), 1);
  ASSERT_EQ(a.Triggers().Count(), 1);
  // Loading must not count as an edit, otherwise every refreshed view would offer an alter script.
  EXPECT_FALSE(a.GetModified());
  EXPECT_TRUE(a.Fields().IsRefreshed());

  // Definition, comments, the trigger, then the index.
  const std::string trigger = a.Triggers().GetItem(0)->GetCreateSQL();
  // The expected trigger and index scripts are taken from the objects themselves, so the check
  // below is about their order and separators and not about their own text.
  const std::string index = a.Indices().GetItem(0)->GetCreateSQL();
  EXPECT_EQ(a.GetCreateSQL(),
            "CREATE VIEW a WITH SCHEMABINDING AS SELECT x FROM t -- end\r\nGO\r\n\r\nEXEC sp_addextendedproperty "
            "'MS_Description', N'view a', 'schema', N'dbo', 'view', N'a'\r\nGO\r\n\r\n" +
                a.Fields().GetItem(0)->GetCommentSQL("x", true) + "\r\n\r\n" + trigger + "\r\n\r\n" + index);
  // An edited definition: ALTER VIEW and the index again (not the trigger).
  a.SetDef("CREATE VIEW a WITH SCHEMABINDING AS SELECT x FROM t WHERE x > 0");
  // The comment was not touched, so the changes hold no comment statement.
  EXPECT_EQ(a.GetChangesSQL(), "ALTER VIEW a WITH SCHEMABINDING AS SELECT x FROM t WHERE x > 0\r\nGO\r\n\r\n" + index);
  EXPECT_EQ(a.GetDropSQL(), "DROP VIEW [dbo].[a]\r\nGO");

  // The database reaches the view's indexes and triggers by its name.
  EXPECT_EQ(t->GetObjectIndices("a", "dbo", false), &a.Indices());
  EXPECT_EQ(t->GetObjectTriggers("a", "dbo", false), &a.Triggers());
}

TEST(MSViews, ColumnsViewByViewWhenTheQueryForAllFails) {
  TTestDatabase t("7.00.623");
  TBulk bulk(t);
  // Twenty views, v10 to v29: more than the number of errors after which the refresh gives up
  // reading columns.
  std::vector<std::vector<Variant>> rows;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "v" + std::to_string(i + 10);
    rows.push_back({std::to_string(i), name, "0", "0", "CREATE VIEW " + name + " AS SELECT 1", N, "dbo"});
  }
  t.Conn->Answer(Views(t).GetRefreshSQL("", ""),
                 Text({"id", "name", "status", "encrypted", "text", "text2", "owner"}, rows));
  t.Conn->Answer(Views(t).GetPiecesSQL("", ""), Text({"text", "name", "owner"}, {}));
  // This failure of the query for all views is what sends the refresh into reading the columns
  // view by view.
  t.Conn->Fail(bulk.Columns, "out of memory");
  // Every view's own columns query is unknown, so fails.
  std::string errors;
  Views(t).OnRefreshErrors = [&](const std::string& text) { errors = text; };
  Views(t).Refresh();
  // All views stay in the collection although none of their columns could be read.
  EXPECT_EQ(Views(t).Count(), 20);
  int lines = 0;
  // Counts the views named in the error text; the search resumes one character after each hit.
  for (size_t p = errors.find("View 'dbo.v"); p != std::string::npos; p = errors.find("View 'dbo.v", p + 1)) ++lines;
  // Twenty views would fail, but the reading stops after the fifteenth error and the closing
  // sentence checked below is added.
  EXPECT_EQ(lines, 15);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test: the
  // first view in order is reported first.
  EXPECT_EQ(errors.rfind("View 'dbo.v10'. No recorded rows for: ", 0), 0u) << errors;
  const std::string end = ".\r\n\r\nRefresh is interrupted because of large number of errors.";
  EXPECT_EQ(errors.substr(errors.size() - end.size()), end);
  // The flag must be down again even after an interrupted refresh, since it describes only a
  // refresh in progress.
  EXPECT_FALSE(Views(t).ReadsColumnsOneByOne());

  // Without a listener the refresh ends with the errors.
  Views(t).OnRefreshErrors = nullptr;
  // The recorded failures still apply, so the same refresh now has nobody to tell and must throw.
  EXPECT_THROW(Views(t).Refresh(), Exception);

  // Before SQL Server 2000 a view's script has no comments, indexes or triggers.
  TMSView& v = *Views(t).GetItem(0);
  v.Fields().Clear();
  EXPECT_EQ(v.GetCreateSQL(), "CREATE VIEW v10 AS SELECT 1\r\nGO");
}

TEST(MSViews, UserTypesOfColumnsAreDependencies) {
  for (const char* version : {"9.00.3042", "8.00.2039"}) {
    TTestDatabase t(version);
    // The general dependency queries then return nothing, so the single entry expected in uses can
    // come only from the column query.
    t.Conn->UnknownQueriesEmpty = true;
    auto* v = static_cast<TMSView*>(Views(t).Add());
    v->SetName("v");
    v->SetSchema("s");
    const bool sys = std::string(version)[0] == '9';
    // The join condition that the two type ids differ keeps user types only. Version 9 takes the
    // type's owner from its schema, while version 8 reports the constant dbo.
    const std::string sql =
        "SELECT t.name, CAST('T' AS char(2)) AS type, " + std::string(sys ? "tu.name" : "CAST('dbo' AS sysname)") +
        " AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj FROM syscolumns c INNER JOIN " +
        (sys ? "sys.objects o ON o.object_id = c.id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN "
               "sys.types t ON c.xusertype = t.user_type_id AND t.system_type_id <> t.user_type_id INNER JOIN "
               "sys.schemas tu ON tu.schema_id = t.schema_id"
             : "sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = o.uid INNER JOIN systypes t ON "
               "c.xusertype = t.xusertype AND t.xtype <> t.xusertype") +
        " WHERE u.name = N's' AND o.name = N'v'";
    t.Conn->Answer(sql, Text({"name", "type", "usrname", "depcolname", "onobj"}, {{"Money", "T", "s", "price", "0"}}));
    TMSDependencyList usedBy, uses;
    v->GetDependencies(usedBy, uses);
    ASSERT_EQ(uses.size(), 1u) << version;
    EXPECT_EQ(uses[0]->ObjectName, "Money");
    EXPECT_EQ(uses[0]->ObjectType, "T");
    // The column that has the type arrives as depcolname and ends up as the dependency's own
    // column name.
    EXPECT_EQ(uses[0]->OwnColumnName, "price");
  }
}

}  // namespace
