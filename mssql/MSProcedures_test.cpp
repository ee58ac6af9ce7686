/*
 * Pins down the scripts and queries of the procedure classes by comparing them, mostly character
 * for character, with expected text. No server is involved: a test pairs a query text with a table
 * of rows through Answer, and a later Refresh reads those rows as if the database had sent them.
 * The keys come from the same query builders that the first test checks, so answers have to be
 * registered before the refresh that needs them. T2000 packs such a setup for the older catalog
 * and serves three tests, while the 2005 tests build their own database. The checks then go from
 * the loaded items to the SQL they write.
 */
#include "MSProcedures.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"
#include "MetaFunx.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// A database NULL, which is not the same as an empty string here: a NULL text marks a procedure as
// encrypted, while the CLR row below has "" and does not.
const Variant N = Variant::Null();

// The cast to a reference throws std::bad_cast when the collection is of another class, so a wrong
// kind fails at once instead of giving a null pointer.
TMSProcedures& Procs(TTestDatabase& t) {
  return dynamic_cast<TMSProcedures&>(t->Collection(K::Procedures));
}

// The server version picks the catalog tables. Empty names with number 0 ask for the whole
// database and bring an ORDER BY; a name, schema and number become conditions instead.
TEST(MSProcedures, Queries) {
  TTestDatabase t9("9.00.3042"), t8("8.00.2039"), t7("7.00.623");
  const std::string one = Procs(t9).GetListSQL("O'p", "dbo", 1);
  // Member 1 on 2005 needs a UNION ALL, with T-SQL and replication-filter procedures in one half
  // and CLR procedures in the other. Both halves have to carry the name condition, with the
  // apostrophe doubled: O'p becomes N'O''p'.
  EXPECT_NE(one.find("WHERE o.type IN ('P', 'RF') AND o.name = N'O''p' AND u.name = N'dbo' UNION ALL SELECT"),
            std::string::npos)
      << one;
  EXPECT_NE(one.find("WHERE o.type = 'PC' AND o.name = N'O''p' AND u.name = N'dbo'"), std::string::npos);
  // Members from 2 up live in sys.numbered_procedures, so this query has no CLR half. Empty
  // constants fill the comment and assembly columns, which keeps the row layout the same for the
  // reader.
  EXPECT_EQ(Procs(t9).GetListSQL("p", "dbo", 2),
            "SELECT o.object_id AS id, o.name, o.type, n.procedure_number AS number, n.definition AS text, u.name AS "
            "owner, '' AS cmt, pr.name AS principal, '' AS assembly, '' AS assembly_class, '' AS assembly_method, "
            "NULL AS execute_as_principal_id, '' AS execas FROM sys.objects o INNER JOIN sys.numbered_procedures n ON "
            "n.object_id = o.object_id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN "
            "sys.database_principals pr ON pr.principal_id = o.principal_id WHERE o.type IN ('P', 'RF') AND o.name "
            "= N'p' AND u.name = N'dbo' AND n.procedure_number = 2");
  // Pieces 1 and 2 of a text share one row, and c.number = c2.number keeps the pieces of different
  // group members apart. The test for c.number = 1 stands in the join and not in WHERE, so members
  // 2 and up still come back, only with a NULL comment.
  EXPECT_EQ(Procs(t8).GetListSQL("", "", 0),
            "SELECT o.id, o.name, o.status, c.number, c.encrypted, c.text, c2.text AS text2, u.name AS owner, "
            "CAST(p.[value] AS nvarchar(4000)) AS cmt FROM sysobjects o INNER JOIN syscomments c ON c.id = o.id AND "
            "c.colid = 1 LEFT OUTER JOIN syscomments c2 ON c2.id = o.id AND c2.colid = 2 AND c.number = c2.number "
            "INNER JOIN sysusers u ON u.uid = o.uid LEFT OUTER JOIN sysproperties p ON p.id = o.id AND p.smallid = 0 "
            "AND p.name = 'MS_Description' AND c.number = 1 WHERE o.type = 'P' ORDER BY o.name, u.name OPTION "
            "(ROBUST PLAN)");
  // SQL Server 7.0 has no sysproperties table, so the cmt column and its join are missing.
  EXPECT_EQ(Procs(t7).GetListSQL("p", "dbo", 3),
            "SELECT o.id, o.name, o.status, c.number, c.encrypted, c.text, c2.text AS text2, u.name AS owner FROM "
            "sysobjects o INNER JOIN syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON "
            "c2.id = o.id AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = o.uid WHERE "
            "o.name = N'p' AND u.name = N'dbo' AND c.number = 3 OPTION (ROBUST PLAN)");
  // Takes up where the list query stops: that one brings colid 1 and 2, this one the rest. The
  // order by colid matters because the pieces are appended as they arrive.
  EXPECT_EQ(Procs(t8).GetPiecesSQL("p", "dbo", 2),
            "SELECT c.text FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = "
            "o.uid WHERE c.colid > 2 AND o.name = N'p' AND u.name = N'dbo' AND c.number = 2 ORDER BY c.colid OPTION "
            "(ROBUST PLAN)");
  // From 2005 on the definition arrives whole, so there is no second query and the text is empty.
  EXPECT_EQ(Procs(t9).GetPiecesSQL("", "", 0), "");
  EXPECT_EQ(ProcedureParametersSQL(8, "p", "dbo", 1),
            "SELECT c.name, c.colid, t.name AS typename, c.length, c.prec, c.scale, c.status, c.number, "
            "CAST(p.[value] AS nvarchar(4000)) AS cmt FROM syscolumns c INNER JOIN systypes t ON c.xusertype = "
            "t.xusertype INNER JOIN sysobjects sp ON c.id = sp.id INNER JOIN sysusers u ON sp.uid = u.uid LEFT OUTER "
            "JOIN sysproperties p ON p.id = c.id AND p.smallid = c.colid AND p.type = 5 AND p.name = "
            "'MS_Description' AND c.number = 1 WHERE sp.name = N'p' AND u.name = N'dbo' AND c.number = 1 ORDER BY "
            "c.colid OPTION (ROBUST PLAN)");
  // Constants stand in for the default and comment columns, so that parameters of numbered members
  // can be read like those of member 1.
  EXPECT_EQ(ProcedureParametersSQL(9, "p", "dbo", 2),
            "SELECT c.name, c.parameter_id AS colid, c.procedure_number AS number, t.name AS typename, c.max_length "
            "AS length, c.precision AS prec, c.scale, c.is_output, 0 AS has_default_value, c.is_cursor_ref, NULL AS "
            "default_value, '' AS cmt FROM sys.numbered_procedure_parameters c INNER JOIN sys.types t ON "
            "c.user_type_id = t.user_type_id INNER JOIN sys.procedures sp ON c.object_id = sp.object_id INNER JOIN "
            "sys.schemas u ON sp.schema_id = u.schema_id WHERE sp.name = N'p' AND u.name = N'dbo' AND "
            "c.procedure_number = 2 ORDER BY c.parameter_id");
}

