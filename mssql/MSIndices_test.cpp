/*
 * Checks the SQL that table indexes write and the way they are read back from the server. The text
 * tests build an index by hand on a test database of a given server version and compare its
 * create, drop, rename and change statements with fixed strings, so spaces and line ends count.
 * The read tests first register rows for the exact text of the list query and the key column
 * query, then refresh and look at the resulting properties. A change to the wording of either
 * query therefore has to be made here as well.
 */
#include "MSIndices.h"

#include <gtest/gtest.h>

#include <functional>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;
using O = TMSIndexOption;

// Folds the listed options into one mask by setting the bit of each ordinal: msiopPadIndex,
// msiopRowLock and msiopPageLock have ordinals 0, 5 and 6 and give 1 + 32 + 64 = 97. The cast is
// there because | on two bytes yields an int.
TMSIndexOptions Opts(std::initializer_list<O> options) {
  TMSIndexOptions set = 0;
  for (O o : options) set = static_cast<TMSIndexOptions>(set | IndexOption(o));
  return set;
}

// The statements of indexes of [dbo].[T], by server version.
TEST(MSIndexText, CreateStatements) {
  // Each setup receives an index named IX with the key columns a and b DESC and no options set.
  // With an empty set both kinds of lock count as refused, so a case that expects no
  // ALLOW_..._LOCKS line on 2005 has to turn on both lock bits itself.
  const struct {
    const char* what;
    const char* version;
    std::function<void(TMSIndex&)> setup;
    std::string text;
  } cases[] = {
      {"2005 index with included column", "9.00.1399",
       [](TMSIndex& i) {
         // The new part lands at position 2, behind a and b. Marking it as included moves it out
         // of the key list and into the INCLUDE clause.
         i.Parts().Add()->SetFieldName("c");
         i.Parts().Items(2)->SetIsIncluded(true);
         // Allowed locks are the server's default and leave no trace in the text; only a missing
         // lock bit is written, as OFF.
         i.SetOptions(Opts({O::msiopPadIndex, O::msiopRowLock, O::msiopPageLock}));
         i.SetFillFactor(80);
         i.SetFileGroup("FG1");
       },
       "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T]\r\n    ([a], [b] DESC)\r\n    INCLUDE ([c])\r\n"
       "WITH (\r\n    PAD_INDEX = ON,\r\n    FILLFACTOR = 80)\r\n    ON [FG1]\r\nGO"},
      {"the same on 2000", "8.00.2039",
       [](TMSIndex& i) {
         // Before 2005 the option list has no parentheses and PAD_INDEX stands without = ON. This
         // setup adds no column c, so there is no INCLUDE to expect.
         i.SetOptions(Opts({O::msiopPadIndex, O::msiopRowLock, O::msiopPageLock}));
         i.SetFillFactor(80);
         i.SetFileGroup("FG1");
       },
       "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T]\r\n    ([a], [b] DESC)\r\nWITH\r\n    PAD_INDEX,\r\n"
       "    FILLFACTOR = 80\r\n    ON [FG1]\r\nGO"},
      {"2005 locks refused, online, MAXDOP 0, partitioned", "9.00.1399",
       [](TMSIndex& i) {
         // The row lock bit is left out on purpose and gives ALLOW_ROW_LOCKS = OFF, while the page
         // lock bit is present and gives no line.
         i.SetOptions(Opts({O::msiopOnline, O::msiopPageLock, O::msiopSortInTempDB}));
         // Zero is a real setting and must be written; only -1 stands for not set.
         i.SetMaxDOP(0);
         i.SetFileGroup("PS1");
         // A partition column follows the name in the ON clause in its own parentheses, which
         // turns ON [PS1] into ON [PS1]([d]).
         i.SetPartitionColumn("d");
       },
       "CREATE NONCLUSTERED INDEX [IX] ON [dbo].[T]\r\n    ([a], [b] DESC)\r\nWITH (\r\n    SORT_IN_TEMPDB = ON,\r\n"
       "    ONLINE = ON,\r\n    ALLOW_ROW_LOCKS = OFF,\r\n    MAXDOP = 0)\r\n    ON [PS1]([d])\r\nGO"},
      {"unique index with a name", "9.00.1399",
       [](TMSIndex& i) {
         // On 2005 a unique index states IGNORE_DUP_KEY even when the option is off; the
         // non-unique cases above have no such line. The file group is not set, so the ON clause
         // is left out.
         i.SetUnique(true);
         i.SetClustered(true);
         i.SetOptions(Opts({O::msiopRowLock, O::msiopPageLock}));
       },
       "CREATE UNIQUE CLUSTERED INDEX [IX] ON [dbo].[T]\r\n    ([a], [b] DESC)\r\nWITH (\r\n    IGNORE_DUP_KEY = "
       "OFF)\r\nGO"},
      {"unique index without a name", "9.00.1399",
       [](TMSIndex& i) {
         // CREATE INDEX cannot do without a name. With an empty one the unique index is written as
         // an unnamed UNIQUE constraint through ALTER TABLE, although IsConstraint was not set.
         i.SetName("");
         i.SetUnique(true);
         i.SetOptions(Opts({O::msiopRowLock, O::msiopPageLock, O::msiopIgnoreDupKey}));
       },
       "ALTER TABLE [dbo].[T]\r\n    ADD UNIQUE NONCLUSTERED ([a], [b] DESC)\r\nWITH (\r\n    IGNORE_DUP_KEY = "
       "ON)\r\nGO"},
      {"unique constraint", "8.00.2039",
       [](TMSIndex& i) {
         i.SetUnique(true);
         i.SetIsConstraint(true);
         i.SetFillFactor(90);
         // DROP_EXISTING belongs to CREATE INDEX, so the constraint text must ignore that bit and
         // keep only the fill factor.
         i.SetOptions(Opts({O::msiopRowLock, O::msiopPageLock, O::msiopDropExisting}));
       },
       "ALTER TABLE [dbo].[T]\r\n    ADD CONSTRAINT [IX] \r\n    UNIQUE NONCLUSTERED ([a], [b] DESC)\r\n"
       "    WITH FILLFACTOR = 90\r\nGO"},
      {"statistics", "9.00.1399",
       [](TMSIndex& i) {
         // This is a plain public field without a setter. It replaces the whole index statement by
         // CREATE STATISTICS, with no clustering word.
         i.IsStatistics = true;
         i.SetOptions(Opts({O::msiopStatisticsNoRecompute}));
       },
       "CREATE STATISTICS [IX] ON [dbo].[T]\r\n  ([a], [b] DESC) NORECOMPUTE\r\nGO"},
  };
  for (const auto& c : cases) {
    // A fresh database for each case sets the server version and keeps the indexes of earlier
    // cases out of the way.
    TTestDatabase t(c.version);
    TMSTable& table = AddTable(*t, "dbo", "T");
    TMSIndex& index = AddIndex(table, "IX", {"a", "b DESC"});
    // Starts each case from an empty option set, whatever a newly added index holds. It has to
    // come before the setup, or it would wipe the options of the case.
    index.SetOptions(0);
    c.setup(index);
    EXPECT_EQ(index.GetCreateSQL(), c.text) << c.what;
  }
}

