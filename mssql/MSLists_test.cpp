/*
 * Tests the trigger and index lists, the grant scripts and the report collection against a
 * recorded connection. A test pairs a query text with the rows it should return, lets the tested
 * code send that query, and compares the resulting objects or SQL with literals. The version
 * string given to the test database decides which catalogue queries are expected, so most
 * expectations hold for one server generation. An answer has to be registered before the call that
 * reads it, and some calls read on demand without a visible refresh.
 */
#include "MSLists.h"

#include <gtest/gtest.h>

#include <fstream>

#include "MSSQLTestSupport.h"
#include "MetaFunx.h"
#include "TestEnv.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

TEST(MSLists, QueriesPerVersion) {
  const struct {
    const char* version;
    // Complete statements compared character by character, so a changed space or column order
    // fails the test. In the index query cmt is the comment of the index itself, while cmt2 comes
    // from an object that has the same name as the index, such as a key constraint.
    std::string triggers, indexes;
  } cases[] = {
      {"9.00.1399",
       "SELECT o.id, o.name, t.name AS tblname, u.name AS owner, t.type, CAST(p.[value] AS nvarchar(max)) AS cmt FROM "
       "sysobjects o INNER JOIN sys.objects t ON t.object_id = o.parent_obj INNER JOIN sys.schemas u ON u.schema_id = "
       "t.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.id AND p.name = 'MS_Description' "
       "WHERE o.type IN ('TR', 'TA') AND t.type IN ('U', 'S', 'V') ORDER BY o.name, t.name, u.name OPTION (ROBUST "
       "PLAN)",
       "SELECT i.name, i.index_id AS id, t.name AS tblname, u.name AS owner, t.type, CAST(p.[value] AS nvarchar(max)) "
       "AS cmt, CAST(p2.[value] AS nvarchar(max)) AS cmt2 FROM sys.indexes i INNER JOIN sys.objects t ON t.object_id "
       "= i.object_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id LEFT OUTER JOIN sys.objects c ON i.name = "
       "c.name LEFT OUTER JOIN sys.extended_properties p ON p.major_id = i.object_id AND p.minor_id = i.index_id AND "
       "p.class = 7 AND p.name = 'MS_Description' LEFT OUTER JOIN sys.extended_properties p2 ON c.object_id = "
       "p2.major_id AND p2.name = 'MS_Description' WHERE i.index_id > 0 AND t.type IN ('U', 'S', 'V') AND LEFT(i.name, "
       "8) <> '_WA_Sys_' ORDER BY i.name, t.name, u.name OPTION (ROBUST PLAN)"},
      {"8.00.2039",
       "SELECT o.id, o.name, t.name AS tblname, u.name AS owner, t.type, t.status, CAST(p.[value] AS nvarchar(4000)) "
       "AS cmt FROM sysobjects o INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers u ON u.uid = t.uid "
       "LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description' WHERE o.type IN ('TR', 'TA') AND "
       "t.type IN ('U', 'S', 'V') ORDER BY o.name, t.name, u.name OPTION (ROBUST PLAN)",
       "SELECT i.name, i.indid AS id, t.name AS tblname, u.name AS owner, t.type, t.status, CAST(p.[value] AS "
       "nvarchar(4000)) AS cmt, CAST(p2.[value] AS nvarchar(4000)) AS cmt2 FROM sysindexes i INNER JOIN sysobjects t "
       "ON "
       "t.id = i.id INNER JOIN sysusers u ON t.uid = u.uid LEFT OUTER JOIN sysobjects c ON i.name = c.name LEFT OUTER "
       "JOIN sysproperties p ON p.id = i.id AND p.smallid = i.indid AND p.type = 6 AND p.name = 'MS_Description' LEFT "
       "OUTER JOIN sysproperties p2 ON c.id = p2.id AND p2.name = 'MS_Description' WHERE i.indid > 0 AND i.indid < 255 "
       "AND t.type IN ('U', 'S', 'V') AND LEFT(i.name, 8) <> '_WA_Sys_' ORDER BY i.name, t.name, u.name OPTION (ROBUST "
       "PLAN)"},
      {"7.00.623",
       "SELECT o.id, o.name, t.name AS tblname, u.name AS owner, t.type, t.status FROM sysobjects o INNER JOIN "
       "sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers u ON u.uid = t.uid WHERE o.type IN ('TR', 'TA') AND "
       "t.type IN ('U', 'S', 'V') ORDER BY o.name, t.name, u.name OPTION (ROBUST PLAN)",
       "SELECT i.name, i.indid AS id, t.name AS tblname, u.name AS owner, t.type, t.status FROM sysindexes i INNER "
       "JOIN "
       "sysobjects t ON t.id = i.id INNER JOIN sysusers u ON t.uid = u.uid LEFT OUTER JOIN sysobjects c ON i.name = "
       "c.name WHERE i.indid > 0 AND i.indid < 255 AND t.type IN ('U', 'S', 'V') AND LEFT(i.name, 8) <> '_WA_Sys_' "
       "ORDER BY i.name, t.name, u.name OPTION (ROBUST PLAN)"},
  };
  // Each case gets its own database, so nothing cached under one version can reach the next.
  for (const auto& c : cases) {
    TTestDatabase t(c.version);
    EXPECT_EQ(t->TriggerList().GetRefreshSQL(), c.triggers) << c.version;
    EXPECT_EQ(t->IndexList().GetRefreshSQL(), c.indexes) << c.version;
  }
}