// A SQL Server 2000 database with a numbered group p (members 1 and 2) and a procedure q
// whose text comes in three pieces, read by one whole refresh.
struct T2000 {
  TTestDatabase T{"8.00.2039"};
  // The answers are set before Refresh, which runs the list, pieces and parameter queries and
  // combines their rows into three procedures.
  T2000() {
    T.Conn->Answer(
        Procs(T).GetListSQL("", "", 0),
        Text({"id", "name", "status", "number", "encrypted", "text", "text2", "owner", "cmt"},
             {{"10", "p", "0", "1", "0",
               "\r\n\r\nCREATE PROCEDURE p -- the first\r\n  @a int = 5 OUTPUT, @s varchar(10) = 'a,b',\r\n  @d "
               "decimal(10,2) = 1.5, @m int =\r\n    7\r\nAS SELECT @a",
               N, "dbo", "group p"},
              {"10", "p", "0", "2", "0", "CREATE PROCEDURE p;2 (@x int = 0, @y int = 1) AS SELECT 2", N, "dbo", N},
              {"11", "q", "0", "1", "0", "CREATE PROCEDURE q AS SELECT ", "'one', ", "dbo", N}}));
    // Read for the whole database, a piece needs name, number and owner to find its procedure; the
    // query for one member returns the text alone.
    T.Conn->Answer(
        Procs(T).GetPiecesSQL("", "", 0),
        Text({"text", "name", "number", "owner"}, {{"'two', ", "q", "1", "dbo"}, {"'three'", "q", "1", "dbo"}}));
    // The number column decides the member: @a to @m go to member 1 and @x and @y to member 2,
    // although both share the name p.
    T.Conn->Answer(
        ProcedureParametersSQL(8, "", "", 0),
        Text({"name", "colid", "typename", "length", "prec", "scale", "status", "number", "cmt", "spname", "owner"},
             {{"@a", "1", "int", "4", "10", "0", "64", "1", "the a", "p", "dbo"},
              {"@s", "2", "varchar", "10", "10", "0", "0", "1", N, "p", "dbo"},
              {"@d", "3", "decimal", "9", "10", "2", "0", "1", N, "p", "dbo"},
              {"@m", "4", "int", "4", "10", "0", "0", "1", N, "p", "dbo"},
              {"@x", "1", "int", "4", "10", "0", "0", "2", N, "p", "dbo"},
              {"@y", "2", "int", "4", "10", "0", "0", "2", N, "p", "dbo"}}));
    Procs(T).Refresh();
  }
  // The result is dereferenced without a check, so the text must name a loaded procedure. "p"
  // gives member 1, "p;2" member 2.
  TMSProcedure& Get(const std::string& text) { return *static_cast<TMSProcedure*>(Procs(T).FindItem(text, "", false)); }
};