TEST(MSIndexText, KeysAndXMLIndexes) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "T");
  TMSIndex& pk = AddIndex(table, "PK_T", {"id"});
  pk.SetPrimary(true);  // clustered with it
  pk.SetUnique(true);
  pk.SetIsConstraint(true);
  // The file group shows up in the ALTER TABLE text but not in the inline clause checked below,
  // which carries only the name, the kind of key and the columns.
  pk.SetFileGroup("PRIMARY");
  EXPECT_TRUE(pk.Clustered());
  EXPECT_EQ(pk.GetCreateSQL(),
            "ALTER TABLE [dbo].[T]\r\n    ADD CONSTRAINT [PK_T] \r\n    PRIMARY KEY CLUSTERED ([id])\r\n"
            "WITH (\r\n    IGNORE_DUP_KEY = OFF)\r\n    ON [PRIMARY]\r\nGO");
  EXPECT_EQ(pk.InlineConstraintText(), "CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([id])");

  // A key the server named is made without its name, unless a comment needs it.
  pk.SetName("PK__T__1A2B");
  // The name fits because it starts with PK__, the table name T and two more underscores, and has
  // something after them.
  EXPECT_TRUE(pk.IsSystemNamedConstraint());
  EXPECT_EQ(pk.InlineConstraintText(), "PRIMARY KEY CLUSTERED ([id])");
  // The first 55 characters run exactly up to the opening bracket of the first key column: 23 for
  // the first line with its line end, 32 for the second.
  EXPECT_EQ(pk.GetCreateSQL().substr(0, 55), "ALTER TABLE [dbo].[T]\r\n    ADD PRIMARY KEY CLUSTERED ([");
  pk.SetComment("key");
  // The comment is stored by a call that addresses the constraint by name, so the name must be
  // fixed in the ALTER TABLE even though it looks like one the server made.
  EXPECT_NE(pk.GetCreateSQL().find("ADD CONSTRAINT [PK__T__1A2B]"), std::string::npos);
  EXPECT_NE(pk.GetCreateSQL().find("\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'key', 'schema', "
                                   "N'dbo', 'table', N'T', 'constraint', N'PK__T__1A2B'\r\nGO"),
            std::string::npos);
  // The bare prefix with nothing behind it does not count as a name made by the server.
  pk.SetName("PK__T__");
  EXPECT_FALSE(pk.IsSystemNamedConstraint());

  // A clustered setting made by hand stays when the index becomes the primary key.
  TMSIndex& nc = AddIndex(table, "PK_N", {"n"});
  // The value is already false, yet the call matters: it marks the clustering as set by hand. It
  // has to precede SetPrimary, which would otherwise turn the clustering on.
  nc.SetClustered(false);
  nc.SetPrimary(true);
  EXPECT_FALSE(nc.Clustered());
  // NONCLUSTERED must be spelled out here because a primary key is clustered by default. A UNIQUE
  // constraint is nonclustered by default, so the clause for UQ_u below omits the word.
  EXPECT_EQ(nc.InlineConstraintText(), "CONSTRAINT [PK_N] PRIMARY KEY NONCLUSTERED ([n])");
  TMSIndex& uq = AddIndex(table, "UQ_u", {"u"});
  uq.SetUnique(true);
  uq.SetIsConstraint(true);
  EXPECT_EQ(uq.InlineConstraintText(), "CONSTRAINT [UQ_u] UNIQUE ([u])");

  TMSIndex& px = AddIndex(table, "PX", {"doc"});
  px.SetIsXML(true);
  // The online option is set to show that it is not written for an XML index.
  px.SetOptions(Opts({O::msiopOnline, O::msiopRowLock, O::msiopPageLock}));
  // Without the name of a primary XML index, the index is taken to be the primary one itself.
  EXPECT_EQ(px.GetCreateSQL(), "CREATE PRIMARY XML INDEX [PX] ON [dbo].[T]\r\n    ([doc])\r\nGO");
  TMSIndex& path = AddIndex(table, "PX_Path", {"doc"});
  path.SetIsXML(true);
  // Naming the primary XML index makes this one secondary: PRIMARY disappears and USING XML INDEX
  // ... FOR is added with the type set below.
  path.SetPrimaryXMLIndex("PX");
  path.SetSecondaryXMLType(TMSSecondaryXMLIndexType::sxtPath);
  EXPECT_EQ(path.GetCreateSQL(),
            "CREATE XML INDEX [PX_Path] ON [dbo].[T]\r\n    ([doc])\r\nUSING XML INDEX [PX] FOR PATH\r\nGO");
  // Clearing both lock bits shows that XML indexes do write the lock options, as OFF lines after
  // the USING clause.
  path.SetOptions(0);
  EXPECT_EQ(path.GetCreateSQL(),
            "CREATE XML INDEX [PX_Path] ON [dbo].[T]\r\n    ([doc])\r\nUSING XML INDEX [PX] FOR PATH\r\n"
            "WITH (\r\n    ALLOW_ROW_LOCKS = OFF,\r\n    ALLOW_PAGE_LOCKS = OFF)\r\nGO");
}

