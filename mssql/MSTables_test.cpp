/*
 * Checks the scripts a table writes and the catalogue queries it reads itself from, by comparing
 * text character by character. The script tests build a table in memory with the helpers of the
 * test support header, change it and look at the SQL that comes out. The read tests first give the
 * connection the rows to return for an exact statement, then run the read and inspect the objects
 * or scripts built from those rows. A changed blank, alias or join in a query therefore fails a
 * read test as surely as a wrong result does. Server versions 7.0, 2000 and 2005 have different
 * expected texts, chosen by the version string given to the test database.
 */
#include "MSTables.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;
using T = TMSFieldType;

// Builds ", r.fkey1, ..., r.fkey16, r.rkey1, ..., r.rkey16", the thirty-two key columns that the
// foreign key queries select. The text starts with a comma and ends without one, so it fits
// straight after "r.keycnt" and what follows it has to bring its own comma.
std::string KeyColumnList() {
  std::string s;
  // The side is the outer loop: all sixteen fkey columns come before the first rkey column.
  // Swapping the loops would give the same columns in another order, and the statement would no
  // longer match.
  for (const char* side : {"fkey", "rkey"})
    for (int n = 1; n <= 16; ++n) s += ", r." + std::string(side) + std::to_string(n);
  return s;
}

// [Sales].[T] (id int, name nvarchar(50)) with the clustered primary key PK_T on id.
struct TSalesT {
  // Must stay the first member: the references below are initialised in declaration order and the
  // first of them is made from *Db. The objects they refer to are not owned by the fixture.
  TTestDatabase Db{"9.00.1399"};
  TMSTable& Table = AddTable(*Db, "Sales", "T");
  TMSField& Id = AddField(Table, "id", T::msftInt);
  TMSField& Name = AddField(Table, "name", T::msftNVarChar, 50);
  TMSIndex& Pk = AddIndex(Table, "PK_T", {"id"});
  // The table already has its columns and the index when this body runs; only the properties the
  // helpers do not take are set here.
  TSalesT() {
    Table.FileGroup = "PRIMARY";
    Pk.SetPrimary(true);
    Pk.SetUnique(true);
    Pk.SetIsConstraint(true);
    Pk.SetFileGroup("PRIMARY");
    // The setters above count as changes of the index. Settling makes its present state the
    // starting point, so that a later change script tells only what the test itself changed.
    Settle(Pk);
    // Runs after the index has its flags, since it works from them. It does not make id NOT NULL:
    // OnePiece still finds IsNotNull false after this constructor.
    Table.Indices().ApplyKeyFlags();
  }
  // Const in signature only: writing the script makes a nullable primary key column NOT NULL and
  // records that on the column, so the first call can change the table's state.
  std::string Create() const { return Table.GetCreateSQL(); }
};

// The steps share one table and build on each other, each adding to what the last one left. Moving
// a step changes the text that the later ones find.
TEST(MSTableScript, OnePiece) {
  TSalesT s;
  // Has to be read before the first Create call, because that call is what sets the flag.
  EXPECT_FALSE(s.Id.IsNotNull());
  // The key written inside the table gives neither its file group nor any options, although the
  // index has PRIMARY set; the ON at the end belongs to the table. Split shows the same key with
  // both written out.
  EXPECT_EQ(s.Create(),
            "CREATE TABLE [Sales].[T] (\r\n  [id] int NOT NULL,\r\n  [name] nvarchar(50) NULL,\r\n"
            "  CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([id])\r\n)\r\nON [PRIMARY]\r\nGO");
  // The primary key column was made NOT NULL through its property, a change of the column.
  EXPECT_TRUE(s.Id.IsNotNull());
  EXPECT_TRUE(s.Id.GetModified());
  // Compared for equality and not as a bit test, so it also proves that no other kind of change
  // was recorded for the column.
  EXPECT_EQ(s.Id.Changes(), fc::Type);

  // A name of the form the server generates, PK__ and so on. The script leaves such a name out, so
  // that the server makes up a new one when the script is run; a chosen name such as PK_T is kept.
  s.Pk.SetName("PK__T__0CBAE877");
  // The line break and two blanks in front matter: they show that the clause starts its line with
  // PRIMARY KEY and has no CONSTRAINT part before it.
  EXPECT_NE(s.Create().find("\r\n  PRIMARY KEY CLUSTERED ([id])\r\n)"), std::string::npos);

  // TEXTIMAGE_ON only with a text, ntext or image column; the partition column with the group.
  s.Table.TextFileGroup = "TX";
  // The text file group is set, but id is int and name is nvarchar, so no column needs it yet. The
  // ntext column added next is what brings the clause out.
  EXPECT_EQ(s.Create().find("TEXTIMAGE_ON"), std::string::npos);
  AddField(s.Table, "body", T::msftNText);
  s.Table.FileGroup = "PS1";
  // The table has no column d. The script writes the partitioning column's name as it stands and
  // does not look it up among the fields.
  s.Table.PartitionColumn = "d";
  EXPECT_NE(s.Create().find("\r\n)\r\nON [PS1]([d])\r\nTEXTIMAGE_ON [TX]\r\nGO"), std::string::npos);

  // Comments, a unique index written on its own, statistics of the server left out,
  // XML indexes after the others (primary first) and the triggers last.
  s.Table.SetComment("the T's");
  // The apostrophe has to come out doubled, as N'the T''s', or the string literal would end early.
  s.Name.SetComment("its name");
  // Unique but not marked as a constraint, which is why it becomes a CREATE INDEX statement after
  // the table and not a UNIQUE clause inside it.
  TMSIndex& un = AddIndex(s.Table, "UX_name", {"name"});
  un.SetUnique(true);
  // Marks the column as covered by a unique index. Its line in the table must still not say
  // UNIQUE, because UX_name is written on its own and the column would otherwise get a second
  // unique index.
  s.Name.LoadKeyFlags(false, true);
  // The SQL Server 2000 index query drops rows whose first eight characters are _WA_Sys_. This one
  // is put into the collection by hand, past that filter, so the script writer has to leave it out
  // itself.
  AddIndex(s.Table, "_WA_Sys_name", {"name"});
  // The secondary XML index stands before its primary in the collection, so a script that followed
  // the collection's order would fail on the server: a secondary XML index needs its primary to
  // exist. Naming PX as its primary is what makes PX_val secondary; PX names none and is written
  // as PRIMARY.
  TMSIndex& secondary = AddIndex(s.Table, "PX_val", {"body"});
  secondary.SetIsXML(true);
  secondary.SetPrimaryXMLIndex("PX");
  TMSIndex& primary = AddIndex(s.Table, "PX", {"body"});
  primary.SetIsXML(true);
  TMSTrigger* trg = s.Table.Triggers().Add();
  trg->SetName("trg");
  trg->SetEvents(TriggerEvent(TMSTriggerEvent::msteDelete));
  trg->SetSQL("RETURN");
  // CREATE TRIGGER cannot create a disabled trigger, so this flag needs a statement of its own
  // after the trigger exists.
  trg->SetDisabled(true);
  // Taken once, so that the positions compared below all refer to the same string.
  const std::string text = s.Create();
  EXPECT_NE(text.find("  [name] nvarchar(50) NULL,\r\n"), std::string::npos);  // no inline UNIQUE
  EXPECT_EQ(text.find("_WA_Sys_"), std::string::npos);
  // The leading GO ties the comments to the end of the CREATE TABLE batch: the table's comment
  // follows at once, then the column's, with nothing between them. Both need the table to exist.
  const size_t table = text.find(
      "GO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'the T''s', 'schema', "
      "N'Sales', 'table', N'T'\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', "
      "N'its name', 'schema', N'Sales', 'table', N'T', 'column', N'name'\r\nGO");
  const size_t unique = text.find("CREATE UNIQUE NONCLUSTERED INDEX [UX_name] ON [Sales].[T]");
  const size_t px = text.find("CREATE PRIMARY XML INDEX [PX]");
  const size_t pxVal = text.find("CREATE XML INDEX [PX_val]");
  const size_t trigger = text.find("CREATE TRIGGER [Sales].[trg] ON [Sales].[T]");
  ASSERT_NE(table, std::string::npos);
  EXPECT_LT(table, unique);
  EXPECT_LT(unique, px);
  EXPECT_LT(px, pxVal);
  EXPECT_LT(pxVal, trigger);
  // A missing piece is found at npos, the largest size_t. Before the last one that breaks a
  // comparison, as npos is less than nothing; but a missing trigger would make the last comparison
  // true, so it needs this check.
  EXPECT_NE(trigger, std::string::npos);
  // Nothing follows the final GO, not even a line break, and the DISABLE TRIGGER batch is the very
  // last one.
  EXPECT_TRUE(EndsWith(text, "\r\nGO\r\n\r\nALTER TABLE [Sales].[T]\r\nDISABLE TRIGGER [trg]\r\nGO")) << text;
}

