/*
 * Compares the scripts that check constraints write, and the conditions they load, with exact
 * expected text. The text and change tests add a check to a table, settle it as the starting
 * state, then alter it and read its clause, create script or change script. The read test prepares
 * rows for one exact catalogue query, refreshes the table's checks from them and inspects the
 * result for two server generations.
 */
#include "MSChecks.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;

// The returned reference is to the check inside the table's own collection, so a test can go on
// changing it in place. Settling comes after the name and condition are set, so that those two
// don't show up as changes later.
TMSCheck& AddCheck(TMSTable& table, const std::string& name, const std::string& condition) {
  TMSCheck* c = table.Checks().Add();
  c->SetName(name);
  c->SetCondition(condition);
  Settle(*c);
  table.Checks().SetModified(false);
  return *c;
}

TEST(MSCheckText, NamesAndClauses) {
  TTestDatabase t("8.00.2039");
  TMSTable& orders = AddTable(*t, "dbo", "orders");
  // The name starts with CK__, the prefix TMSCheck gives for system names, which is why the first
  // clauses below leave it out. CK_qty further down has a single underscore and is written in
  // full.
  TMSCheck& c = AddCheck(orders, "CK__orders__qty__59FA5E80", "[qty]>(0)");
  // A name the server made is left to it, unless the check is disabled (NOCHECK needs the name).
  EXPECT_EQ(c.GetConstraintClause(), "CHECK ([qty]>(0))");
  EXPECT_EQ(c.GetCreateSQL(), "ALTER TABLE [dbo].[orders]\r\nADD CHECK ([qty]>(0))\r\nGO");
  EXPECT_EQ(c.GetAfterCreateSQL(), "");
  c.SetDisabled(true);
  EXPECT_EQ(c.GetConstraintClause(), "CONSTRAINT [CK__orders__qty__59FA5E80] CHECK ([qty]>(0))");
  EXPECT_EQ(c.GetAfterCreateSQL(),
            "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [CK__orders__qty__59FA5E80]\r\nGO");
  // The ADD batch has to come first, because NOCHECK CONSTRAINT names a constraint that must
  // already exist.
  EXPECT_EQ(c.GetCreateSQL(),
            "ALTER TABLE [dbo].[orders]\r\nADD CONSTRAINT [CK__orders__qty__59FA5E80] CHECK ([qty]>(0))\r\nGO\r\n\r\n"
            "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [CK__orders__qty__59FA5E80]\r\nGO");

  TMSCheck& named = AddCheck(orders, "CK_qty", "[qty]<(100)");
  // WITH NOCHECK concerns rows already in the table, so it appears only in the ALTER TABLE script
  // and not in the clause for CREATE TABLE at the end, while NOT FOR REPLICATION appears in both.
  named.SetWithCheck(false);
  named.SetNotForRepl(true);
  named.SetComment("below 100");
  EXPECT_EQ(named.GetCreateSQL(),
            "ALTER TABLE [dbo].[orders]\r\nWITH NOCHECK ADD CONSTRAINT [CK_qty] CHECK NOT FOR REPLICATION ([qty]<(100))"
            "\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'below 100', 'user', N'dbo', 'table', "
            "N'orders', 'constraint', N'CK_qty'\r\nGO");
  EXPECT_EQ(named.GetConstraintClause(), "CONSTRAINT [CK_qty] CHECK NOT FOR REPLICATION ([qty]<(100))");
}

TEST(MSCheckChanges, EnableStateAloneOrDropAndCreate) {
  TTestDatabase t("9.00.1399");
  TMSTable& orders = AddTable(*t, "dbo", "orders");
  TMSCheck& c = AddCheck(orders, "CK_qty", "[qty]>(0)");
  c.SetDisabled(true);
  EXPECT_EQ(c.GetChangesSQL(), "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [CK_qty]\r\nGO");
  // Settling again makes the disabled state the new starting point; without it, enabling the check
  // would merely return to the first state.
  Settle(c);
  c.SetDisabled(false);
  EXPECT_EQ(c.GetChangesSQL(), "ALTER TABLE [dbo].[orders]\r\nCHECK CONSTRAINT [CK_qty]\r\nGO");
  Settle(c);
  // SQL Server can't alter a check's condition in place, so this change costs a drop and an add,
  // unlike the enable state above.
  c.SetCondition("[qty]>=(0)");
  EXPECT_EQ(c.GetChangesSQL(),
            "ALTER TABLE [dbo].[orders]\r\nDROP CONSTRAINT [CK_qty]\r\nGO\r\n\r\n"
            "ALTER TABLE [dbo].[orders]\r\nADD CONSTRAINT [CK_qty] CHECK ([qty]>=(0))\r\nGO");
}