TEST(MSIndexText, DropRenameAndAlter) {
  for (const char* version : {"9.00.1399", "8.00.2039"}) {
    TTestDatabase t(version);
    const bool sql2005 = std::string(version) == "9.00.1399";
    TMSTable& table = AddTable(*t, "dbo", "T");
    TMSIndex& pk = AddIndex(table, "PK_T", {"id"});
    pk.SetPrimary(true);
    pk.SetIsConstraint(true);
    // Takes the present state as the one on the server, so the new name below is the only
    // difference and the change text is a single rename.
    pk.AcceptApplied();
    EXPECT_EQ(pk.GetDropSQL("PK_T"), "ALTER TABLE [dbo].[T]\r\nDROP CONSTRAINT [PK_T]\r\nGO");
    pk.SetName("PK_T2");
    // A constraint is renamed as an object of its schema, without the table in its path; the plain
    // index below needs the table name and the type INDEX. The new name has no brackets, since
    // sp_rename would make them part of the name.
    EXPECT_EQ(pk.GetChangesSQL(), "EXEC sp_rename N'[dbo].[PK_T]', N'PK_T2', 'OBJECT'\r\nGO");

    TMSIndex& ix = AddIndex(table, "IX", {"a"});
    // From 2005 on the table follows in an ON clause; before that it is part of the dotted index
    // name.
    EXPECT_EQ(ix.GetDropSQL("IX"), sql2005 ? "DROP INDEX [IX] ON [dbo].[T]\r\nGO" : "DROP INDEX [dbo].[T].[IX]\r\nGO");
    ix.SetName("IX2");
    EXPECT_EQ(ix.GetChangesSQL(), "EXEC sp_rename N'[dbo].[T].[IX]', N'IX2', 'INDEX'\r\nGO");
    // From here on IX2 counts as the name on the server, which is why the drop expected below uses
    // it and no rename appears.
    Settle(ix);
    // A new definition drops and makes the index again; with DROP_EXISTING under the same
    // name the CREATE alone replaces it.
    ix.SetFillFactor(70);
    const std::string create = ix.GetCreateSQL();
    EXPECT_EQ(ix.GetChangesSQL(), ix.GetDropSQL("IX2") + "\r\n\r\n" + create);
    // Adds the bit to the options already there instead of replacing them, so the rest of the
    // definition stays the same.
    ix.SetOptions(static_cast<TMSIndexOptions>(ix.Options() | IndexOption(O::msiopDropExisting)));
    EXPECT_EQ(ix.GetChangesSQL(), ix.GetCreateSQL());
    // The comparison above would also hold if the CREATE text lacked the clause, in which case it
    // could not replace the index.
    EXPECT_NE(ix.GetCreateSQL().find("DROP_EXISTING"), std::string::npos);

    // Statistics are dropped as table.statistics (DROP STATISTICS has no ON form).
    TMSIndex& st = AddIndex(table, "ST", {"a"});
    st.IsStatistics = true;
    EXPECT_EQ(st.GetDropSQL("ST"), "DROP STATISTICS [dbo].[T].[ST]\r\nGO");
    // Statistics are addressed as an index in extended properties. The outer level is called
    // schema on 2005 and user on 2000.
    EXPECT_EQ(st.GetExtPropArgs("ST"),
              std::string("'") + (sql2005 ? "schema" : "user") + "', N'dbo', 'table', N'T', 'index', N'ST'");
  }
}

