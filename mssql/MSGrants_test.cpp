/*
 * Checks how TMSGrants reads a principal's permissions from canned catalogue rows and how it turns
 * changed states into statements. The two row tests register an answer under the exact query text,
 * call RefreshGrants on a user made by Principal and compare the grants that come out. The
 * statement test sets the states by hand and compares the text, then goes through the principal's
 * own change and apply path.
 */
#include "MSGrants.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"
#include "MSUsers.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

const Variant N = Variant::Null();

// A principal of the database, as if read from the catalogue.
TMSUser& Principal(TTestDatabase& t, const std::string& name, int32_t id) {
  auto* user = static_cast<TMSUser*>(dynamic_cast<TMSUsers&>(t->Collection(K::Users)).Add());
  user->SetName(name);
  user->ObjectId = id;
  // Whatever adding and naming the user recorded is dropped, because the check of GetChangesSQL
  // expects the permission statements alone.
  user->ChangeList().Clear();
  return *user;
}

TEST(MSGrants, Rows2005) {
  TTestDatabase t("9.00.3042");
  TMSUser& u = Principal(t, "u", 5);
  const std::string sql = TMSGrants::RefreshSQL2005(5);
  const std::string first =
      "SELECT p.class AS objclass, p.major_id, p.minor_id, p.grantor_principal_id, p.type, p.state, o.name AS "
      "objname, o.type AS objtype, o.schema_id AS schid, s.name AS schname, c.name AS colname FROM "
      "sys.database_permissions AS p LEFT JOIN sys.objects AS o ON p.major_id = o.object_id LEFT JOIN "
      "sys.schemas AS s ON o.schema_id = s.schema_id LEFT JOIN sys.columns AS c ON p.minor_id <> 0 AND "
      "p.major_id = c.object_id AND p.minor_id = c.column_id WHERE p.class = 1 AND p.grantee_principal_id = "
      "5\r\nUNION\r\nSELECT";
  EXPECT_EQ(sql.substr(0, first.size()), first);
  EXPECT_NE(sql.find("LEFT JOIN sys.xml_schema_collections AS o ON p.major_id = o.xml_collection_id LEFT JOIN "
                     "sys.schemas AS s ON o.schema_id = s.schema_id WHERE p.class = 10 AND p.grantee_principal_id = 5"
                     "\r\n ORDER BY objclass, major_id, minor_id"),
            std::string::npos);
  // Nine rows give six grants: the first three share class 1 and id 100 and become one, with the
  // UP row going to its column price. The XX row adds nothing to that grant, and the other five
  // rows make one grant each.
  t.Conn->Answer(sql, Text({"objclass", "major_id", "minor_id", "grantor_principal_id", "type", "state", "objname",
                            "objtype", "schid", "schname", "colname"},
                           {{"1", "100", "0", "1", "SL", "G", "t", "U", "1", "dbo", N},
                            {"1", "100", "0", "1", "IN", "D", "t", "U", "1", "dbo", N},
                            {"1", "100", "2", "1", "UP", "W", "t", "U", "1", "dbo", "price"},
                            {"1", "100", "0", "1", "XX", "G", "t", "U", "1", "dbo", N},  // not ours
                            {"3", "7", "0", "1", "AL", "G", "sales", N, N, N, N},
                            {"4", "7", "0", "1", "IM", "G", "r", "R", N, N, N},
                            {"4", "9", "0", "1", "IM", "G", "DOM\\g", "G", N, N, N},
                            {"6", "11", "0", "1", "RF", "G", "Money", N, "5", "sales", N},
                            {"10", "12", "0", "1", "RF", "G", "Orders", N, "5", "sales", N}}));
  u.RefreshGrants();
  TMSGrants& g = u.Grants();
  ASSERT_EQ(g.Count(), 6);
  // Sorted by object name, class and schema; a schema and a role with one id are two grants.
  std::vector<std::string> securables;
  for (int i = 0; i < g.Count(); ++i) securables.push_back(g[i].SecurableText());
  EXPECT_EQ(securables, std::vector<std::string>({"USER::[DOM\\g]", "TYPE::[sales].[Money]",
                                                  "XML SCHEMA COLLECTION::[sales].[Orders]", "ROLE::[r]",
                                                  "SCHEMA::[sales]", "[dbo].[t]"}));
  TMSGrant& table = g[5];
  // Index 0 is SELECT, 1 INSERT and 4 UPDATE. State letter G loads as 2, D as 1 and W as 3.
  EXPECT_EQ(table.Loaded[0], 2);
  EXPECT_EQ(table.Loaded[1], 1);
  ASSERT_EQ(table.Columns.size(), 1u);
  EXPECT_EQ(table.Columns[0].Column, "price");
  EXPECT_EQ(table.Columns[0].Current[4], 3);
  EXPECT_EQ(g.GetSQL(), "");  // nothing changed
}