TEST(MSProcedures, WholeRefreshBefore2005) {
  T2000 t;
  ASSERT_EQ(Procs(t.T).Count(), 3);
  TMSProcedure& p1 = t.Get("p");
  TMSProcedure& p2 = t.Get("p;2");
  EXPECT_EQ(p1.Number(), 1);
  EXPECT_EQ(p2.Number(), 2);
  // A suffix that is not a number finds nothing; it does not fall back to member 1.
  EXPECT_EQ(Procs(t.T).FindItem("p;x", "", false), nullptr);  // no such text
  // Four pieces, two from the list row and two from the pieces query, are joined with nothing
  // between them. The trailing blanks of the pieces therefore have to survive the reading.
  EXPECT_EQ(t.Get("q").Def(), "CREATE PROCEDURE q AS SELECT 'one', 'two', 'three'");
  EXPECT_TRUE(p1.Def().rfind("CREATE PROCEDURE p --", 0) == 0);  // leading line breaks gone
  EXPECT_EQ(p1.GetComment(), "group p");

  // Defaults from the text: a comma inside quotes or parentheses does not end the
  // parameter, a default over two lines comes on one.
  const TMSSPArguments& a = p1.Arguments();
  ASSERT_EQ(a.Count(), 4);
  EXPECT_TRUE(a[0].IsOutput);
  EXPECT_EQ(a[0].DefaultValue, "5");
  EXPECT_EQ(a[0].Comment(), "the a");
  EXPECT_EQ(a[1].DefaultValue, "'a,b'");
  EXPECT_EQ(a[2].DefaultValue, "1.5");
  EXPECT_EQ(a[3].DefaultValue, "7");
  // The declarations are written anew from the attributes and not copied: decimal(10,2) in the
  // source comes out as decimal(10, 2), and the 7 on its own line moves up behind the equals sign.
  EXPECT_EQ(a.GetDeclarationText(),
            "@a int = 5 OUTPUT,\r\n@s varchar(10) = 'a,b',\r\n@d decimal(10, 2) = 1.5,\r\n@m int = 7");
  // A parenthesised list: the last parameter loses the closing parenthesis; one after "(" is not found.
  EXPECT_EQ(p2.Arguments()[0].DefaultValue, "");
  EXPECT_EQ(p2.Arguments()[1].DefaultValue, "1");
  // Loading, including the search for defaults in the text, must not count as a change by the
  // user.
  EXPECT_FALSE(p1.GetModified());

  // The members 2 and up take no parameter comments and write none.
  p2.Arguments()[0].SetComment("x");
  EXPECT_EQ(p2.Arguments()[0].Comment(), "");
  EXPECT_EQ(p2.GetCreateSQL(), "CREATE PROCEDURE p;2 (@x int = 0, @y int = 1) AS SELECT 2\r\nGO");
  // Cuts off everything up to the last blank line, the 4 being the length of its two line breaks.
  // What remains is the last statement, the comment of @a.
  EXPECT_EQ(p1.GetCreateSQL().substr(p1.GetCreateSQL().rfind("\r\n\r\n") + 4),
            "EXEC sp_addextendedproperty 'MS_Description', N'the a', 'user', N'dbo', 'procedure', N'p', "
            "'parameter', N'@a'\r\nGO");
}