// Covers how the rows become entries: which triggers count as system objects, which of two
// comments an index shows, and how a search by table, name and owner resolves.
TEST(MSLists, RowsSystemFlagsAndComments) {
  TTestDatabase t("8.00.2039");
  TMSList& triggers = t->TriggerList();
  // The four rows differ in what could mark a trigger as system: the table name dtproperties, a
  // view with a negative status, a user table with a negative status, and a table of type S. The
  // type "U " is padded on purpose, since a blank-padded type must still be taken as U.
  t.Conn->Answer(triggers.GetRefreshSQL(), Text({"id", "name", "tblname", "owner", "type", "status", "cmt"},
                                                {{"11", "tr_dt", "dtproperties", "dbo", "U", "0", Variant::Null()},
                                                 {"12", "tr_v", "v", "dbo", "V", "-1", "view trigger"},
                                                 {"13", "tr_t", "t", "s", "U ", "-5", Variant::Null()},
                                                 {"14", "tr_s", "sysx", "dbo", "S", "0", Variant::Null()}}));
  triggers.Refresh();
  ASSERT_EQ(triggers.Count(), 4);
  // Type U with status 0 would not mark this one; the table name dtproperties does.
  EXPECT_TRUE(triggers.GetItem(0)->GetSystem());
  // On 8.00 the negative status of the view decides. The same kind of row without a status gives
  // the opposite result at the end of this test.
  EXPECT_TRUE(triggers.GetItem(1)->GetSystem());
  EXPECT_FALSE(triggers.GetItem(2)->GetSystem());  // a user table's trigger, whatever its status
  EXPECT_TRUE(triggers.GetItem(3)->GetSystem());
  EXPECT_EQ(triggers.GetItem(1)->Comment, "view trigger");
  EXPECT_EQ(triggers.GetItem(2)->Oid, 13);
  // The qualified name is built from the owner and the trigger name; the table is not part of it.
  EXPECT_EQ(triggers.GetItem(2)->GetQualifiedName(true), "[s].[tr_t]");

  TMSList& indexes = t->IndexList();
  // Two rows share the name IX_Orders_Date on different tables, so only the table prefix in a
  // search can tell them apart. The cmt and cmt2 values cover one comment missing, both present
  // and both empty.
  t.Conn->Answer(indexes.GetRefreshSQL(), Text({"name", "id", "tblname", "owner", "type", "status", "cmt", "cmt2"},
                                               {{"PK_Orders", "1", "Orders", "dbo", "U", "0", Variant::Null(), "key"},
                                                {"IX_Orders_Date", "2", "Orders", "dbo", "U", "0", "own", "other"},
                                                {"IX_Orders_Date", "2", "Lines", "dbo", "U", "0", "", ""}}));
  // When both comments exist the index's own one wins, so "own" is shown and "other" is ignored.
  EXPECT_EQ(indexes.FindItem("Orders.IX_Orders_Date", "dbo")->Comment, "own");
  // With cmt null the comment falls back to cmt2. The search also shows that a bare index name
  // without its table is found, and that an empty owner matches dbo.
  EXPECT_EQ(indexes.FindItem("PK_Orders", "")->Comment, "key");
  EXPECT_EQ(indexes.FindItem("Lines.IX_Orders_Date", "")->TableName, "Lines");
  // A given owner has to match: the same name that was found under dbo yields nullptr under x.
  EXPECT_EQ(indexes.FindItem("Orders.IX_Orders_Date", "x"), nullptr);
  EXPECT_EQ(t.Conn->Statements().size(), 2u);  // read once, on the first search

  // From SQL Server 2005 on the query has no status: a view's trigger is no system object.
  TTestDatabase t9("9.00.1399");
  t9.Conn->Answer(t9->TriggerList().GetRefreshSQL(),
                  Text({"id", "name", "tblname", "owner", "type", "cmt"}, {{"1", "tr", "v", "dbo", "V", ""}}));
  t9->TriggerList().Refresh();
  EXPECT_FALSE(t9->TriggerList().GetItem(0)->GetSystem());
}