// The index rows of [dbo].[T] before SQL Server 2005: flags from status, key columns by a
// second query, key marks of the columns.
TEST(MSIndexRead, IndexesOfATable2000) {
  TTestDatabase t("8.00.2039");
  TMSTable& table = AddTable(*t, "dbo", "T");
  // The columns must exist before the refresh, because the key marks are set on the fields of the
  // table.
  AddField(table, "id", TMSFieldType::msftInt);
  AddField(table, "a", TMSFieldType::msftInt);
  AddField(table, "b", TMSFieldType::msftInt);
  const std::string list =
      "SELECT i.name, i.status, i.OrigFillFactor, g.groupname, i.indid, CAST(p.[value] AS nvarchar(4000)) AS cmt, "
      "CAST(p2.[value] AS nvarchar(4000)) AS cmt2 FROM sysindexes i INNER JOIN sysfilegroups g ON i.groupid = "
      "g.groupid LEFT OUTER JOIN sysobjects c ON i.name = c.name AND c.type = 'K' AND c.parent_obj = i.id INNER JOIN "
      "sysobjects t ON t.id = i.id INNER JOIN sysusers u ON t.uid = u.uid LEFT OUTER JOIN sysproperties p ON p.id = "
      "i.id AND p.smallid = i.indid AND p.type = 6 AND p.name = 'MS_Description' LEFT OUTER JOIN sysproperties p2 ON "
      "c.id = p2.id AND p2.name = 'MS_Description' WHERE i.indid < 255 AND i.indid > 0 AND LEFT(i.name, 8) <> "
      "'_WA_Sys_' AND t.name = N'T' AND u.name = N'dbo' ORDER BY i.name OPTION (ROBUST PLAN)";
  const Variant n = Variant::Null();
  // 0x1802 consists of 0x1000, 0x800 and 0x2. The last bit is also the whole status of UX_a, and
  // both indexes are expected to be unique, but only PK_T primary and a constraint. PK_T takes its
  // comment from cmt2, UX_a from cmt although its cmt2 is filled too.
  t.Conn->Answer(list, Text({"name", "status", "OrigFillFactor", "groupname", "indid", "cmt", "cmt2"},
                            {{"IX_ab", "0", "0", "PRIMARY", "3", n, n},
                             {"PK_T", std::to_string(0x1802), "90", "PRIMARY", "1", n, "the key"},
                             {"UX_a", "2", "0", "PRIMARY", "2", "unique a", "other"},
                             {"ST_b", std::to_string(0x40 | 0x1000000), "0", "PRIMARY", "4", n, n}}));
  // One query returns the key columns of all the indexes, and indname assigns each row to its
  // index. The row for "gone" matches no listed index and must be passed over without disturbing
  // the rows after it. The 1 in dsc becomes DESC for column b.
  t.Conn->Answer(
      "SELECT c.name, i.name AS indname, indexkey_property(k.id, k.indid, k.keyno, 'isdescending') AS dsc FROM "
      "sysindexkeys k INNER JOIN sysindexes i ON k.id = i.id and k.indid = i.indid INNER JOIN syscolumns c ON k.id = "
      "c.id AND k.colid = c.colid INNER JOIN sysobjects t ON k.id = t.id INNER JOIN sysusers u ON u.uid = t.uid AND "
      "t.name = N'T' AND u.name = N'dbo' ORDER BY i.name, k.keyno OPTION (ROBUST PLAN)",
      Text({"name", "indname", "dsc"}, {{"a", "IX_ab", "0"},
                                        {"b", "IX_ab", "1"},
                                        {"id", "PK_T", "0"},
                                        {"x", "gone", "0"},
                                        {"a", "UX_a", "0"},
                                        {"b", "ST_b", "0"}}));
  table.Indices().Refresh();
  TMSIndices& ix = table.Indices();
  ASSERT_EQ(ix.Count(), 4);
  const TMSIndex* pk = ix.GetItem(1);
  EXPECT_TRUE(pk->Primary() && pk->Unique() && pk->IsConstraint() && pk->LoadedAsConstraint() && pk->Clustered());
  EXPECT_EQ(pk->GetComment(), "the key");
  EXPECT_EQ(pk->FillFactor(), 90);
  const TMSIndex* ux = ix.GetItem(2);
  EXPECT_TRUE(ux->Unique());
  EXPECT_FALSE(ux->IsConstraint());
  EXPECT_EQ(ux->GetComment(), "unique a");
  EXPECT_EQ(ix.GetItem(0)->KeyColumnsText(true), "[a], [b] DESC");
  EXPECT_TRUE(ix.GetItem(3)->IsStatistics);
  EXPECT_EQ(ix.GetItem(3)->GetCreateSQL(), "CREATE STATISTICS [ST_b] ON [dbo].[T]\r\n  ([b]) NORECOMPUTE\r\nGO");
  // Reading fills the same properties that an edit would, so it must leave no change mark behind;
  // otherwise untouched indexes would produce change statements.
  EXPECT_FALSE(ix.GetModified());
  // One-column keys mark their columns; the two-column index marks none.
  EXPECT_TRUE(table.Fields().GetItem(0)->IsPrimaryKey());
  EXPECT_TRUE(table.Fields().GetItem(0)->IsUnique());
  EXPECT_FALSE(table.Fields().GetItem(1)->IsPrimaryKey());
  // Column a is marked because of UX_a, where it stands alone, not because of its place in IX_ab.
  EXPECT_TRUE(table.Fields().GetItem(1)->IsUnique());
  // Column b is alone in ST_b, but those are statistics and not unique, so one column by itself is
  // not enough for a mark.
  EXPECT_FALSE(table.Fields().GetItem(2)->IsUnique());
}