TEST(MSGrants, StatementsFromLoadedToWanted) {
  TTestDatabase t("9.00.3042");
  TMSUser& u = Principal(t, "u", 5);
  TMSGrants& grants = u.Grants();
  TMSGrant& g = grants.Add();
  g.ObjectName = "t";
  g.SchemaName = "dbo";
  // All fourteen granted, two of them newly: the two are named (ALL on a table would
  // grant five permissions, not these).
  g.Current.fill(2);
  g.Loaded.fill(2);
  // Only these two differ from the wanted state 2, so the twelve equal ones must not appear in the
  // text.
  g.Loaded[0] = g.Loaded[4] = 0;
  g.Modified = true;
  EXPECT_EQ(grants.GetSQL(), "GRANT SELECT, UPDATE\r\nON [dbo].[t]\r\nTO [u]\r\nGO");

  // Two grantors: one statement each, in grantor order.
  g.Grantors[0] = "zed";
  g.Grantors[4] = "Amy";
  // Amy comes before zed although SELECT has the lower index: statements are ordered by grantor
  // first.
  EXPECT_EQ(grants.GetSQL(),
            "GRANT UPDATE\r\nON [dbo].[t]\r\nTO [u] AS [Amy]\r\nGO\r\n\r\nGRANT SELECT\r\nON [dbo].[t]\r\nTO [u] AS "
            "[zed]\r\nGO");

  // Raised to grant option, revoked, denied, and a column.
  g.Grantors = {};
  g.Current.fill(0);
  g.Loaded.fill(0);
  g.Loaded[0] = 2;
  g.Current[0] = 3;
  g.Loaded[2] = 2;
  g.Current[1] = 1;
  const int c = g.AddColumn("price");
  g.Columns[static_cast<size_t>(c)].Current[4] = 2;
  // By index: 0 goes from 2 to 3 and is revoked before it is granted again with the option, 2 goes
  // from 2 to 0 and is revoked, 1 goes from 0 to 1 and is denied. The column's UPDATE, from 0 to
  // 2, follows after the statements for the object.
  EXPECT_EQ(
      grants.GetSQL(),
      "REVOKE SELECT\r\nON [dbo].[t]\r\nFROM [u] CASCADE\r\nGO\r\n\r\nGRANT SELECT\r\nON [dbo].[t]\r\nTO [u] WITH "
      "GRANT OPTION\r\nGO\r\n\r\nREVOKE DELETE\r\nON [dbo].[t]\r\nFROM [u] CASCADE\r\nGO\r\n\r\nDENY "
      "INSERT\r\nON [dbo].[t]\r\nTO [u] CASCADE\r\nGO\r\n\r\nGRANT UPDATE\r\nON [dbo].[t] ([price])\r\nTO "
      "[u]\r\nGO");

  // Through the principal: the change marks its object permissions and is accepted on apply.
  TMSGrant& other = grants.Add();
  other.ObjectName = "v";
  other.SchemaName = "dbo";
  // The reference g is still valid after the second Add because the collection holds its grants
  // through unique_ptr. Accepting g leaves the new grant as the only one with statements.
  g.AcceptChanges();
  grants.SetState(other, 5, 2);
  EXPECT_EQ(u.GetChangesSQL(), "GRANT EXECUTE\r\nON [dbo].[v]\r\nTO [u]\r\nGO");
  t.Conn->Open();
  t->OnConfirm = [](const std::string&) { return true; };
  u.ApplyChanges();
  EXPECT_FALSE(other.Modified);
  EXPECT_EQ(other.Loaded[5], 2);
  EXPECT_EQ(u.GetChangesSQL(), "");
}