// An entry of the flat index list holds only names. GetObject goes from the table name to the
// loaded table and from there to the index object in that table's own collection.
TEST(MSLists, EntryLeadsToItsObject) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"1", "Orders", "dbo", "", "", "0"}}));
  t->Collection(K::Tables).Refresh();
  // Both entries are called IX, but the table Gone is not among the loaded tables, which prepares
  // the nullptr case below.
  t.Conn->Answer(t->IndexList().GetRefreshSQL(),
                 Text({"name", "id", "tblname", "owner", "type"},
                      {{"IX", "2", "Orders", "dbo", "U"}, {"IX", "3", "Gone", "dbo", "U"}}));
  t->IndexList().Refresh();
  // Nothing in the test refreshes the indexes of Orders; GetObject has to load them itself, and
  // this is the answer it reads.
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM indexes WHERE tbl = N'Orders'",
                 ThingRows({{"2", "IX", "dbo", "", "", "0"}}));
  TMSBaseSubItem* index = t->IndexList().GetItem(0)->GetObject();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->Name(), "IX");
  EXPECT_EQ(index->ObjectId, 2);
  EXPECT_EQ(index->Parent()->Name(), "Orders");
  // A table that cannot be found gives nullptr rather than an exception, so callers have to check
  // the result.
  EXPECT_EQ(t->IndexList().GetItem(1)->GetObject(), nullptr);
}

// Grants of a thing whose columns are c0, c1, ...
class TGrants : public TMSItemWithGrants {
 public:
  using TMSItemWithGrants::TMSItemWithGrants;
  // The index is zero-based, whereas the column bits in a grant row start at bit 1, so bit 1 asks
  // for c0 and bit 3 for c2.
  std::string GetColumnName(int index) const override { return "c" + std::to_string(index); }
};