TEST(MSProcedures, OneMemberReadAgain) {
  T2000 t;
  TMSProcedure& p2 = t.Get("p;2");
  // A refresh of one item asks with its own number, here 2. The text is again put together from
  // three parts: the two columns of this row and the piece "22".
  t.T.Conn->Answer(Procs(t.T).GetListSQL("p", "dbo", 2),
                   Text({"id", "name", "status", "number", "encrypted", "text", "text2", "owner", "cmt"},
                        {{"10", "p", "0", "2", "0", "CREATE PROCEDURE p;2 @x int AS ", "SELECT ", "dbo", N}}));
  t.T.Conn->Answer(Procs(t.T).GetPiecesSQL("p", "dbo", 2), Text({"text"}, {{"22"}}));
  t.T.Conn->Answer(ProcedureParametersSQL(8, "p", "dbo", 2),
                   Text({"name", "colid", "typename", "length", "prec", "scale", "status", "number"},
                        {{"@x", "1", "int", "4", "10", "0", "0", "2"}}));
  p2.Refresh();
  EXPECT_EQ(p2.Def(), "CREATE PROCEDURE p;2 @x int AS SELECT 22");
  // The parameters are replaced and not added to: @x and @y were loaded before, and only @x is
  // left.
  EXPECT_EQ(p2.Arguments().Count(), 1);

  t.T.Conn->Answer(Procs(t.T).GetListSQL("q", "dbo", 1),
                   Text({"id", "name", "status", "number", "encrypted", "text", "text2", "owner", "cmt"}, {}));
  // No row for the procedure means it is gone from the database, which is reported as ENoItem.
  EXPECT_THROW(t.Get("q").Refresh(), ENoItem);
}

TEST(MSProcedures, DroppingOneMemberKeepsTheOthers) {
  T2000 t;
  t.T.Conn->Answer(
      "SELECT p.action, p.protecttype, p.columns, p.grantor, MAX(c.colid) AS colnum, u.name FROM sysprotects p INNER "
      "JOIN sysusers u ON u.uid = p.uid LEFT OUTER JOIN syscolumns c ON c.id = p.id WHERE p.id = 10 GROUP BY p.id, "
      "p.action, p.protecttype, p.columns, p.grantor, u.name",
      Text({"action", "protecttype", "columns", "grantor", "colnum", "name"}, {{"224", "205", N, "1", "0", "ann"}}));
  TMSProcedure& p2 = t.Get("p;2");
  const std::string drop = p2.GetDropSQL();
  // The order matters: the DROP removes the whole group together with its permissions, so member 1
  // is created again with its comments first and the grant follows. Member 2, the one being
  // dropped, is not created again.
  EXPECT_EQ(drop, "DROP PROCEDURE [dbo].[p]\r\nGO\r\n\r\n" + t.Get("p").GetCreateSQL() +
                      "\r\n\r\nGRANT EXECUTE\r\nON [dbo].[p]\r\nTO [ann]\r\nGO");
  // The only member of its group drops plainly.
  EXPECT_EQ(t.Get("q").GetDropSQL(), "DROP PROCEDURE [dbo].[q]\r\nGO");

  // Deleted from the model, the drop goes into the database's script.
  Procs(t.T).DeleteItem(Procs(t.T).IndexOf(&p2), true);
  EXPECT_EQ(t.T->GetChangesSQL(), drop);

  // A member that cannot be created again (its text is encrypted) is not dropped with it.
  T2000 e;
  TMSProcedure& first = e.Get("p");
  first.SetDef("");
  first.SetIsEncryption(true);
  // Dropping member 2 would also remove member 1, whose definition is empty and encrypted, so an
  // exception takes the place of a script that would lose it.
  EXPECT_THROW(e.Get("p;2").GetDropSQL(), Exception);
}