TEST(MSCheckRead, ConditionsAndPieces) {
  for (const char* version : {"8.00.2039", "7.00.1063"}) {
    const bool sql2000 = version[0] == '8';
    TTestDatabase t(version);
    TMSTable& orders = AddTable(*t, "dbo", "orders");
    const std::string sql =
        std::string(
            "SELECT o.id, o.name, c.text, c.colid, ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, "
            "ObjectProperty(o.id, 'CnstIsNotRepl') AS nrepl") +
        (sql2000 ? ", CAST(p.[value] AS nvarchar(4000)) AS cmt" : "") +
        " FROM sysobjects o INNER JOIN syscomments c ON o.id = c.id INNER JOIN sysobjects t ON t.id = o.parent_obj "
        "INNER JOIN sysusers u ON u.uid = t.uid" +
        (sql2000 ? " LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description'" : "") +
        " WHERE t.name = N'orders' AND u.name = N'dbo' AND o.xtype = 'C' ORDER BY o.name, c.colid OPTION (ROBUST "
        "PLAN)";
    // A condition longer than one row of the catalogue continues in the next row, blanks kept.
    const std::string longA = "(" + std::string(3998, 'a') + " ", longB = "OR 1=1)";
    // Five rows describe four checks. CK_a has blanks after its closing parenthesis, and the first
    // piece of CK_d is 1 + 3998 + 1 = 4000 characters, ending in a blank that belongs to the
    // condition.
    TRows rows = Text({"id", "name", "text", "colid", "dsbl", "nrepl"}, {{"1", "CK_a", "([qty]>(0))  ", "1", "1", "0"},
                                                                         {"2", "CK_b", "(x)", "1", "0", "1"},
                                                                         {"3", "CK_c", "()", "1", "0", "0"},
                                                                         {"4", "CK_d", longA, "1", "0", "0"},
                                                                         {"4", "CK_d", longB, "2", "0", "0"}});
    if (sql2000) {  // only SQL Server 2000 has comments
      rows.Columns.emplace_back("cmt", TFieldType::ftWideString);
      for (auto& r : rows.Values) r.push_back(r[0].AsString() == "1" ? Variant("first") : Variant::Null());
    }
    t.Conn->Answer(sql, rows);
    orders.Checks().Refresh();
    TMSChecks& checks = orders.Checks();
    ASSERT_EQ(checks.Count(), 4) << version;
    EXPECT_EQ(checks.GetItem(0)->Condition(), "[qty]>(0)");
    EXPECT_TRUE(checks.GetItem(0)->Disabled());
    EXPECT_EQ(checks.GetItem(0)->GetComment(), sql2000 ? "first" : "");
    // No column of the query carries the WITH NOCHECK choice, so a loaded check reports true.
    EXPECT_TRUE(checks.GetItem(0)->WithCheck());
    EXPECT_EQ(checks.GetItem(1)->Condition(), "x");
    EXPECT_TRUE(checks.GetItem(1)->NotForRepl());
    // An empty pair of parentheses stays as it is instead of becoming an empty condition.
    EXPECT_EQ(checks.GetItem(2)->Condition(), "()");
    // The opening parenthesis is in the first piece and the closing one in the second, so the pair
    // can be removed only once the pieces are joined.
    EXPECT_EQ(checks.GetItem(3)->Condition(), std::string(3998, 'a') + " OR 1=1");
    EXPECT_FALSE(checks.GetModified());
  }
}

}  // namespace