TEST(MSGrants, ObjectAndColumnStatements) {
  TTestDatabase t("8.00.2039", std::make_unique<TThingDatabase>());
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"77", "Orders", "dbo", "", "", "0"}}));
  t->Collection(K::Tables).Refresh();
  auto* orders = static_cast<TThing*>(t->ObjectCollection(K::Tables)->GetItem(0));
  mstest::TRows rows;
  rows.Columns = {{"action", TFieldType::ftInteger},   {"protecttype", TFieldType::ftInteger},
                  {"columns", TFieldType::ftVarBytes}, {"grantor", TFieldType::ftInteger},
                  {"colnum", TFieldType::ftInteger},   {"name", TFieldType::ftWideString}};
  auto bytes = [](std::vector<uint8_t> b) { return Variant::FromBytes(std::move(b)); };
  // The expected text shows the mapping: 193 is SELECT, 197 UPDATE, 196 DELETE and 224 EXECUTE,
  // with 205 as a plain grant, 204 as one with grant option and 206 as a denial. The bitmap 0x0A
  // is binary 1010, bits 1 and 3, hence columns c0 and c2. In 0x03 0xFF bit 0 is set, and that
  // statement gets no column list. Action 999 has no statement and its row drops out.
  rows.Values = {
      {int64_t(197), int64_t(205), Variant::Null(), int64_t(1), int64_t(3), "bob"},
      {int64_t(193), int64_t(205), Variant::Null(), int64_t(1), int64_t(3), "bob"},
      {int64_t(197), int64_t(205), bytes({0x0A}), int64_t(1), int64_t(3), "bob"},
      {int64_t(196), int64_t(206), bytes({0x03, 0xFF}), int64_t(1), int64_t(3), "eve"},
      {int64_t(224), int64_t(204), Variant::Null(), int64_t(1), int64_t(3), "o'k]"},
      {int64_t(999), int64_t(205), Variant::Null(), int64_t(1), int64_t(3), "skipped"},
  };
  // The 77 in the condition is the object id that the tables query returned for Orders.
  t.Conn->Answer(
      "SELECT p.action, p.protecttype, p.columns, p.grantor, MAX(c.colid) AS colnum, u.name FROM sysprotects p INNER "
      "JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = p.id WHERE p.id = 77 GROUP BY p.id, "
      "p.action, p.protecttype, p.columns, p.grantor, u.name",
      rows);
  TGrants grants(orders);
  IMSGrants* intf = nullptr;
  ASSERT_EQ(grants.QueryInterface(kIID_MSGrants, reinterpret_cast<void**>(&intf)), kS_OK);
  std::string text;
  intf->GetGrantsSQL(text);
  // The denial comes first, then grants on the whole object, then the column grant. The two
  // whole-object rows of bob merge into one statement with SELECT ahead of UPDATE, although the
  // UPDATE row was read first; his column row stays apart because it needs a column list. In the
  // name o'k] the bracket is doubled and the quote left as it is, and the script ends on GO
  // without a line break.
  EXPECT_EQ(text,
            "DENY DELETE\r\nON [dbo].[Orders]\r\nTO [eve]\r\nGO\r\n\r\n"
            "GRANT SELECT, UPDATE\r\nON [dbo].[Orders]\r\nTO [bob]\r\nGO\r\n\r\n"
            "GRANT EXECUTE\r\nON [dbo].[Orders]\r\nTO [o'k]]] WITH GRANT OPTION\r\nGO\r\n\r\n"
            "GRANT UPDATE\r\nON [dbo].[Orders] ([c0], [c2])\r\nTO [bob]\r\nGO");

  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM columns WHERE tbl = N'Orders'",
                 ThingRows({{"1", "id", "dbo", "", "", "0"}, {"2", "qty", "dbo", "", "", "0"}}));
  orders->SubCollection(TMSSubObjectKind::Fields)->Refresh();
  TMSTableWithGrants table(orders);
  EXPECT_EQ(table.GetColumnName(1), "qty");
  // The table has two columns, so index 2 is past the end and gives an empty name instead of
  // failing.
  EXPECT_EQ(table.GetColumnName(2), "");
}

TEST(MSReports, StoredReportScripts) {
  TTestDatabase t("9.00.1399");
  t->SetAlias("main's");
  TMSReports& reports = t->MSReports();
  auto* r = static_cast<TMSReport*>(reports.Insert(0));
  // A report of this kind lives in the database table, so its changes are scripted as SQL.
  r->ReportKind = kReportNoFile;
  r->SetName("Sales'");
  EXPECT_EQ(
      r->GetAlterSQL(),
      "INSERT INTO [dbo].[msmreports] (repalias, repname, source)\r\nVALUES (N'main''s', N'Sales''', NULL)\r\nGO");
  // Emptying the change list makes the report look like one already stored, so the next changes
  // come out as UPDATE instead of INSERT.
  r->ChangeList().Clear();
  r->SetName("Sales 2");
  const uint8_t data[] = {0x01, 0xAB};
  r->Content().WriteBuffer(data, 2);
  r->SetModified(true);
  // The rename runs first and looks for the old name; the content update after it must therefore
  // look for the new one. Swapping the two would leave the second statement without a matching
  // row.
  EXPECT_EQ(r->GetAlterSQL(),
            "UPDATE [dbo].[msmreports] SET repname=N'Sales 2' where repname=N'Sales''';\r\n"
            "UPDATE [dbo].[msmreports] SET source=0x01AB where repname=N'Sales 2';");
  r->ChangeList().Add(mk::Dropped, "x");
  // A drop overrides the pending rename and content change: only the DELETE is written.
  EXPECT_EQ(r->GetAlterSQL(), "DELETE FROM [dbo].[msmreports] WHERE repname = N'Sales 2'\r\nGO");
  r->ReportKind = kReportFrf;
  r->SetModified(true);
  // A report kept in a file gives no SQL, even with a drop in the change list and its modified
  // flag set.
  EXPECT_EQ(r->GetAlterSQL(), "");

  const EMSSQLMetaRefreshFail e("Sales", "Shop");
  // The message begins with the UTF-8 bytes of the Cyrillic letter that looks like a C. The
  // literal is split after it because the following "a" is a hexadecimal digit and would be read
  // as part of the escape \xA1.
  EXPECT_STREQ(e.what(),
               "\xD0\xA1"
               "an't find object Sales in the Shop database.");
}