// The same kind of table written in four texts, so that the parts can be run at different times:
// foreign keys, for example, only once the tables they refer to exist.
TEST(MSTableScript, Split) {
  TSalesT s;
  TMSCheck* check = s.Table.Checks().Add();
  check->SetName("CK_name");
  check->SetCondition("[name]<>''");
  TMSForeignKey* fk = s.Table.ForeignKeys().Add();
  fk->SetName("FK_T_U");
  TStringList cols, refs;
  // The two lists are matched by position: id in the first refers to uid in the second. Both must
  // have the same length and order.
  cols.AddObject("id", nullptr);
  refs.AddObject("uid", nullptr);
  fk->SetTableFields(cols);
  fk->SetForeignTableFields(refs);
  // No table U exists in this database. The foreign key holds the other table's name and owner as
  // text, and the script is written from those alone.
  fk->SetForeignTable("U");
  fk->SetForeignTableOwner("dbo");
  // Added before IX_name, yet expected after it: XML indexes go last in the index text as well.
  // They also need the clustered primary key to be there already.
  TMSIndex& px = AddIndex(s.Table, "PX", {"name"});
  px.SetIsXML(true);
  AddIndex(s.Table, "IX_name", {"name"});
  TMSTrigger* trg = s.Table.Triggers().Add();
  trg->SetName("trg");
  trg->SetEvents(TriggerEvent(TMSTriggerEvent::msteInsert));
  trg->SetSQL("RETURN");

  std::string foreignKeys, table, triggers, indexes;
  // All four results are plain strings, so arguments in the wrong order would still compile. The
  // order is foreign keys, table, triggers, indexes, which is not the order in which the texts can
  // be run.
  s.Table.TableSQL(true, foreignKeys, table, triggers, indexes);
  // The primary key is gone from this text, but id is still NOT NULL. It has to be, since the
  // ALTER TABLE in the index text can add a primary key only on columns that do not allow nulls.
  EXPECT_EQ(table,
            "CREATE TABLE [Sales].[T] (\r\n  [id] int NOT NULL,\r\n  [name] nvarchar(50) NULL,\r\n"
            "  CONSTRAINT [CK_name] CHECK ([name]<>'')\r\n)\r\nON [PRIMARY]\r\nGO");
  // Both actions are written out although the test sets neither; NO ACTION is what an untouched
  // foreign key has.
  EXPECT_EQ(foreignKeys,
            "ALTER TABLE [Sales].[T]\r\n    ADD CONSTRAINT [FK_T_U] FOREIGN KEY ([id]) \r\n    REFERENCES "
            "[dbo].[U] ([uid]) \r\n    ON UPDATE NO ACTION\r\n    ON DELETE NO ACTION\r\nGO");
  // On its own the key states its options and its file group, which the form inside CREATE TABLE
  // leaves out. IX_name was given no file group and so gets no ON clause.
  EXPECT_EQ(indexes,
            "ALTER TABLE [Sales].[T]\r\n    ADD CONSTRAINT [PK_T] \r\n    PRIMARY KEY CLUSTERED ([id])\r\n"
            "WITH (\r\n    IGNORE_DUP_KEY = OFF)\r\n    ON [PRIMARY]\r\nGO\r\n\r\n"
            "CREATE NONCLUSTERED INDEX [IX_name] ON [Sales].[T]\r\n    ([name])\r\nGO\r\n\r\n"
            "CREATE PRIMARY XML INDEX [PX] ON [Sales].[T]\r\n    ([name])\r\nGO");
  EXPECT_EQ(
      triggers,
      "CREATE TRIGGER [Sales].[trg] ON [Sales].[T]\r\nWITH EXECUTE AS CALLER\r\nFOR INSERT\r\nAS\r\nRETURN\r\nGO");
}

TEST(MSTableScript, OwnStatements) {
  // One version from each side of the change from users to schemas as the containers of objects,
  // which is what the extended property arguments depend on.
  for (const char* version : {"9.00.1399", "8.00.2039"}) {
    TTestDatabase t(version);
    TMSTable& table = AddTable(*t, "dbo", "T");
    EXPECT_EQ(table.GetDropSQL("T"), "DROP TABLE [dbo].[T]\r\nGO");
    // The name passed in is not used: "old" goes in and N'T', the table's current name, comes out.
    // The first level is called schema from 9.00 on and user before; the first character of the
    // version string picks the expected word.
    EXPECT_EQ(table.GetExtPropArgs("old"),
              std::string("'") + (std::string(version)[0] == '9' ? "schema" : "user") + "', N'dbo', 'table', N'T'");
  }
}

TEST(MSTableChanges, OwnAndSubObjectScripts) {
  TSalesT s;
  // Done and settled beforehand, because writing a script for a primary key can itself make the
  // column NOT NULL. That would be recorded as a change of id, and an ALTER COLUMN for it could
  // turn up in the texts compared below.
  s.Id.SetIsNotNull(true);
  Settle(s.Id);
  // Changes of sub-objects only: in the order columns, checks, foreign keys, indexes, triggers.
  s.Pk.SetFillFactor(80);
  s.Name.SetSize(80);
  // Nothing of the table itself has changed yet; a change in an owned collection is enough to make
  // the table count as modified.
  EXPECT_TRUE(s.Table.GetModified());
  const std::string nameAlter = "ALTER TABLE [Sales].[T]\r\nALTER COLUMN [name] nvarchar(80)\r\nGO";
  // The index part is taken from the index itself, so this line checks only that the table joins
  // the two scripts in the right order with one blank line between them.
  EXPECT_EQ(s.Table.GetChangesSQL(), nameAlter + "\r\n\r\n" + s.Pk.GetChangesSQL());

  // A rename of the table comes first and the sub-objects' changes follow it.
  s.Table.SetName("T2");
  // The old name is qualified and in brackets, the new one bare: sp_rename takes the new name
  // literally, and brackets would become part of it.
  const std::string rename = "EXEC sp_rename N'[Sales].[T]', N'T2', 'OBJECT'\r\nGO";
  // The four extra characters are the two line breaks after GO. Including them shows that another
  // statement follows the rename and that it is set off by a blank line.
  EXPECT_EQ(s.Table.GetChangesSQL().substr(0, rename.size() + 4), rename + "\r\n\r\n");
  EXPECT_NE(s.Table.GetChangesSQL().find("ALTER COLUMN [name] nvarchar(80)"), std::string::npos);

  // A dropped column hands its statement to the table.
  s.Table.Fields().DeleteItem(s.Name.Index(), true);
  EXPECT_NE(s.Table.GetChangesSQL().find("ALTER TABLE [Sales].[T2]\r\nDROP COLUMN [name]\r\nGO"), std::string::npos);

  // Applied: nothing is pending any more, in the table or below it.
  s.Table.AcceptApplied();
  // Covers all three pending kinds at once: the table's rename, the index's fill factor and the
  // statement left by the dropped column.
  EXPECT_FALSE(s.Table.GetModified());
  EXPECT_EQ(s.Table.GetChangesSQL(), "");
}