// Covers the sysprotects form, where one row can name many columns in a bitmap: counted from the
// lowest bit of the first byte, bit n is column id n, and bit 0 is the whole table.
TEST(MSGrants, Rows2000WithColumns) {
  TTestDatabase t("8.00.2039");
  TMSUser& u = Principal(t, "u", 5);
  const std::string sql = TMSGrants::RefreshSQL2000("u");
  EXPECT_EQ(sql,
            "SELECT o.id, o.name, ou.name AS owner, o.type, p.action, p.protecttype, p.columns, p.grantor, "
            "MAX(c.colid) AS colnum FROM sysprotects p INNER JOIN sysobjects o ON o.id = p.id INNER JOIN sysusers ou "
            "ON ou.uid = o.uid INNER JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = o.id "
            "WHERE u.name = N'u' GROUP BY o.id, o.name, ou.name, o.type, p.action, p.protecttype, p.columns, "
            "p.grantor ORDER BY o.name, ou.name OPTION (ROBUST PLAN)");
  TRows rows = Text({"id", "name", "owner", "type", "action", "protecttype", "columns", "grantor", "colnum"}, {});
  auto bytes = [](std::vector<uint8_t> b) { return Variant::FromBytes(std::move(b)); };
  // In the third row 0x0A has bits 1 and 3, and 0x02 in the second byte has bit 1, which is column
  // 8 + 1 = 9. The 0xFF after it would be columns 16 to 23, past the colnum of 9, and must be
  // ignored.
  rows.Values = {
      {"10", "a", "dbo", "U", "193", "205", N, "1", "3"},                          // whole table
      {"10", "a", "dbo", "U", "197", "205", bytes({0x0B, 0xFF}), "1", "3"},        // bit 0: whole table too
      {"20", "b", "dbo", "U", "197", "204", bytes({0x0A, 0x02, 0xFF}), "1", "9"},  // columns 1, 3 and 9
      {"20", "b", "dbo", "U", "26", "206", bytes({0x00}), "1", "3"},               // no bit: nothing
      {"30", "c", "dbo", "P", "224", "205", N, "1", "0"},
      {"30", "c", "dbo", "P", "5", "205", N, "1", "0"},  // no object permission
  };
  t.Conn->Answer(sql, rows);
  // Only table 20 has column entries, so only its id is asked for. The answer also holds a row of
  // table 10, whose column 1 must not rename column 1 of table 20.
  t.Conn->Answer("SELECT id, colid, name FROM syscolumns WHERE id in (20)",
                 Text({"id", "colid", "name"}, {{"20", "1", "qty"}, {"20", "3", "price"}, {"10", "1", "x"}}));
  u.RefreshGrants();
  TMSGrants& g = u.Grants();
  ASSERT_EQ(g.Count(), 3);
  EXPECT_EQ(g[0].Loaded[0], 2);
  EXPECT_EQ(g[0].Loaded[4], 2);
  EXPECT_TRUE(g[0].Columns.empty());
  ASSERT_EQ(g[1].Columns.size(), 3u);
  EXPECT_EQ(g[1].Columns[0].Column, "qty");
  EXPECT_EQ(g[1].Columns[1].Column, "price");
  EXPECT_EQ(g[1].Columns[2].Column, "9");  // no name found: its column id
  EXPECT_EQ(g[1].Columns[1].Loaded[4], 3);
  EXPECT_EQ(g[1].Loaded[3], 0);
  EXPECT_EQ(g[2].Loaded[5], 2);
}

}  // namespace
