/*
 * Checks the reading and scripting of synonyms against recorded rows. Each test that loads first
 * records an answer for the list query, then refreshes the collection and takes its items by
 * index. Setters then change a synonym, and GetChangesSQL shows which statements the recorded
 * changes lead to. The last test uses an older server version, where nothing may be sent.
 */
#include "MSSynonyms.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The answer is tied to this text, so it has to match the query of GetRefreshSQL("", "") to the
// character.
const char* const kAll =
    "SELECT o.object_id AS id, o.name, u.name AS owner, o.base_object_name, CAST(p.[value] AS nvarchar(max)) AS cmt "
    "FROM sys.synonyms o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN "
    "sys.extended_properties p ON p.class = 1 AND p.major_id = o.object_id AND p.name = 'MS_Description' ORDER BY "
    "o.name, u.name";

TMSSynonyms& Synonyms(TTestDatabase& t) {
  return dynamic_cast<TMSSynonyms&>(t->Collection(K::Synonyms));
}

// The null comment of the first row adds no statement, while the second row's comment is scripted
// after CREATE. The apostrophe in O'Hara stays single within brackets and is doubled within
// quotes.
TEST(MSSynonyms, ReadAndCreated) {
  TTestDatabase t("9.00.1399");
  t.Conn->Answer(kAll, Text({"id", "name", "owner", "base_object_name", "cmt"},
                            {{"5", "syn", "s", "[db].[dbo].[t]", Variant::Null()},
                             {"6", "O'Hara", "dbo", "[t2]", "the old table"}}));
  Synonyms(t).Refresh();
  ASSERT_EQ(Synonyms(t).Count(), 2);
  TMSSynonym& syn = *Synonyms(t).GetItem(0);
  EXPECT_EQ(syn.ObjectId, 5);
  EXPECT_EQ(syn.GetCreateSQL(), "CREATE SYNONYM [s].[syn] FOR [db].[dbo].[t]\r\nGO");
  EXPECT_EQ(syn.GetDropSQL(), "DROP SYNONYM [s].[syn]\r\nGO");
  TMSSynonym& hara = *Synonyms(t).GetItem(1);
  EXPECT_EQ(hara.GetCreateSQL(),
            "CREATE SYNONYM [dbo].[O'Hara] FOR [t2]\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'the "
            "old table', 'schema', N'dbo', 'synonym', N'O''Hara'\r\nGO");

  EXPECT_EQ(Synonyms(t).GetRefreshSQL("O'Hara", "dbo"),
            "SELECT o.object_id AS id, o.name, u.name AS owner, o.base_object_name, CAST(p.[value] AS nvarchar(max)) "
            "AS cmt FROM sys.synonyms o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN "
            "sys.extended_properties p ON p.class = 1 AND p.major_id = o.object_id AND p.name = 'MS_Description' "
            "WHERE o.name = N'O''Hara' AND u.name = N'dbo'");
}

TEST(MSSynonyms, ChangesKeepTheComment) {
  TTestDatabase t("9.00.1399");
  t.Conn->Answer(kAll, Text({"id", "name", "owner", "base_object_name", "cmt"}, {{"5", "syn", "s", "[t]", "note"}}));
  Synonyms(t).Refresh();
  TMSSynonym& syn = *Synonyms(t).GetItem(0);

  // Given without brackets, stored with them.
  syn.SetObjectName("other.dbo.orders");
  EXPECT_EQ(syn.ObjectName(), "[other].[dbo].[orders]");
  // The comment did not change, yet it is scripted: DROP takes the extended property along, so it
  // has to be added again after CREATE.
  EXPECT_EQ(syn.GetChangesSQL(),
            "DROP SYNONYM [s].[syn]\r\nGO\r\n\r\nCREATE SYNONYM [s].[syn] FOR [other].[dbo].[orders]\r\nGO\r\n\r\nEXEC "
            "sp_addextendedproperty 'MS_Description', N'note', 'schema', N's', 'synonym', N'syn'\r\nGO");

  // A text that is no object name is refused and the synonym keeps its base object.
  for (const char* bad : {"t; DROP TABLE x", "a.b.c.d.e", "[unclosed", "", "t\r\nGO"})
    EXPECT_THROW(syn.SetObjectName(bad), Exception) << bad;
  // The five texts fail for different reasons: a semicolon in a bare part, five parts, a missing
  // bracket, an empty name and a line break in a bare part.
  EXPECT_EQ(syn.ObjectName(), "[other].[dbo].[orders]");
  // A part in double quotes is accepted and stored in brackets; the doubled bracket stands for one
  // in the name.
  syn.SetObjectName("[a]]b].\"c d\"");
  EXPECT_EQ(syn.ObjectName(), "[a]]b].[c d]");

  // A comment change with a pending rename: the rename is all the script says.
  syn.ResetChangeFlags();
  syn.SetModified(false);
  // The row came with the comment "note", so the property exists and is updated rather than added.
  syn.SetComment("new note");
  EXPECT_EQ(syn.GetChangesSQL(),
            "EXEC sp_updateextendedproperty 'MS_Description', N'new note', 'schema', N's', 'synonym', N'syn'\r\nGO");
  syn.SetName("syn2");
  // The old name is qualified and bracketed, the new one bare: sp_rename would take brackets there
  // as part of the name.
  EXPECT_EQ(syn.GetChangesSQL(), "EXEC sp_rename N'[s].[syn]', N'syn2', 'OBJECT'\r\nGO");
}

// Set unmodified, a synonym keeps no mark of its earlier change: a later comment change
// scripts the comment alone, not the earlier new base object.
TEST(MSSynonyms, UnmodifiedKeepsNoEarlierChange) {
  TTestDatabase t("9.00.1399");
  t.Conn->Answer(kAll, Text({"id", "name", "owner", "base_object_name", "cmt"}, {{"5", "syn", "s", "[t]", "note"}}));
  Synonyms(t).Refresh();
  TMSSynonym& syn = *Synonyms(t).GetItem(0);
  syn.SetObjectName("orders");
  // Here SetModified(false) has to forget the new base object by itself, without the call to
  // ResetChangeFlags that the test above makes first.
  syn.SetModified(false);
  EXPECT_FALSE(syn.GetModified());
  syn.SetComment("new note");
  EXPECT_EQ(syn.GetChangesSQL(),
            "EXEC sp_updateextendedproperty 'MS_Description', N'new note', 'schema', N's', 'synonym', N'syn'\r\nGO");
}

// The query is empty for this version. Refresh must take that as nothing to read: no items, no
// error and no statement on the connection.
TEST(MSSynonyms, NoneBeforeSQLServer2005) {
  TTestDatabase t("8.00.2039");
  EXPECT_EQ(Synonyms(t).GetRefreshSQL("", ""), "");
  Synonyms(t).Refresh();
  EXPECT_EQ(Synonyms(t).Count(), 0);
  EXPECT_TRUE(t.Conn->Statements().empty());
}

}  // namespace