// The grant script names the table's own columns.
TEST(MSTableScript, Grants) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "T");
  // The permissions query selects by object id, so the id has to be set before the grants are
  // read; the answer below is registered for p.id = 5.
  table.ObjectId = 5;
  AddField(table, "a", T::msftInt);
  AddField(table, "b", T::msftInt);
  // The first row has null in columns and gives a grant on the whole table. In the second the byte
  // 0x04 has only bit 2 set, which stands for column id 2, hence ([b]); bit 0 is no column. The
  // colnum value is the highest column id of the table, here 2.
  t.Conn->Answer(
      "SELECT p.action, p.protecttype, p.columns, p.grantor, MAX(c.colid) AS colnum, u.name FROM sysprotects p INNER "
      "JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = p.id WHERE p.id = 5 GROUP BY p.id, "
      "p.action, p.protecttype, p.columns, p.grantor, u.name",
      TRows{{{"action", TFieldType::ftInteger},
             {"protecttype", TFieldType::ftInteger},
             {"columns", TFieldType::ftVarBytes},
             {"grantor", TFieldType::ftInteger},
             {"colnum", TFieldType::ftInteger},
             {"name", TFieldType::ftWideString}},
            {{int64_t(193), int64_t(205), Variant::Null(), int64_t(1), int64_t(2), "bob"},
             {int64_t(197), int64_t(205), Variant::FromBytes({0x04}), int64_t(1), int64_t(2), "bob"}}});
  // Called through the interface, as code that knows only IMSGrants would do; the table passes the
  // request on to its grants object.
  IMSGrants& grants = table;
  std::string text;
  grants.GetGrantsSQL(text);
  EXPECT_EQ(text,
            "GRANT SELECT\r\nON [dbo].[T]\r\nTO [bob]\r\nGO\r\n\r\n"
            "GRANT UPDATE\r\nON [dbo].[T] ([b])\r\nTO [bob]\r\nGO");
}

TEST(MSTableRead, FieldNameByColIdAsksTheCatalogueForUnloadedColumns) {
  TTestDatabase t("8.00.2039");
  TMSTable& table = AddTable(*t, "dbo", "T");
  TMSField& a = AddField(table, "a", T::msftInt);
  a.ColId = 1;
  // Answered from the loaded column whose ColId was set to 1 above. No answer is registered for
  // that id, so a query is not expected here.
  EXPECT_EQ(table.FieldNameByColId(1), "a");
  // Ends just before the column id, so one text serves both lookups. The table is found by its
  // name and owner and not by an object id.
  const std::string sql =
      "SELECT c.name FROM syscolumns c INNER JOIN sysobjects t ON t.id = c.id INNER JOIN sysusers u ON u.uid = t.uid "
      "WHERE t.name = N'T' AND u.name = N'dbo' AND c.colid = ";
  t.Conn->Answer(sql + "2", Text({"name"}, {{"b"}}));
  // Two rows for one id is not a usable answer: the result must be empty and not the first name
  // found.
  t.Conn->Answer(sql + "3", Text({"name"}, {{"x"}, {"y"}}));
  EXPECT_EQ(table.FieldNameByColId(2), "b");
  EXPECT_EQ(table.FieldNameByColId(3), "");
}

TEST(MSTableRead, DependencyQuery2005) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "Orders");
  // Without this the first of the two statements would have no answer. It returns no rows, so what
  // ends up in the lists comes from the second statement alone.
  t.Conn->UnknownQueriesEmpty = true;  // the general dependency query has its own tests
  std::vector<std::string> sent;
  // Keeps the statements in the order sent, which lets the test tell the general query at index 0
  // from the table's own at index 1.
  t.Conn->OnStatement = [&sent](const std::string& sql) { sent.push_back(sql); };
  // The filter shared by the first five SELECTs of the union. The sixth spells out its own,
  // because there the alias do stands for the table itself and os for its schema.
  const std::string W = " WHERE u.name = N'dbo' AND o.name = N'Orders'";
  // Six SELECTs joined by UNION, so they must list the same seven columns in the same order; the
  // CASTs of empty strings and bits fill those a part has no value for. In turn they find bound
  // defaults, bound rules, foreign keys pointing at this table, tables this one points at,
  // user-defined types and XML schema collections. The test for parent_object_id = 0 leaves out
  // default constraints, which belong to a table and are no dependency.
  const std::string extra =
      "SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS "
      "sysname) AS parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER JOIN sys.objects o ON o.object_id "
      "= c.id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN sys.objects do ON do.object_id = "
      "c.cdefault AND do.parent_object_id = 0 INNER JOIN sys.schemas du ON du.schema_id = do.schema_id" +
      W +
      " UNION SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj, CAST('' AS "
      "sysname) AS parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER JOIN sys.objects o ON o.object_id "
      "= c.id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN sys.objects do ON do.object_id = "
      "c.domain INNER JOIN sys.schemas du ON du.schema_id = do.schema_id" +
      W +
      " UNION SELECT do.name, do.type, du.name AS usrname, c.name AS depcolname, CAST(1 AS bit) AS onobj, t.name AS "
      "parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER JOIN sys.objects o ON o.object_id = c.id INNER "
      "JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN sysforeignkeys k ON k.rkeyid = c.id AND k.rkey = "
      "c.colid INNER JOIN sys.objects do ON do.object_id = k.constid INNER JOIN sys.schemas du ON du.schema_id = "
      "do.schema_id INNER JOIN sys.objects t ON t.object_id = do.parent_object_id" +
      W +
      " UNION SELECT do.name, do.type, du.name AS usrname, CAST('' AS sysname) AS depcolname, CAST(0 AS bit) AS onobj, "
      "CAST('' AS sysname) AS parname, c.name AS colname FROM sysforeignkeys k INNER JOIN sys.objects o ON "
      "o.object_id = k.fkeyid INNER JOIN syscolumns c ON k.rkeyid = c.id AND k.rkey = c.colid INNER JOIN sys.schemas "
      "u ON u.schema_id = o.schema_id INNER JOIN sys.objects do ON do.object_id = k.rkeyid INNER JOIN sys.schemas du "
      "ON du.schema_id = do.schema_id" +
      W +
      " UNION SELECT t.name, CAST('T' AS char(2)) AS type, tu.name AS usrname, c.name AS depcolname, CAST(0 AS bit) "
      "AS onobj, CAST('' AS sysname) AS parname, CAST('' AS sysname) AS colname FROM syscolumns c INNER JOIN "
      "sys.objects o ON o.object_id = c.id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN sys.types "
      "t ON c.xusertype = t.user_type_id AND t.system_type_id <> t.user_type_id INNER JOIN sys.schemas tu ON "
      "tu.schema_id = t.schema_id" +
      W +
      " UNION SELECT xs.name, CAST('XC' as sysname) as type, du.name AS usrname, c.name AS depcolname, CAST(0 AS bit) "
      "AS onobj, CAST('' AS sysname) AS parname, CAST('' AS sysname) AS colname FROM sys.columns c INNER JOIN "
      "sys.objects do ON do.object_id = c.object_id INNER JOIN sys.schemas os ON os.schema_id = do.schema_id INNER "
      "JOIN sys.xml_schema_collections xs ON xs.xml_collection_id = c.xml_collection_id INNER JOIN sys.schemas du ON "
      "du.schema_id = xs.schema_id WHERE do.name = N'Orders' AND os.name = N'dbo'";
  // onobj decides the list. Items_FK has 1: it depends on this table and goes to usedBy, with
  // Items as its parent and id as the column of this table it refers to. Money has 0: this table
  // depends on it, so it goes to uses.
  t.Conn->Answer(
      extra, Text({"name", "type", "usrname", "depcolname", "onobj", "parname", "colname"},
                  {{"Items_FK", "F", "sales", "id", "1", "Items", ""}, {"Money", "T", "dbo", "price", "0", "", ""}}));
  TMSDependencyList usedBy, uses;
  table.GetDependencies(usedBy, uses);
  // Stops the test if the count is wrong, since the next line reads the second element.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], extra);
  ASSERT_EQ(usedBy.size(), 1u);
  EXPECT_EQ(usedBy[0]->ParentName, "Items");
  EXPECT_EQ(usedBy[0]->OwnColumnName, "id");
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->ObjectType, "T");

  // A failing query leaves both lists empty and says why.
  t.Conn->Fail(extra, "deadlock");
  // Both lists still hold an item from the call above, and the general query succeeds before this
  // one fails. Empty lists afterwards therefore mean that old entries are cleared and that a
  // half-finished result is not handed out.
  EXPECT_THROW(table.GetDependencies(usedBy, uses), std::exception);
  EXPECT_TRUE(usedBy.empty());
  EXPECT_TRUE(uses.empty());
}