TEST(MSIndexRead, OneIndex2005) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "s", "T");
  // The index starts with only its name and no parts; the refresh has to bring in everything else,
  // including the key column.
  TMSIndex& index = AddIndex(table, "PX_Path", {});
  // Refreshing one index uses the list query narrowed by its name. The 2005 form reads the catalog
  // views, with a column for each flag instead of a packed status.
  const std::string one =
      "SELECT i.name, i.fill_factor AS OrigFillFactor, g.name AS groupname, i.index_id AS indid, CAST(p.[value] AS "
      "nvarchar(max)) AS cmt, CAST(p2.[value] AS nvarchar(max)) AS cmt2, i.type, i.is_unique, i.ignore_dup_key, "
      "i.is_primary_key, i.is_unique_constraint, i.is_padded, i.is_disabled, i.is_hypothetical, i.allow_row_locks, "
      "i.allow_page_locks, s.no_recompute, s.auto_created, s.user_created, x.secondary_type, px.name AS prixml FROM "
      "sys.indexes i INNER JOIN sys.data_spaces g ON i.data_space_id = g.data_space_id INNER JOIN sys.objects t ON "
      "t.object_id = i.object_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id LEFT OUTER JOIN sys.stats s ON "
      "s.object_id = i.object_id AND s.stats_id = i.index_id LEFT OUTER JOIN sysobjects c ON i.name = c.name AND "
      "c.type = 'K' AND c.parent_obj = i.object_id LEFT OUTER JOIN sys.xml_indexes x ON x.object_id = i.object_id "
      "AND x.index_id = i.index_id LEFT OUTER JOIN sys.indexes px ON px.object_id = x.object_id AND px.index_id = "
      "x.using_xml_index_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = i.object_id AND p.minor_id = "
      "i.index_id AND p.class = 7 AND p.name = 'MS_Description' LEFT OUTER JOIN sys.extended_properties p2 ON c.id = "
      "p2.major_id AND p2.name = 'MS_Description' WHERE i.index_id > 0  AND t.name = N'T' AND u.name = N's' AND "
      "i.name = N'PX_Path' ORDER BY i.name OPTION (ROBUST PLAN)";
  const Variant n = Variant::Null();
  // The three statistics columns are null, as the left join gives when it finds no row, and must
  // be read without failing. Type 3 makes this an XML index, P selects PATH and prixml names the
  // primary XML index it is built on.
  t.Conn->Answer(one, Text({"name",
                            "OrigFillFactor",
                            "groupname",
                            "indid",
                            "cmt",
                            "cmt2",
                            "type",
                            "is_unique",
                            "ignore_dup_key",
                            "is_primary_key",
                            "is_unique_constraint",
                            "is_padded",
                            "is_disabled",
                            "is_hypothetical",
                            "allow_row_locks",
                            "allow_page_locks",
                            "no_recompute",
                            "auto_created",
                            "user_created",
                            "secondary_type",
                            "prixml"},
                           {{"PX_Path", "0", "PRIMARY", "32000", n,   n, "3", "0", "0", "0", "0",
                             "0",       "0", "0",       "1",     "1", n, n,   n,   "P", "PX"}}));
  // With a single index requested, the rows need no index name column to be assigned by.
  t.Conn->Answer(
      "SELECT c.name, k.is_descending_key, k.is_included_column, k.partition_ordinal FROM sys.index_columns k INNER "
      "JOIN sys.indexes i ON k.object_id = i.object_id and k.index_id = i.index_id INNER JOIN syscolumns c ON "
      "k.object_id = c.id AND k.column_id = c.colid INNER JOIN sys.objects t ON k.object_id = t.object_id INNER JOIN "
      "sys.schemas u ON u.schema_id = t.schema_id AND t.name = N'T' AND u.name = N's' AND i.name = N'PX_Path' ORDER "
      "BY k.key_ordinal, k.index_column_id OPTION (ROBUST PLAN)",
      Text({"name", "is_descending_key", "is_included_column", "partition_ordinal"}, {{"doc", "0", "0", "0"}}));
  index.Refresh();
  EXPECT_TRUE(index.IsXML());
  EXPECT_EQ(index.SecondaryXMLType(), TMSSecondaryXMLIndexType::sxtPath);
  // Both lock columns were read as 1, so no WITH list follows. The file group PRIMARY was read too
  // but is not written for an XML index.
  EXPECT_EQ(index.GetCreateSQL(),
            "CREATE XML INDEX [PX_Path] ON [s].[T]\r\n    ([doc])\r\nUSING XML INDEX [PX] FOR PATH\r\nGO");
}

}  // namespace