TEST(MSProcedures, StatementsBuiltFromAttributes) {
  TTestDatabase t("9.00.3042");
  auto* p = static_cast<TMSProcedure*>(Procs(t).Add());
  p->SetName("p");
  p->SetSchema("dbo");
  EXPECT_EQ(p->GetCreateStatement(), "CREATE PROCEDURE [dbo].[p]\r\n\r\nAS\r\n\r\nGO");
  // A list without an owning procedure. @a gets nothing but a name and comes out as int, the
  // default type.
  TMSSPArguments args(nullptr);
  TMSSPArgument& a = args.Add();
  a.Name = "@a";
  TMSSPArgument& b = args.Add();
  b.Name = "@b";
  b.ArgType = TMSFieldType::msftVarChar;
  b.UserType = "varchar";
  b.Size = 10;
  b.DefaultValue = "'x'";
  b.IsOutput = true;
  p->SetArguments(args);
  p->SetIsRecompile(true);
  // Line breaks around the body are trimmed, so the script has SELECT 1 directly between AS and
  // GO.
  p->SetBody("\r\nSELECT 1\r\n\r\n");
  EXPECT_EQ(p->GetCreateStatement(),
            "CREATE PROCEDURE [dbo].[p]\r\n    @a int,\r\n    @b varchar(10) = 'x' OUTPUT\r\nWITH RECOMPILE\r\nAS\r\n"
            "SELECT 1\r\nGO");
  p->SetIsForReplication(true);
  EXPECT_NE(p->GetCreateStatement().find("OUTPUT\r\nWITH RECOMPILE\r\nFOR REPLICATION\r\nAS"), std::string::npos);
  p->SetIsRecompile(false);
  p->SetIsEncryption(true);
  p->SetNumber(3);
  EXPECT_NE(p->GetCreateStatement().find("[dbo].[p] ;3\r\n"), std::string::npos);
  // The option list follows the parameters, and FOR REPLICATION comes after it and before AS, the
  // order T-SQL demands.
  EXPECT_NE(p->GetCreateStatement().find("OUTPUT\r\nWITH ENCRYPTION\r\nFOR REPLICATION\r\nAS"), std::string::npos);

  // A list that differs only in names leaves the procedure unchanged.
  p->ResetChangeFlags();
  // Clears the traces of the setters above, so that GetModified afterwards tells only about the
  // next SetArguments.
  p->SetModified(false);
  args[0].Name = "@other";
  p->SetArguments(args);
  EXPECT_FALSE(p->GetModified());
  // A cursor parameter.
  TMSSPArgument c;
  c.Name = "@c";
  c.ArgType = TMSFieldType::msftCursor;
  c.IsVarying = c.IsOutput = true;
  EXPECT_EQ(c.GetDeclaration(), "cursor VARYING OUTPUT");
}