// The whole table list of SQL Server 2005 with all sub-objects, seven queries.
TEST(MSTableRead, BulkRefresh2005) {
  // The answers are registered by exact text, one for each of the seven statements. Rows of the
  // sub-object queries carry the table's name and owner in tblname and uname, which is how they
  // find their table.
  TTestDatabase t("9.00.1399");
  // Stands for what a LEFT OUTER JOIN returns when it finds no match.
  const Variant n = Variant::Null();
  // Index ids 0 and 1 are the heap and the clustered index, and a table has exactly one of them.
  // Its data space is therefore where the rows of the table are stored, and the join does not
  // multiply the tables. The order by name and owner is the one the sub-object queries use too,
  // and matching the rows to the tables relies on it.
  const std::string tablesSQL =
      "SELECT o.object_id AS id, o.name, g.name AS groupname, tg.name AS textgroup, u.name AS owner, o.type, "
      "CAST(p.[value] AS nvarchar(max)) AS cmt, pr.name AS principal, COL_NAME(o.object_id, ic.column_id) AS partcol "
      "FROM sys.tables o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.indexes i ON "
      "i.object_id = o.object_id AND i.index_id <= 1 LEFT OUTER JOIN sys.data_spaces g ON g.data_space_id = "
      "i.data_space_id LEFT OUTER JOIN sys.data_spaces tg ON tg.data_space_id = o.lob_data_space_id LEFT OUTER JOIN "
      "sys.database_principals pr ON pr.principal_id = o.principal_id LEFT OUTER JOIN sys.index_columns ic ON "
      "ic.object_id = o.object_id AND ic.index_id <= 1 AND ic.partition_ordinal > 0 LEFT OUTER JOIN "
      "sys.extended_properties p ON p.major_id = o.object_id AND p.minor_id = 0 AND p.name = 'MS_Description' WHERE "
      "o.type in ('U', 'S') ORDER BY o.name, u.name OPTION (ROBUST PLAN)";
  t.Conn->Answer(tablesSQL,
                 Text({"id", "name", "groupname", "textgroup", "owner", "type", "cmt", "principal", "partcol"},
                      {{"20", "Items", "PRIMARY", n, "sales", "U", n, n, n},
                       {"10", "Orders", "PRIMARY", "TX", "dbo", "U", "Order heads", n, n},
                       {"30", "dtproperties", "PRIMARY", n, "dbo", "U", n, n, n},
                       {"40", "sysrowsets", "PRIMARY", n, "sys", "S", n, n, n}}));
  // The types view is joined twice: once for the type as declared and once for the system type
  // beneath it. parent_obj tells a default constraint, which has a parent, from a separately
  // created default, which has 0. Ordering by column_id within a table keeps the columns in their
  // table order.
  const std::string columnsSQL =
      "SELECT c.name, c.column_id AS colid, c.object_id AS id, t.name AS typename, st.name AS systpname, c.max_length "
      "AS length, c.precision AS prec, c.scale, d.name AS defname, du.name AS defowner, cm.definition AS defdef, "
      "fr.is_persisted, c.is_ansi_padded, c.is_nullable, c.is_identity, c.is_xml_document, c.is_computed, "
      "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
      "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.object_id, c.name, 'IsIDNotForRepl') AS nforrep, fr.definition "
      "AS formula, r.name AS rulename, ru.name AS ruleowner, c.is_rowguidcol, d.parent_object_id AS parent_obj, "
      "tu.name AS typeschema, CAST(p.[value] AS nvarchar(max)) AS cmt, c.collation_name AS collation, xc.name AS "
      "xmlcolname, xu.name AS xmlcolsch, tb.name AS tblname, u.name AS uname FROM sys.columns c INNER JOIN sys.types "
      "t ON c.user_type_id = t.user_type_id INNER JOIN sys.schemas tu ON tu.schema_id = t.schema_id INNER JOIN "
      "sys.types st ON c.system_type_id = st.user_type_id INNER JOIN sys.objects tb ON tb.object_id = c.object_id "
      "INNER JOIN sys.schemas u ON u.schema_id = tb.schema_id LEFT OUTER JOIN sys.objects d ON d.object_id = "
      "c.default_object_id LEFT OUTER JOIN sys.schemas du ON du.schema_id = d.schema_id LEFT OUTER JOIN "
      "sys.default_constraints cm ON cm.object_id = d.object_id LEFT OUTER JOIN sys.computed_columns fr ON "
      "fr.object_id = c.object_id AND fr.column_id = c.column_id LEFT OUTER JOIN sys.objects r ON r.object_id = "
      "c.rule_object_id LEFT OUTER JOIN sys.schemas ru ON ru.schema_id = r.schema_id LEFT OUTER JOIN "
      "sys.xml_schema_collections xc ON xc.xml_collection_id = c.xml_collection_id LEFT OUTER JOIN sys.schemas xu ON "
      "xu.schema_id = xc.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = c.object_id AND "
      "p.minor_id = c.column_id AND p.class = 1 AND p.name = 'MS_Description'  WHERE tb.type IN ('S', 'U') ORDER BY "
      "tb.name, u.name, c.column_id";
  // Makes one row of the columns answer. The object id is "1" in each row although the tables have
  // ids 20 and 10, so the rows can reach their tables only by name and schema.
  auto col = [&](const char* table, const char* schema, const char* name, const char* colid, const char* type,
                 const char* nullable, const char* identity) {
    // The thirty-two values match the column names of the answer below by position; a value added
    // in one place needs its name in the other. Seed and increment are "1" in each row, but only a
    // row with identity "1" may show them: Orders.id becomes IDENTITY(1, 1) and the rest stay
    // plain.
    return std::vector<Variant>{name, colid, "1",      type,     type, "4", "10", "0", n,     n,     n,
                                n,    "1",   nullable, identity, "0",  "0", "1",  "1", "0",   n,     n,
                                n,    "0",   n,        "sys",    n,    n,   n,    n,   table, schema};
  };
  // The last row belongs to a table that the table list did not return, as can happen when one is
  // created between two queries. It has to be skipped without adding a table or upsetting the
  // others.
  t.Conn->Answer(
      columnsSQL,
      Text(
          {"name",           "colid",       "id",          "typename",        "systpname",   "length",
           "prec",           "scale",       "defname",     "defowner",        "defdef",      "is_persisted",
           "is_ansi_padded", "is_nullable", "is_identity", "is_xml_document", "is_computed", "iseed",
           "iincr",          "nforrep",     "formula",     "rulename",        "ruleowner",   "is_rowguidcol",
           "parent_obj",     "typeschema",  "cmt",         "collation",       "xmlcolname",  "xmlcolsch",
           "tblname",        "uname"},
          {col("Items", "sales", "item", "1", "int", "0", "0"), col("Items", "sales", "order_id", "2", "int", "1", "0"),
           col("Items", "sales", "qty", "3", "int", "1", "0"), col("Orders", "dbo", "id", "1", "int", "0", "1"),
           col("Orders", "dbo", "note", "2", "text", "1", "0"), col("ghost", "dbo", "x", "1", "int", "1", "0")}));
  // Index id 0 is the heap and no index, so it is filtered out. There are two comments because a
  // key has two objects that can carry one: cmt is that of the index and cmt2 that of the
  // constraint of the same name on the same table.
  const std::string indexesSQL =
      "SELECT i.name, i.fill_factor AS OrigFillFactor, g.name AS groupname, i.index_id AS indid, CAST(p.[value] AS "
      "nvarchar(max)) AS cmt, CAST(p2.[value] AS nvarchar(max)) AS cmt2, i.type, i.is_unique, i.ignore_dup_key, "
      "i.is_primary_key, i.is_unique_constraint, i.is_padded, i.is_disabled, i.is_hypothetical, i.allow_row_locks, "
      "i.allow_page_locks, s.no_recompute, s.auto_created, s.user_created, x.secondary_type, px.name AS prixml, "
      "t.name AS tblname, u.name AS uname FROM sys.indexes i INNER JOIN sys.data_spaces g ON i.data_space_id = "
      "g.data_space_id INNER JOIN sys.objects t ON t.object_id = i.object_id INNER JOIN sys.schemas u ON t.schema_id "
      "= u.schema_id LEFT OUTER JOIN sys.stats s ON s.object_id = i.object_id AND s.stats_id = i.index_id LEFT OUTER "
      "JOIN sysobjects c ON i.name = c.name AND c.type = 'K' AND c.parent_obj = i.object_id LEFT OUTER JOIN "
      "sys.xml_indexes x ON x.object_id = i.object_id AND x.index_id = i.index_id LEFT OUTER JOIN sys.indexes px ON "
      "px.object_id = x.object_id AND px.index_id = x.using_xml_index_id LEFT OUTER JOIN sys.extended_properties p ON "
      "p.major_id = i.object_id AND p.minor_id = i.index_id AND p.class = 7 AND p.name = 'MS_Description' LEFT OUTER "
      "JOIN sys.extended_properties p2 ON c.id = p2.major_id AND p2.name = 'MS_Description' WHERE i.index_id > 0  "
      "ORDER BY t.name, u.name, i.name OPTION (ROBUST PLAN)";
  // One row for a clustered primary key, twenty-three values matched to the names below by
  // position. is_primary_key is "1" and is_unique_constraint "0", so the flags alone have to lead
  // to PRIMARY KEY CLUSTERED in the scripts.
  auto pk = [&](const char* table, const char* schema, const char* name) {
    return std::vector<Variant>{name, "0", "PRIMARY", "1", n,   n,   "1", "1", "0", "1",   "0",   "0",
                                "0",  "0", "1",       "1", "0", "0", "0", n,   n,   table, schema};
  };
  t.Conn->Answer(indexesSQL, Text({"name",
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
                                   "prixml",
                                   "tblname",
                                   "uname"},
                                  {pk("Items", "sales", "PK__Items__ABC"), pk("Orders", "dbo", "PK_Orders")}));
  // An index can have many columns, so they come from a query of their own, sorted by table,
  // owner, index and then position in the key. All three names are needed to find the index, as
  // index names are unique only within a table.
  t.Conn->Answer(
      "SELECT c.name, i.name AS indname, t.name AS tblname, u.name AS uname, k.is_descending_key, "
      "k.is_included_column, k.partition_ordinal FROM sys.index_columns k INNER JOIN sys.indexes i ON k.object_id = "
      "i.object_id and k.index_id = i.index_id INNER JOIN syscolumns c ON k.object_id = c.id AND k.column_id = "
      "c.colid INNER JOIN sys.objects t ON k.object_id = t.object_id INNER JOIN sys.schemas u ON u.schema_id = "
      "t.schema_id ORDER BY t.name, u.name, i.name, k.key_ordinal, k.index_column_id OPTION (ROBUST PLAN)",
      Text({"name", "indname", "tblname", "uname", "is_descending_key", "is_included_column", "partition_ordinal"},
           {{"item", "PK__Items__ABC", "Items", "sales", "0", "0", "0"},
            {"id", "PK_Orders", "Orders", "dbo", "0", "0", "0"}}));
  // The condition comes from syscomments, where a long text is spread over several rows; sorting
  // by colid last keeps the pieces of one check together and in order. This check fits in one row.
  t.Conn->Answer(
      "SELECT o.id, o.name, c.text, c.colid, ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, "
      "'CnstIsNotRepl') AS nrepl, CAST(p.[value] AS nvarchar(max)) AS cmt, t.name AS tblname, u.name AS uname FROM "
      "sysobjects o INNER JOIN syscomments c ON o.id = c.id INNER JOIN sys.objects t ON t.object_id = o.parent_obj "
      "INNER JOIN sys.schemas u ON u.schema_id = t.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id "
      "= o.id AND p.name = 'MS_Description' WHERE o.xtype = 'C' ORDER BY t.name, u.name, o.name, c.colid OPTION "
      "(ROBUST PLAN)",
      Text({"id", "name", "text", "colid", "dsbl", "nrepl", "cmt", "tblname", "uname"},
           {{"50", "CK__Items__qty__12", "([qty]>(0))", "1", "0", "0", n, "Items", "sales"}}));
  // The three joins to sys.trigger_events give one column for each event, null where the trigger
  // does not fire on it: here only ins has a value, so the trigger is FOR INSERT. The definition
  // starts with a line break and a comment and ends in blanks, to see what is kept of the text
  // around the statement.
  t.Conn->Answer(
      "SELECT o.object_id AS id, o.name, o.type, o.is_disabled, o.is_not_for_replication, o.is_instead_of_trigger, "
      "c.definition, c.execute_as_principal_id, ue.name AS execas, ei.is_first AS ins, eu.is_first AS upd, "
      "ed.is_first AS dlt, CAST(p.[value] AS nvarchar(max)) AS cmt, a.name AS assembly, am.assembly_class, "
      "am.assembly_method, am.execute_as_principal_id AS aexecasid, ue2.name AS aexecas, t.name AS tblname, u.name AS "
      "uname FROM sys.triggers o INNER JOIN sys.objects t ON t.object_id = o.parent_id INNER JOIN sys.schemas u ON "
      "t.schema_id = u.schema_id LEFT OUTER JOIN sys.trigger_events ei ON ei.object_id = o.object_id AND ei.type = 1 "
      "LEFT OUTER JOIN sys.trigger_events eu ON eu.object_id = o.object_id AND eu.type = 2 LEFT OUTER JOIN "
      "sys.trigger_events ed ON ed.object_id = o.object_id AND ed.type = 3 LEFT OUTER JOIN sys.sql_modules c ON "
      "o.type = 'TR' AND o.object_id = c.object_id LEFT OUTER JOIN sys.database_principals ue ON ue.principal_id = "
      "c.execute_as_principal_id LEFT OUTER JOIN sys.assembly_modules am ON o.type = 'TA' AND o.object_id = "
      "am.object_id LEFT OUTER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
      "sys.database_principals ue2 ON ue2.principal_id = am.execute_as_principal_id LEFT OUTER JOIN "
      "sys.extended_properties p ON p.major_id = o.object_id AND p.name = 'MS_Description' ORDER BY t.name, u.name, "
      "o.name OPTION (ROBUST PLAN)",
      Text({"id",
            "name",
            "type",
            "is_disabled",
            "is_not_for_replication",
            "is_instead_of_trigger",
            "definition",
            "execute_as_principal_id",
            "execas",
            "ins",
            "upd",
            "dlt",
            "cmt",
            "assembly",
            "assembly_class",
            "assembly_method",
            "aexecasid",
            "aexecas",
            "tblname",
            "uname"},
           {{"60",
             "trg_Orders",
             "TR",
             "0",
             "0",
             "0",
             "\r\n-- audit\r\nCREATE TRIGGER [dbo].[trg_Orders] ON [dbo].[Orders] FOR INSERT AS\r\nSELECT 1   ",
             n,
             n,
             "1",
             n,
             n,
             n,
             n,
             n,
             n,
             n,
             n,
             "Orders",
             "dbo"}}));
  // The keys are column numbers and not names. fkey1 = 2 is order_id, the second column of Items,
  // and rkey1 = 1 is id, the first of Orders; since Orders comes after Items, both tables' columns
  // must be there before the numbers can be resolved. Action 1 on delete becomes CASCADE and 0 on
  // update NO ACTION. With keycnt 1 the answer needs only the first pair.
  t.Conn->Answer(
      "SELECT o.object_id AS id, o.name, rt.name as ftname, o.delete_referential_action, o.update_referential_action, "
      "ru.name AS rtown, r.keycnt" +
          KeyColumnList() +
          ", CAST(p.[value] AS nvarchar(max)) AS cmt, ObjectProperty(o.object_id, 'CnstIsDisabled') AS dsbl, "
          "ObjectProperty(o.object_id, 'CnstIsNotRepl') AS nrepl, t.name AS tblname, u.name AS uname FROM "
          "sys.foreign_keys o INNER JOIN sysreferences r ON o.object_id = r.constid INNER JOIN sys.objects rt ON "
          "rt.object_id = r.rkeyid INNER JOIN sys.schemas ru ON rt.schema_id = ru.schema_id INNER JOIN sys.objects t "
          "ON t.object_id = o.parent_object_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id LEFT OUTER JOIN "
          "sys.extended_properties p ON p.major_id = o.object_id AND p.name = 'MS_Description' WHERE o.type = 'F' "
          "ORDER BY t.name, u.name, o.name OPTION (ROBUST PLAN)",
      Text({"id", "name", "ftname", "delete_referential_action", "update_referential_action", "rtown", "keycnt",
            "fkey1", "rkey1", "cmt", "dsbl", "nrepl", "tblname", "uname"},
           {{"70", "FK_Items_Orders", "Orders", "1", "0", "dbo", "1", "2", "1", n, "0", "0", "Items", "sales"}}));

  TMSTables& tables = Tables(*t);
  tables.Refresh();
  // The number depends on the kinds of sub-objects and not on the tables: four tables were read
  // here with seven statements.
  EXPECT_EQ(t.Conn->Statements().size(), 7u);
  // The four rows of the table query and no more: the column row for ghost created nothing.
  ASSERT_EQ(tables.Count(), 4);
  TMSTable* items = tables.Find("Items", "sales");
  TMSTable* orders = tables.Find("Orders", "dbo");
  // Both pointers are used below, so a table that was not found has to end the test here.
  ASSERT_TRUE(items && orders);
  // The row for dtproperties has type U like any user table, so its type alone does not make it a
  // system table; sysrowsets comes with type S.
  EXPECT_TRUE(tables.Find("dtproperties", "dbo")->GetIsSystem());
  EXPECT_TRUE(tables.Find("sysrowsets", "sys")->GetIsSystem());
  EXPECT_FALSE(items->GetIsSystem());
  EXPECT_TRUE(items->Fields().IsRefreshed());
  // Column number 1 of the referenced table, turned into its name.
  EXPECT_EQ(items->ForeignKeys().GetItem(0)->ForeignTableFields()[0], "id");
  // The line break before the comment is dropped, while the one after it stays, so that the prefix
  // can be put straight in front of CREATE TRIGGER.
  EXPECT_EQ(orders->Triggers().GetItem(0)->Prefix(), "-- audit\r\n");
  EXPECT_FALSE(tables.GetModified());

  // The key and the check have names in the server's own style and are written without them; the
  // foreign key has a chosen name and keeps it. Inside the parentheses the order is columns,
  // primary key, check, foreign key.
  EXPECT_EQ(
      items->GetCreateSQL(),
      "CREATE TABLE [sales].[Items] (\r\n  [item] int NOT NULL,\r\n  [order_id] int NULL,\r\n  [qty] int NULL,\r\n"
      "  PRIMARY KEY CLUSTERED ([item]),\r\n  CHECK ([qty]>(0)),\r\n"
      "  CONSTRAINT [FK_Items_Orders] FOREIGN KEY ([order_id]) \r\n    REFERENCES [dbo].[Orders] ([id]) \r\n"
      "    ON UPDATE NO ACTION\r\n    ON DELETE CASCADE\r\n)\r\nON [PRIMARY]\r\nGO");
  // TEXTIMAGE_ON appears because note is a text column. The trigger is put together again from its
  // parts and not copied: the EXECUTE AS line is new, the comment is back in front, and the blanks
  // after SELECT 1 are gone.
  EXPECT_EQ(
      orders->GetCreateSQL(),
      "CREATE TABLE [dbo].[Orders] (\r\n  [id] int IDENTITY(1, 1) NOT NULL,\r\n  [note] text NULL,\r\n"
      "  CONSTRAINT [PK_Orders] PRIMARY KEY CLUSTERED ([id])\r\n)\r\nON [PRIMARY]\r\nTEXTIMAGE_ON [TX]\r\nGO\r\n\r\n"
      "EXEC sp_addextendedproperty 'MS_Description', N'Order heads', 'schema', N'dbo', 'table', N'Orders'\r\n"
      "GO\r\n\r\n-- audit\r\nCREATE TRIGGER [dbo].[trg_Orders] ON [dbo].[Orders]\r\nWITH EXECUTE AS CALLER\r\n"
      "FOR INSERT\r\nAS\r\nSELECT 1\r\nGO");
  // Nothing was changed by reading (the key column was NOT NULL already).
  EXPECT_FALSE(tables.GetModified());
}