TEST(MSReports, StoredAndFileReports) {
  const std::string dir = testenv::MakeTempDir("msreports");
  // Each file contains its own name, which lets the content checks tell which file was read.
  for (const char* f : {"a.frf", "a.frp", "b.frf", "c.txt", "d.FRF"}) std::ofstream(dir + "/" + f) << f;
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  t->ReportDir = dir;
  TMSReports& reports = t->MSReports();

  // Without the table msmreports only the files are reports.
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"1", "Orders", "dbo", "", "", "0"}}));
  reports.Refresh();
  // Only a.frf, a.frp and b.frf count: c.txt has another extension, and d.FRF is left out because
  // the extension is matched by case.
  ASSERT_EQ(reports.Count(), 3);
  EXPECT_EQ(reports.GetItem(0)->GetName(), "a");
  EXPECT_EQ(reports.GetItem(0)->ReportKind, kReportFrf);
  EXPECT_EQ(reports.GetItem(0)->Content().DataString(), "a.frf");
  EXPECT_EQ(reports.GetItem(1)->ReportKind, kReportFrp);
  EXPECT_EQ(reports.GetItem(2)->GetName(), "b");

  // With it, the stored reports come first, read in a transaction of their own.
  t->Collection(K::Tables).SetRefreshed(false);
  t.Conn->Answer("SELECT id, name, owner, val, cmt, status FROM tables",
                 ThingRows({{"1", "Orders", "dbo", "", "", "0"}, {"2", "msmreports", "dbo", "", "", "0"}}));
  t.Conn->Answer("SELECT TOP 0 * FROM [dbo].[msmreports]\r\nGO", Text({"id", "repalias", "repname", "source"}, {}));
  mstest::TRows stored;
  stored.Columns = {{"id", TFieldType::ftInteger},
                    {"repalias", TFieldType::ftWideString},
                    {"repname", TFieldType::ftWideString},
                    {"source", TFieldType::ftBlob}};
  // One report has content and the other a null source, which must load as empty content and not
  // as an error.
  stored.Values = {{int64_t(1), "m", "Sales", Variant::FromBytes({'x', 'y'})},
                   {int64_t(2), "m", "Stock", Variant::Null()}};
  t.Conn->Answer("SELECT *  FROM [dbo].[msmreports] ORDER BY repname", stored);
  // Clearing the log ensures that the "begin" and "commit" found below belong to this refresh.
  t.Conn->Log.clear();
  reports.Refresh();
  ASSERT_EQ(reports.Count(), 5);
  EXPECT_EQ(reports.GetItem(0)->GetName(), "Sales");
  EXPECT_EQ(reports.GetItem(0)->ReportKind, kReportNoFile);
  EXPECT_EQ(reports.GetItem(0)->Content().DataString(), "xy");
  EXPECT_EQ(reports.GetItem(1)->Content().Size(), 0);
  EXPECT_EQ(reports.GetItem(2)->GetName(), "a");
  // Other entries may precede "begin", so it is searched for, but "commit" must be the last entry:
  // nothing runs after the transaction ends.
  EXPECT_NE(std::find(t.Conn->Log.begin(), t.Conn->Log.end(), "begin"), t.Conn->Log.end());
  EXPECT_EQ(t.Conn->Log.back(), "commit");

  // A file that is gone leaves the list; a stored report that is gone is an error on its own refresh.
  std::remove((dir + "/b.frf").c_str());
  // Five reports become four, with no new query answer registered for it.
  reports.RefreshNames();
  EXPECT_EQ(reports.Count(), 4);
  t.Conn->Answer("SELECT *  FROM [dbo].[msmreports] WHERE repname = N'Sales'", Text({"id"}, {}));
  EXPECT_THROW(reports.GetItem(0)->Refresh(), EMSSQLMetaRefreshFail);

  t.Conn->Close();
  // On a closed connection the refresh throws instead of leaving an empty list that would look
  // like a valid result.
  EXPECT_THROW(RefreshCollectionFromQuery(*t, reports, "SELECT 1", false, 0, nullptr, nullptr), Exception);
}

}  // namespace