TEST(MSProcedures, Read2005WithCLR) {
  TTestDatabase t("9.00.3042");
  // Three cases in one answer: a CLR procedure with an empty text and a user to run as, an
  // encrypted one with a NULL text, and a plain one in another schema.
  t.Conn->Answer(Procs(t).GetListSQL("", "", 0),
                 Text({"id", "name", "type", "number", "text", "owner", "cmt", "principal", "assembly",
                       "assembly_class", "assembly_method", "execute_as_principal_id", "execas"},
                      {{"1", "clr", "PC", "1", "", "dbo", N, "dbo", "asm", "Ns.Cls", "Run", "5", "runner"},
                       {"2", "hidden", "P", "1", N, "dbo", N, "dbo", "", "", "", N, ""},
                       {"3", "t", "P", "1", "CREATE PROCEDURE t @n nvarchar(max) = NULL AS SELECT 1", "s", N, "s", "",
                        "", "", N, ""}}));
  t.Conn->Answer(ProcedureParametersSQL(9, "", "", 0),
                 Text({"name", "colid", "number", "typename", "length", "prec", "scale", "is_output",
                       "has_default_value", "is_cursor_ref", "default_value", "cmt", "spname", "owner"},
                      {{"@n", "1", "1", "nchar", "20", "0", "0", "0", "1", "0", "O'Neil", N, "clr", "dbo"},
                       {"@o", "2", "1", "nvarchar", "-1", "0", "0", "1", "1", "0", N, N, "clr", "dbo"},
                       {"@n", "1", "1", "nvarchar", "-1", "0", "0", "0", "0", "0", N, "text", "t", "s"}}));
  Procs(t).Refresh();
  TMSProcedure& clr = *Procs(t).GetItem(0);
  // The catalog gives the length in bytes and nchar takes two per character, so 20 becomes 10. The
  // -1 of a max type is a marker and must not be halved.
  EXPECT_EQ(clr.Arguments()[0].Size, 10);
  EXPECT_EQ(clr.Arguments()[0].DefaultValue, "N'O''Neil'");
  EXPECT_EQ(clr.Arguments()[1].Size, -1);
  // A parameter with a default whose value is NULL gets the word NULL; an empty DefaultValue would
  // mean that it has no default.
  EXPECT_EQ(clr.Arguments()[1].DefaultValue, "NULL");
  // The built definition contains the parameters, so it can only be made once their rows have been
  // read.
  EXPECT_EQ(clr.Def(),
            "CREATE PROCEDURE [dbo].[clr]\r\n  @n nchar(10) = N'O''Neil',\r\n  @o nvarchar(max) = NULL OUTPUT\r\n  "
            "WITH EXECUTE AS 'runner'\r\nAS\r\nEXTERNAL NAME [asm].[Ns.Cls].[Run]");
  EXPECT_EQ(clr.GetCreateStatement(), clr.Def() + "\r\nGO");

  TMSProcedure& hidden = *Procs(t).GetItem(1);
  EXPECT_TRUE(hidden.IsEncryption());
  EXPECT_EQ(hidden.Body(), "/* encrypted */");
  // With no definition to copy, the statement is built from the attributes, and a T-SQL comment
  // stands where the hidden body would be.
  EXPECT_EQ(hidden.GetCreateStatement(),
            "CREATE PROCEDURE [dbo].[hidden]\r\nWITH ENCRYPTION\r\nAS\r\n/* encrypted */\r\nGO");

  // Changes: a new definition, the comment and a parameter comment.
  TMSProcedure& p = *Procs(t).GetItem(2);
  p.SetDef("CREATE PROCEDURE t @n nvarchar(max) = NULL AS SELECT 2");
  p.SetComment("new");
  p.Arguments()[0].SetComment("");
  // The script goes from the definition to the procedure's comment and then to the parameter's.
  // What was loaded decides the call: the procedure had no comment, so one is added; @n had "text"
  // and is now empty, so its property is dropped.
  EXPECT_EQ(p.GetChangesSQL(),
            "ALTER PROCEDURE t @n nvarchar(max) = NULL AS SELECT 2\r\nGO\r\n\r\nEXEC sp_addextendedproperty "
            "'MS_Description', N'new', 'schema', N's', 'procedure', N't'\r\nGO\r\n\r\nEXEC sp_dropextendedproperty "
            "'MS_Description', 'schema', N's', 'procedure', N't', 'parameter', N'@n'\r\nGO");
  // With true the comment is written as for a parameter that has none in the database yet: empty
  // text gives no statement, and "again" gives an add although "text" had been loaded.
  EXPECT_EQ(p.Arguments()[0].GetCommentChangeSQL("t", true), "");  // emptied: nothing to add
  p.Arguments()[0].SetComment("again");
  EXPECT_EQ(p.Arguments()[0].GetCommentChangeSQL("t", true),
            "EXEC sp_addextendedproperty 'MS_Description', N'again', 'schema', N's', 'procedure', N't', 'parameter', "
            "N'@n'\r\nGO");
}

}  // namespace