// Before SQL Server 2005: a trigger's text in three pieces, the eighth query.
TEST(MSTableRead, BulkRefresh2000) {
  // A single table is enough here, as the point is the trigger text; the queries with nothing to
  // return are still answered, with no rows.
  TTestDatabase t("8.00.2039");
  const Variant n = Variant::Null();
  // In sysindexes the row with indid 255 describes the text and image data, so its file group is
  // the one for TEXTIMAGE_ON, while indid 0 or 1 gives that of the rows.
  t.Conn->Answer(
      "SELECT o.id, o.name, g.groupname, tg.groupname AS textgroup, u.name AS owner, o.type, CAST(p.[value] AS "
      "nvarchar(4000)) AS cmt FROM sysobjects o LEFT OUTER JOIN sysindexes i ON o.id = i.id AND i.indid < 2 LEFT "
      "OUTER JOIN sysfilegroups g ON g.groupid = i.groupid LEFT OUTER JOIN sysindexes ti ON o.id = ti.id AND ti.indid "
      "= 255 LEFT OUTER JOIN sysfilegroups tg ON tg.groupid = ti.groupid INNER JOIN sysusers u ON u.uid = o.uid LEFT "
      "OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 AND p.name = 'MS_Description' WHERE o.type in "
      "('U', 'S') ORDER BY o.name, u.name OPTION (ROBUST PLAN)",
      Text({"id", "name", "groupname", "textgroup", "owner", "type", "cmt"},
           {{"1", "T", "PRIMARY", n, "dbo", "U", n}}));
  // The answer has only nine of the columns that the statement asks for; the read has to manage
  // without the others.
  t.Conn->Answer(
      "SELECT c.name, c.colid, c.id, t.name AS typename, st.name AS systpname, c.length, c.prec, c.scale, d.name AS "
      "defname, du.name AS defowner, cm.text AS defdef, c.offset, c.status, c.iscomputed, "
      "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
      "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.id, c.name, 'IsIDNotForRepl') AS nforrep, fr.text AS formula, "
      "r.name AS rulename, ColumnProperty(c.id, c.name, 'IsRowGuidCol') AS rowguid, ru.name AS ruleowner, fr.colid "
      "AS frorder, d.parent_obj, CAST(p.[value] AS nvarchar(4000)) AS cmt, c.collation, tb.name AS tblname, u.name AS "
      "uname FROM syscolumns c INNER JOIN systypes t ON c.xusertype = t.xusertype INNER JOIN systypes st ON c.xtype = "
      "st.xusertype LEFT OUTER JOIN sysobjects d ON d.id = c.cdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid "
      "LEFT OUTER JOIN syscomments cm ON c.cdefault = cm.id LEFT OUTER JOIN syscomments fr ON fr.id = c.id AND "
      "fr.number = c.colid LEFT OUTER JOIN sysobjects r ON r.id = c.domain LEFT OUTER JOIN sysusers ru ON ru.uid = "
      "r.uid INNER JOIN sysobjects tb ON tb.id = c.id INNER JOIN sysusers u ON u.uid = tb.uid LEFT OUTER JOIN "
      "sysproperties p ON p.id = c.id AND p.smallid = c.colid AND p.type = 4 AND p.name = 'MS_Description' WHERE "
      "tb.type IN ('S', 'U') ORDER BY tb.name, u.name, c.colid OPTION (ROBUST PLAN)",
      Text({"name", "colid", "typename", "length", "prec", "scale", "status", "tblname", "uname"},
           {{"a", "1", "int", "4", "10", "0", "0", "T", "dbo"}}));
  // The limits on indid leave out the heap, 0, and the text data, 255, since neither is an index.
  t.Conn->Answer(
      "SELECT i.name, i.status, i.OrigFillFactor, g.groupname, i.indid, CAST(p.[value] AS nvarchar(4000)) AS cmt, "
      "CAST(p2.[value] AS nvarchar(4000)) AS cmt2, t.name AS tblname, u.name AS uname FROM sysindexes i INNER JOIN "
      "sysfilegroups g ON i.groupid = g.groupid LEFT OUTER JOIN sysobjects c ON i.name = c.name AND c.type = 'K' AND "
      "c.parent_obj = i.id INNER JOIN sysobjects t ON t.id = i.id INNER JOIN sysusers u ON t.uid = u.uid LEFT OUTER "
      "JOIN sysproperties p ON p.id = i.id AND p.smallid = i.indid AND p.type = 6 AND p.name = 'MS_Description' LEFT "
      "OUTER JOIN sysproperties p2 ON c.id = p2.id AND p2.name = 'MS_Description' WHERE i.indid < 255 AND i.indid > 0 "
      "AND LEFT(i.name, 8) <> '_WA_Sys_' ORDER BY t.name, u.name, i.name OPTION (ROBUST PLAN)",
      Text({"name"}, {}));
  t.Conn->Answer(
      "SELECT c.name, i.name AS indname, t.name AS tblname, u.name AS uname, indexkey_property(k.id, k.indid, "
      "k.keyno, 'isdescending') AS dsc FROM sysindexkeys k INNER JOIN sysindexes i ON k.id = i.id and k.indid = "
      "i.indid INNER JOIN syscolumns c ON k.id = c.id AND k.colid = c.colid INNER JOIN sysobjects t ON k.id = t.id "
      "INNER JOIN sysusers u ON u.uid = t.uid ORDER BY t.name, u.name, i.name, k.keyno OPTION (ROBUST PLAN)",
      Text({"name"}, {}));
  t.Conn->Answer(
      "SELECT o.id, o.name, c.text, c.colid, ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, "
      "'CnstIsNotRepl') AS nrepl, CAST(p.[value] AS nvarchar(4000)) AS cmt, t.name AS tblname, u.name AS uname FROM "
      "sysobjects o INNER JOIN syscomments c ON o.id = c.id INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN "
      "sysusers u ON u.uid = t.uid LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description' "
      "WHERE o.xtype = 'C' ORDER BY t.name, u.name, o.name, c.colid OPTION (ROBUST PLAN)",
      Text({"name"}, {}));
  const std::string head = "CREATE TRIGGER [dbo].[tr] ON [dbo].[T] FOR UPDATE AS\r\n";
  // Fills the first piece up to 4000 characters, with one left for the blank at its end: the head
  // has 54, so there are 3945 of these.
  const std::string xs(4000 - head.size() - 1, 'x');
  const std::string piece1 = head + xs + " ";
  // Also 4000 characters and also ending in a blank, so that both joins between pieces fall right
  // after one.
  const std::string piece2 = std::string(3999, 'y') + " ";
  const std::string piece3 = "RETURN";
  // The pieces must be full, as the server cuts the text only at 4000 characters; a change to the
  // head that upset the sum would show here.
  ASSERT_EQ(piece1.size(), 4000u);
  // The first two pieces arrive in the trigger's own row, as sql and sql2, through two joins to
  // syscomments with colid 1 and 2. An encrypted trigger gives empty strings for both.
  t.Conn->Answer(
      "SELECT o.id, o.name, ObjectProperty(o.id, 'ExecIsUpdateTrigger') AS upd, ObjectProperty(o.id, "
      "'ExecIsDeleteTrigger') AS dlt, ObjectProperty(o.id, 'ExecIsInsertTrigger') AS ins, ObjectProperty(o.id, "
      "'ExecIsAfterTrigger') AS after, ObjectProperty(o.id, 'ExecIsTriggerDisabled') AS dsbl, c.encrypted, CASE WHEN "
      "(o.status & 4096) <> 0 THEN 1 ELSE 0 END AS nrpl, CASE WHEN c.encrypted = '1' THEN '' ELSE c.text END AS sql, "
      "CASE WHEN c.encrypted = '1' THEN '' ELSE c2.text END AS sql2, CAST(p.[value] AS nvarchar(4000)) AS cmt, "
      "ObjectProperty(o.id, 'ExecIsInsteadOfTrigger') AS instead, t.name AS tblname, u.name AS uname FROM sysobjects "
      "o LEFT OUTER JOIN syscomments c ON o.id = c.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON o.id = c2.id "
      "AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers u "
      "ON t.uid = u.uid LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description' WHERE o.xtype = "
      "'TR' ORDER BY t.name, u.name, o.name OPTION (ROBUST PLAN)",
      Text({"id", "name", "upd", "dlt", "ins", "after", "dsbl", "encrypted", "nrpl", "sql", "sql2", "cmt", "instead",
            "tblname", "uname"},
           {{"9", "tr", "1", "0", "0", "1", "1", "0", "0", piece1, piece2, n, "0", "T", "dbo"}}));
  // Pieces from the third on, sorted by colid so that each can simply be added to the end of its
  // trigger's text. The second row names a table that is not in the list and must not end up in
  // the trigger tr of table T, although the trigger names are equal.
  t.Conn->Answer(
      "SELECT c.text, o.name, po.name AS tbl, u.name AS owner FROM syscomments c INNER JOIN sysobjects o ON o.id = "
      "c.id INNER JOIN sysobjects po ON po.id = o.parent_obj INNER JOIN sysusers u ON u.uid = po.uid WHERE c.colid > "
      "2 AND o.type = 'TR' ORDER BY c.colid OPTION (ROBUST PLAN)",
      Text({"text", "name", "tbl", "owner"}, {{piece3, "tr", "T", "dbo"}, {"lost", "tr", "gone", "dbo"}}));
  t.Conn->Answer(
      "SELECT o.id, o.name, rt.name as ftname, ru.name AS rtown, r.keycnt" + KeyColumnList() +
          ", ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, 'CnstIsNotRepl') AS nrepl, "
          "CAST(p.[value] AS nvarchar(4000)) AS cmt, ObjectProperty(o.id, 'CnstIsDeleteCascade') AS dcsc, "
          "ObjectProperty(o.id, 'CnstIsUpdateCascade') AS ucsc, t.name AS tblname, u.name AS uname FROM sysobjects o "
          "INNER JOIN sysreferences r ON o.id = r.constid INNER JOIN sysobjects rt ON rt.id = r.rkeyid INNER JOIN "
          "sysusers ru ON rt.uid = ru.uid INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers u ON "
          "t.uid = u.uid LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description' WHERE o.xtype = "
          "'F' ORDER BY t.name, u.name, o.name OPTION (ROBUST PLAN)",
      Text({"name"}, {}));

  Tables(*t).Refresh();
  // One more than for 2005, where a trigger's definition comes whole in a single column.
  EXPECT_EQ(t.Conn->Statements().size(), 8u);
  TMSTrigger* tr = Tables(*t).Find("T", "dbo")->Triggers().GetItem(0);
  // The pieces keep their blanks where they meet.
  EXPECT_EQ(tr->SQL(), xs + " " + piece2 + piece3);
  EXPECT_TRUE(tr->Disabled());
  EXPECT_EQ(tr->GetEventsText(), "UPDATE");
}

