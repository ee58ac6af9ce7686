/*
 * Checks the DDL written for foreign keys, the choice between switching a key off and creating it
 * anew, and the reading of keys through a connection with prepared answers. AddKey leaves a key
 * settled, so a test sees only the changes it makes itself. The version text given to the test
 * database decides which syntax and which catalog query are used. Texts are compared whole, so
 * even a changed blank or line break in the builders fails here.
 */
#include "MSForeignKeys.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;

// Packs each id into the pointer value just as loading does, so that ColumnIdOf can read it back.
TStringList Columns(std::initializer_list<std::pair<const char*, int>> items) {
  TStringList list;
  for (const auto& [name, id] : items) list.AddObject(name, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
  return list;
}

// Settle has to come after the setters, because they mark the key as changed. The collection has a
// modified flag of its own, which is cleared separately.
TMSForeignKey& AddKey(TMSTable& table, const std::string& name) {
  TMSForeignKey* k = table.ForeignKeys().Add();
  k->SetName(name);
  k->SetTableFields(Columns({{"a", 1}, {"b", 2}}));
  k->SetForeignTableFields(Columns({{"x", 1}, {"y", 2}}));
  k->SetForeignTable("T");
  k->SetForeignTableOwner("dbo");
  Settle(*k);
  table.ForeignKeys().SetModified(false);
  return *k;
}

TEST(MSForeignKeyText, ClausesByVersion) {
  {
    TTestDatabase t("8.00.2039");
    TMSTable& orders = AddTable(*t, "dbo", "orders");
    TMSForeignKey& k = AddKey(orders, "FK_orders_T");
    // Only the delete action is set, yet ON UPDATE NO ACTION is expected too, since the two are
    // written as a pair.
    k.SetDeleteAction(TMSFKAction::msfkaCascade);
    EXPECT_EQ(k.GetConstraintClause(),
              "CONSTRAINT [FK_orders_T] FOREIGN KEY ([a], [b]) \r\n    REFERENCES [dbo].[T] ([x], [y]) \r\n"
              "    ON UPDATE NO ACTION\r\n    ON DELETE CASCADE");
    // These settings land in three places: WITH NOCHECK before ADD, NOT FOR REPLICATION after the
    // actions, and the comment in a statement of its own after GO.
    k.SetWithCheck(false);
    k.SetNotForRepl(true);
    k.SetComment("to T");
    // The comment statement follows after a single line break.
    EXPECT_EQ(k.GetCreateSQL(),
              "ALTER TABLE [dbo].[orders]\r\n    WITH NOCHECK ADD CONSTRAINT [FK_orders_T] FOREIGN KEY ([a], [b]) \r\n"
              "    REFERENCES [dbo].[T] ([x], [y]) \r\n    ON UPDATE NO ACTION\r\n    ON DELETE CASCADE\r\n"
              "    NOT FOR REPLICATION\r\nGO\r\nEXEC sp_addextendedproperty 'MS_Description', N'to T', 'user', "
              "N'dbo', 'table', N'orders', 'constraint', N'FK_orders_T'\r\nGO");
  }
  {
    // SQL Server 7.0 writes no actions; a name the server made is left out unless disabled.
    TTestDatabase t("7.00.1063");
    TMSTable& orders = AddTable(*t, "dbo", "orders");
    // The name starts with FK__, the prefix of names made by the server, so the clause is expected
    // without its CONSTRAINT part.
    TMSForeignKey& k = AddKey(orders, "FK__orders__cust__1A2B3C");
    k.SetForeignTableOwner("");
    // The empty owner leaves [T] unqualified. The blank at the end belongs to the expected text,
    // because it is written even when no actions follow.
    EXPECT_EQ(k.GetConstraintClause(), "FOREIGN KEY ([a], [b]) \r\n    REFERENCES [T] ([x], [y]) ");
    // Once the key is disabled, the NOCHECK statement needs a name to refer to, so the same name
    // now appears in both statements.
    k.SetDisabled(true);
    EXPECT_EQ(k.GetCreateSQL(),
              "ALTER TABLE [dbo].[orders]\r\n    ADD CONSTRAINT [FK__orders__cust__1A2B3C] FOREIGN KEY ([a], [b]) "
              "\r\n    REFERENCES [T] ([x], [y]) \r\nGO\r\n\r\n"
              "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [FK__orders__cust__1A2B3C]\r\nGO");
    // The clause of CREATE TABLE cannot express the disabled state, so the statement is also
    // available alone.
    EXPECT_EQ(k.GetAfterCreateSQL(),
              "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [FK__orders__cust__1A2B3C]\r\nGO");
  }
  EXPECT_EQ(FKActionText(TMSFKAction::msfkaSetNull), "SET NULL");
  EXPECT_EQ(FKActionText(TMSFKAction::msfkaSetDefault), "SET DEFAULT");
}

TEST(MSForeignKeyChanges, EnableStateAloneOrDropAndCreate) {
  TTestDatabase t("9.00.1399");
  TMSTable& orders = AddTable(*t, "dbo", "orders");
  TMSForeignKey& k = AddKey(orders, "FK_o");
  k.SetDisabled(true);
  EXPECT_EQ(k.GetChangesSQL(), "ALTER TABLE [dbo].[orders]\r\nNOCHECK CONSTRAINT [FK_o]\r\nGO");
  // Without this the earlier change of the enabled state would still count, and the check of
  // GetModified below would fail.
  Settle(k);
  // The same columns again are no change; other columns are.
  k.SetTableFields(Columns({{"a", 1}, {"b", 2}}));
  EXPECT_FALSE(k.GetModified());
  // Dropping column b changes the key itself, for which the expected script is a drop followed by
  // a full create.
  k.SetTableFields(Columns({{"a", 1}}));
  EXPECT_EQ(k.GetChangesSQL(), k.GetDropSQL("FK_o") + "\r\n\r\n" + k.GetCreateSQL());
  EXPECT_EQ(k.GetDropSQL("FK_o"), "ALTER TABLE [dbo].[orders]\r\nDROP CONSTRAINT [FK_o]\r\nGO");
}

// One table's keys read on their own: the referenced table's columns are read first to
// name the referenced columns.
TEST(MSForeignKeyRead, KeysOfATable2005) {
  TTestDatabase t("9.00.1399");
  TMSTable& items = AddTable(*t, "sales", "Items");
  // The ids are set by hand so that the key's own columns can be named from their ids without a
  // read of this table's fields.
  for (auto [name, id] : {std::pair{"a", 1}, {"b", 2}, {"c", 3}})
    AddField(items, name, TMSFieldType::msftInt).ColId = id;
  // Has no fields yet, so loading the key has to refresh them before it can name the referenced
  // columns.
  TMSTable& ref = AddTable(*t, "dbo", "T");
  std::string keys;
  // Written with a literal 16 rather than a shared constant, so a change to the number of columns
  // in the query is noticed.
  for (const char* side : {"fkey", "rkey"})
    for (int n = 1; n <= 16; ++n) keys += ", r." + std::string(side) + std::to_string(n);
  // The key has three column pairs in an order that differs from the column ids on both sides, so
  // a mix-up of position and id would show in the names.
  t.Conn->Answer(
      "SELECT o.object_id AS id, o.name, rt.name as ftname, o.delete_referential_action, o.update_referential_action, "
      "ru.name AS rtown, r.keycnt" +
          keys +
          ", CAST(p.[value] AS nvarchar(max)) AS cmt, ObjectProperty(o.object_id, 'CnstIsDisabled') AS dsbl, "
          "ObjectProperty(o.object_id, 'CnstIsNotRepl') AS nrepl FROM sys.foreign_keys o INNER JOIN sysreferences r "
          "ON o.object_id = r.constid INNER JOIN sys.objects rt ON rt.object_id = r.rkeyid INNER JOIN sys.schemas ru "
          "ON rt.schema_id = ru.schema_id INNER JOIN sys.objects t ON t.object_id = o.parent_object_id INNER JOIN "
          "sys.schemas u ON t.schema_id = u.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = "
          "o.object_id AND p.name = 'MS_Description' WHERE t.name = N'Items' AND u.name = N'sales' AND o.type = 'F' "
          "OPTION (ROBUST PLAN)",
      Text({"id", "name", "ftname", "delete_referential_action", "update_referential_action", "rtown", "keycnt",
            "fkey1", "fkey2", "fkey3", "rkey1", "rkey2", "rkey3", "cmt", "dsbl", "nrepl"},
           {{"9", "FK_Items_T", "T", "2", "7", "dbo", "3", "3", "1", "2", "2", "3", "1", Variant::Null(), "0", "1"}}));
  t.Conn->UnknownQueriesEmpty = true;  // the referenced table's key marks
  std::vector<std::string> sent;
  t.Conn->OnStatement = [&sent](const std::string& sql) { sent.push_back(sql); };
  // The referenced table's columns, as its own read gives them.
  t.Conn->Answer(ref.Fields().GetRefreshSQL("", ""),
                 Text({"name", "colid", "typename", "is_nullable"},
                      {{"x", "1", "int", "0"}, {"y", "2", "int", "0"}, {"z", "3", "int", "0"}}));
  items.ForeignKeys().Refresh();
  ASSERT_EQ(items.ForeignKeys().Count(), 1);
  const TMSForeignKey* k = items.ForeignKeys().GetItem(0);
  // The ids 3, 1, 2 give c, a, b in Items, and 2, 3, 1 give y, z, x in T. The order is that of the
  // key, not of the table.
  EXPECT_EQ(k->GetFieldsText(false), "c, a, b");
  EXPECT_EQ(k->GetForeignFieldsText(false), "y, z, x");
  // The first referenced column is y, whose id 2 is kept beside the name.
  EXPECT_EQ(ColumnIdOf(k->ForeignTableFields(), 0), 2);
  EXPECT_EQ(k->DeleteAction(), TMSFKAction::msfkaSetNull);
  EXPECT_EQ(k->UpdateAction(), TMSFKAction::msfkaNo);  // not a known action code
  EXPECT_TRUE(k->NotForRepl());
  // The query has no column for this, so loading leaves the value as it was.
  EXPECT_TRUE(k->WithCheck());
  EXPECT_TRUE(ref.Fields().IsRefreshed());
  EXPECT_EQ(sent.size(), 3u);  // the keys, the referenced table's columns and their key marks
}

}  // namespace