// SQL Server 7.0 has no comments, collations, descending keys, INSTEAD OF triggers or
// cascading actions: the queries of one table ask for none.
TEST(MSTableRead, Queries70) {
  // These calls only build the text of the queries, so no answers are registered.
  TTestDatabase t("7.00.1063");
  TMSTable& table = AddTable(*t, "dbo", "T");
  // The same list that KeyColumnList returns.
  std::string keys;
  for (const char* side : {"fkey", "rkey"})
    for (int n = 1; n <= 16; ++n) keys += ", r." + std::string(side) + std::to_string(n);
  // Reading one table filters by name and owner where the bulk query filters by type and sorts.
  EXPECT_EQ(Tables(*t).GetRefreshSQL("T", "dbo"),
            "SELECT o.id, o.name, g.groupname, tg.groupname AS textgroup, u.name AS owner, o.type FROM sysobjects o "
            "LEFT OUTER JOIN sysindexes i ON o.id = i.id AND i.indid < 2 LEFT OUTER JOIN sysfilegroups g ON g.groupid "
            "= i.groupid LEFT OUTER JOIN sysindexes ti ON o.id = ti.id AND ti.indid = 255 LEFT OUTER JOIN "
            "sysfilegroups tg ON tg.groupid = ti.groupid INNER JOIN sysusers u ON u.uid = o.uid WHERE o.name = N'T' "
            "AND u.name = N'dbo' OPTION (ROBUST PLAN)");
  // The second argument is empty because a column has no owner of its own; the table's name and
  // owner in the WHERE clause come from the table that holds the collection.
  EXPECT_EQ(table.Fields().GetRefreshSQL("a", ""),
            "SELECT c.name, c.colid, c.id, t.name AS typename, st.name AS systpname, c.length, c.prec, c.scale, d.name "
            "AS defname, du.name AS defowner, cm.text AS defdef, c.offset, c.status, c.iscomputed, "
            "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
            "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.id, c.name, 'IsIDNotForRepl') AS nforrep, fr.text AS "
            "formula, r.name AS rulename, ColumnProperty(c.id, c.name, 'IsRowGuidCol') AS rowguid, ru.name AS "
            "ruleowner, fr.colid AS frorder, d.parent_obj FROM syscolumns c INNER JOIN systypes t ON c.xusertype = "
            "t.xusertype INNER JOIN systypes st ON c.xtype = st.xusertype LEFT OUTER JOIN sysobjects d ON d.id = "
            "c.cdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid LEFT OUTER JOIN syscomments cm ON c.cdefault = "
            "cm.id LEFT OUTER JOIN syscomments fr ON fr.id = c.id AND fr.number = c.colid LEFT OUTER JOIN sysobjects r "
            "ON r.id = c.domain LEFT OUTER JOIN sysusers ru ON ru.uid = r.uid INNER JOIN sysobjects tb ON tb.id = c.id "
            "INNER JOIN sysusers u ON u.uid = tb.uid WHERE tb.name = N'T' AND u.name = N'dbo' AND c.name = N'a' "
            "OPTION (ROBUST PLAN)");
  EXPECT_EQ(table.Indices().GetRefreshSQL("IX", ""),
            "SELECT i.name, i.status, i.OrigFillFactor, g.groupname, i.indid FROM sysindexes i INNER JOIN "
            "sysfilegroups g ON i.groupid = g.groupid LEFT OUTER JOIN sysobjects c ON i.name = c.name AND c.type = "
            "'K' AND c.parent_obj = i.id INNER JOIN sysobjects t ON t.id = i.id INNER JOIN sysusers u ON t.uid = "
            "u.uid WHERE i.indid < 255 AND i.indid > 0 AND LEFT(i.name, 8) <> '_WA_Sys_' AND t.name = N'T' AND "
            "u.name = N'dbo' AND i.name = N'IX' ORDER BY i.name OPTION (ROBUST PLAN)");
  // The conditions hang on the last INNER JOIN with AND and there is no WHERE; for an inner join
  // the result is the same. The order by keyno has to stay, as the order of the columns is part of
  // the index.
  EXPECT_EQ(IndexColumnsSQL(table.Indices(), "IX", false),
            "SELECT c.name FROM sysindexkeys k INNER JOIN sysindexes i ON k.id = i.id and k.indid = i.indid INNER "
            "JOIN syscolumns c ON k.id = c.id AND k.colid = c.colid INNER JOIN sysobjects t ON k.id = t.id INNER JOIN "
            "sysusers u ON u.uid = t.uid AND t.name = N'T' AND u.name = N'dbo' AND i.name = N'IX' ORDER BY k.keyno "
            "OPTION (ROBUST PLAN)");
  // An empty name means the whole collection: the table and its owner are still filtered, but
  // there is no condition on o.name, unlike in the foreign key query below.
  EXPECT_EQ(table.Triggers().GetRefreshSQL("", ""),
            "SELECT o.id, o.name, ObjectProperty(o.id, 'ExecIsUpdateTrigger') AS upd, ObjectProperty(o.id, "
            "'ExecIsDeleteTrigger') AS dlt, ObjectProperty(o.id, 'ExecIsInsertTrigger') AS ins, ObjectProperty(o.id, "
            "'ExecIsAfterTrigger') AS after, ObjectProperty(o.id, 'ExecIsTriggerDisabled') AS dsbl, c.encrypted, CASE "
            "WHEN (o.status & 4096) <> 0 THEN 1 ELSE 0 END AS nrpl, CASE WHEN c.encrypted = '1' THEN '' ELSE c.text "
            "END AS sql, CASE WHEN c.encrypted = '1' THEN '' ELSE c2.text END AS sql2 FROM sysobjects o LEFT OUTER "
            "JOIN syscomments c ON o.id = c.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON o.id = c2.id AND "
            "c2.colid = 2 AND c.number = c2.number INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers "
            "u ON t.uid = u.uid WHERE t.name = N'T' AND u.name = N'dbo' AND o.xtype = 'TR' OPTION (ROBUST PLAN)");
  // No filter on the object type is needed, since the inner join to sysreferences lets only
  // foreign keys through.
  EXPECT_EQ(table.ForeignKeys().GetRefreshSQL("FK", ""),
            "SELECT o.id, o.name, rt.name as ftname, ru.name AS rtown, r.keycnt" + keys +
                ", ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, 'CnstIsNotRepl') AS nrepl "
                "FROM sysobjects o INNER JOIN sysreferences r ON o.id = r.constid INNER JOIN sysobjects rt ON rt.id = "
                "r.rkeyid INNER JOIN sysusers ru ON rt.uid = ru.uid INNER JOIN sysobjects t ON t.id = o.parent_obj "
                "INNER JOIN sysusers u ON t.uid = u.uid WHERE t.name = N'T' AND u.name = N'dbo' AND o.name = N'FK' "
                "OPTION (ROBUST PLAN)");
}

}  // namespace
