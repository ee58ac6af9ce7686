/*
 * Checks how the functions collection turns catalogue rows into function objects and how these
 * write their scripts. A test database is made for a version string, which decides the form of the
 * queries. Rows are registered with the text of the query they answer, then Refresh reads them and
 * the checks look at the resulting parameters, columns, constraints and SQL. The answers must
 * therefore be in place before Refresh runs. One further test skips the catalogue and builds a
 * function through its setters alone.
 */
#include "MSUDFs.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// Stands for SQL NULL in the prepared rows, which is distinct from the empty string used as the
// name of a return value.
const Variant N = Variant::Null();

TMSUDFs& Funcs(TTestDatabase& t) {
  // The cast to a reference throws std::bad_cast if the collection has another type, so a wrong
  // kind fails here and not later through a null pointer.
  return dynamic_cast<TMSUDFs&>(t->Collection(K::UDFs));
}

// The columns query of every function, as the functions' refresh sends it.
std::string BulkColumnsSQL(TTestDatabase& t) {
  // The query text comes from the field list of a function, so a temporary one is added to ask it.
  // Clear then empties the whole collection, so this must be called before Refresh; afterwards it
  // would throw away the functions read.
  TMSUDFs& f = Funcs(t);
  auto* probe = static_cast<TMSUDF*>(f.Add());
  // The flag is set only around the call, because the field list is to give the query of the whole
  // database and not that of the nameless probe.
  f.Refreshing = true;
  const std::string sql = probe->RetFields().GetRefreshSQL("", "");
  f.Refreshing = false;
  f.Clear();
  return sql;
}

TEST(MSUDFs, Queries) {
  TTestDatabase t9("9.00.3042"), t8("8.00.2039"), t7("7.00.623");
  // The outer joins matter: a CLR function has no row in sys.sql_modules and a T-SQL function none
  // in sys.assembly_modules, so inner joins would lose one group or the other.
  EXPECT_EQ(Funcs(t9).GetRefreshSQL("", ""),
            "SELECT o.object_id AS id, o.name, o.type, c.definition AS text, u.name AS owner, CAST(p.[value] AS "
            "nvarchar(max)) AS cmt, pr.name AS principal, a.name AS assembly, am.assembly_class, am.assembly_method, "
            "am.null_on_null_input, am.execute_as_principal_id, ep.name AS execas FROM sys.objects o INNER JOIN "
            "sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.sql_modules c ON c.object_id = "
            "o.object_id LEFT OUTER JOIN sys.assembly_modules am ON am.object_id = o.object_id LEFT OUTER JOIN "
            "sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN sys.database_principals pr ON "
            "pr.principal_id = o.principal_id LEFT OUTER JOIN sys.database_principals ep ON ep.principal_id = "
            "am.execute_as_principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
            "p.minor_id = 0 AND p.name = 'MS_Description' WHERE o.type IN ('FN', 'IF', 'TF', 'FS', 'FT') ORDER BY "
            "o.name, u.name OPTION (ROBUST PLAN)");
  // With a name and schema given, the two conditions select the function and no ORDER BY is
  // written. The text comes as the pieces with colid 1 and 2; longer texts need GetPiecesSQL.
  EXPECT_EQ(Funcs(t8).GetRefreshSQL("f", "dbo"),
            "SELECT o.id, o.name, c.encrypted, CAST(c.text AS text) AS text, CAST(c2.text AS text) AS text2, u.name "
            "AS owner, o.status, o.type, CAST(p.[value] AS nvarchar(4000)) AS cmt FROM sysobjects o INNER JOIN "
            "syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON c2.id = o.id AND c2.colid "
            "= 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = o.uid LEFT OUTER JOIN sysproperties p ON "
            "p.id = o.id AND p.smallid = 0 AND p.name = 'MS_Description' WHERE o.name = N'f' AND u.name = N'dbo' "
            "OPTION (ROBUST PLAN)");
  EXPECT_EQ(Funcs(t7).GetRefreshSQL("", ""), "");  // no functions before SQL Server 2000
  EXPECT_EQ(Funcs(t8).GetConstraintsSQL("", ""),
            "SELECT o.id, o.name, o.xtype, cm.text, CAST(p.[value] AS nvarchar(4000)) AS cmt, f.name AS fnname, "
            "u.name AS uname FROM sysobjects o INNER JOIN sysobjects f ON f.id = o.parent_obj INNER JOIN sysusers u "
            "ON u.uid = f.uid LEFT OUTER JOIN syscomments cm ON o.id = cm.id LEFT OUTER JOIN sysproperties p ON p.id "
            "= o.id AND p.name = 'MS_Description' WHERE f.type = 'TF' ORDER BY f.name, u.name, o.name OPTION (ROBUST "
            "PLAN)");
  // Sorting by keyno within the constraint name keeps the key columns in key order, on which the
  // rebuilt column list depends.
  EXPECT_EQ(Funcs(t9).GetKeyColumnsSQL("t", "s"),
            "SELECT o.name, c.name AS colname FROM sysobjects o INNER JOIN sys.objects f ON f.object_id = "
            "o.parent_obj INNER JOIN sys.schemas u ON u.schema_id = f.schema_id LEFT OUTER JOIN sysindexes i ON "
            "o.name = i.name LEFT OUTER JOIN sysindexkeys k ON i.id = k.id AND i.indid = k.indid LEFT OUTER JOIN "
            "syscolumns c ON c.id = k.id AND c.colid = k.colid AND LEFT(c.name, 1) <> '@' WHERE f.name = N't' AND "
            "u.name = N's' ORDER BY o.name, k.keyno OPTION (ROBUST PLAN)");
  // On version 8 this query is empty; GetScalarParametersSQL and the columns query supply the
  // parameters instead.
  EXPECT_EQ(FunctionParametersSQL(8, "f", "dbo"), "");
}

// A SQL Server 2000 database with a scalar function and a multi-statement one.
struct T2000 {
  TTestDatabase T{"8.00.2039"};
  T2000() {
    // Taken first, while the collection is still empty, since the helper clears it.
    const std::string columns = BulkColumnsSQL(T);
    // The text of f fits one piece, so text2 is null. That of t is split after "BEGIN ", and the
    // trailing blank must survive the joining to give "BEGIN RETURN END". The status of t is what
    // the later check of IsSchemaBinding rests on, as its text has no such option.
    T.Conn->Answer(Funcs(T).GetRefreshSQL("", ""),
                   Text({"id", "name", "encrypted", "text", "text2", "owner", "status", "type", "cmt"},
                        {{"1", "f", "0",
                          "CREATE FUNCTION f (@a int = 1, @b decimal(10,2) = 2.5) RETURNS int AS BEGIN RETURN @a END",
                          N, "dbo", "0", "FN", "scalar"},
                         {"2", "t", "0",
                          "CREATE FUNCTION t (@p int) RETURNS @r TABLE (a int, b int, PRIMARY KEY (a, b), CHECK (a > "
                          "0)) AS BEGIN ",
                          "RETURN END", "dbo", "67108864", "TF", N}}));
    T.Conn->Answer(Funcs(T).GetPiecesSQL("", ""), Text({"text", "name", "owner"}, {}));
    // One answer carries both parameters and returned columns of t: "@p" goes to the arguments,
    // "a" and "b" to the returned fields. The function name and owner in each row tell where it
    // belongs.
    T.Conn->Answer(columns, Text({"name", "colid", "id", "typename", "length", "prec", "scale", "status", "cmt",
                                  "tblname", "uname"},
                                 {{"@p", "1", "2", "int", "4", "10", "0", "0", N, "t", "dbo"},
                                  {"a", "2", "2", "int", "4", "10", "0", "0", "the a", "t", "dbo"},
                                  {"b", "3", "2", "int", "4", "10", "0", "0", N, "t", "dbo"}}));
    // The row with an empty name and colid 0 is the return value of f, not a parameter, so f ends
    // up with two arguments from three rows.
    T.Conn->Answer(Funcs(T).GetScalarParametersSQL(),
                   Text({"name", "colid", "id", "typename", "length", "prec", "scale", "cmt", "tblname", "uname"},
                        {{"", "0", "1", "int", "4", "10", "0", N, "f", "dbo"},
                         {"@a", "1", "1", "int", "4", "10", "0", "first", "f", "dbo"},
                         {"@b", "2", "1", "decimal", "9", "10", "2", N, "f", "dbo"}}));
    // The primary key has no text here, so its definition must come from the key column rows. The
    // check brings its own text.
    T.Conn->Answer(Funcs(T).GetConstraintsSQL("", ""), Text({"id", "name", "xtype", "text", "cmt", "fnname", "uname"},
                                                            {{"31", "PK__t__1", "PK", N, N, "t", "dbo"},
                                                             {"32", "CK__t__2", "C", "([a] > 0)", N, "t", "dbo"},
                                                             {"33", "DF__t__3", "D", "(0)", N, "t", "dbo"}}));
    // Two rows of the same constraint give the two key columns in order. The check has a row with
    // a null column, which must add nothing to its definition.
    T.Conn->Answer(Funcs(T).GetKeyColumnsSQL("", ""),
                   Text({"name", "colname", "fnname", "uname"},
                        {{"PK__t__1", "a", "t", "dbo"}, {"PK__t__1", "b", "t", "dbo"}, {"CK__t__2", N, "t", "dbo"}}));
    Funcs(T).Refresh();
  }
  TMSUDF& Get(int i) { return *Funcs(T).GetItem(i); }
};

TEST(MSUDFs, WholeRefreshBefore2005) {
  T2000 t;
  TMSUDF& f = t.Get(0);
  TMSUDF& tf = t.Get(1);
  EXPECT_EQ(f.FunctionKind(), 0);
  EXPECT_EQ(f.RetUserType(), "int");
  ASSERT_EQ(f.Arguments().Count(), 2);
  // The parameter rows have no default column in this version, so the defaults are cut from the
  // stored CREATE text.
  EXPECT_EQ(f.Arguments()[0].DefaultValue, "1");
  EXPECT_EQ(f.Arguments()[1].DefaultValue, "2.5");  // the comma inside decimal(10,2) ends nothing
  EXPECT_EQ(f.Arguments()[0].Comment(), "first");

  EXPECT_EQ(tf.FunctionKind(), 2);
  EXPECT_TRUE(tf.IsSchemaBinding());
  EXPECT_EQ(tf.Def(),
            "CREATE FUNCTION t (@p int) RETURNS @r TABLE (a int, b int, PRIMARY KEY (a, b), CHECK (a > 0)) "
            "AS BEGIN RETURN END");
  ASSERT_EQ(tf.Arguments().Count(), 1);
  ASSERT_EQ(tf.RetFields().Count(), 2);
  EXPECT_EQ(tf.RetFields().GetItem(0)->GetComment(), "the a");
  ASSERT_EQ(tf.RetConstraints().Count(), 2);  // the default is no constraint of the table
  EXPECT_EQ(tf.RetConstraints()[0].Def(), "PRIMARY KEY (a, b)");
  // The text is kept as the catalogue gives it, without the word CHECK; only ConstraintKind tells
  // what it is.
  EXPECT_EQ(tf.RetConstraints()[1].Def(), "([a] > 0)");
  EXPECT_EQ(tf.RetConstraints()[1].ConstraintKind, 3);
  // Reading must not count as an edit, although the setters mark the function changed.
  EXPECT_FALSE(tf.GetModified());

  // The stored definition comes first, then the function's comment, then those of its parameters.
  // The parameter @b has no comment and so gets no statement.
  EXPECT_EQ(f.GetCreateSQL(),
            f.Def() +
                "\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'scalar', 'user', N'dbo', "
                "'function', N'f'\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'first', 'user', "
                "N'dbo', 'function', N'f', 'parameter', N'@a'\r\nGO");
  // Changed attributes: one ALTER statement; with the comment changed, one comment statement.
  f.SetIsSchemaBinding(true);
  f.SetComment("still scalar");
  // The stored text is reused with CREATE turned into ALTER. The function already had a comment,
  // so the update procedure is called and not the add procedure; the unchanged comment of @a is
  // not written again.
  EXPECT_EQ(f.GetChangesSQL(),
            "ALTER FUNCTION f (@a int = 1, @b decimal(10,2) = 2.5) RETURNS int AS BEGIN RETURN @a END\r\nGO\r\n\r\n"
            "EXEC sp_updateextendedproperty 'MS_Description', N'still scalar', 'user', N'dbo', 'function', N'f'\r\nGO");
  EXPECT_EQ(f.GetDropSQL(), "DROP FUNCTION [dbo].[f]\r\nGO");
}

TEST(MSUDFs, BuiltFromAttributes) {
  TTestDatabase t("9.00.3042");
  auto* f = static_cast<TMSUDF*>(Funcs(t).Add());
  f->SetName("f");
  f->SetSchema("dbo");
  f->SetRetType(TMSFieldType::msftVarChar);
  f->SetRetUserType("varchar");
  f->SetRetSize(50);
  f->SetIsEncryption(true);
  f->SetIsSchemaBinding(true);
  f->SetBody("BEGIN RETURN 'x' END");
  // No definition was stored, so the statement is put together from the attributes. An empty
  // parameter list still writes its parentheses, and the size 50 follows the type name.
  EXPECT_EQ(f->GetCreateStatement(),
            "CREATE FUNCTION [dbo].[f]\r\n  (  )\r\nRETURNS [varchar](50)\r\nWITH ENCRYPTION, SCHEMABINDING\r\nAS\r\n"
            "BEGIN RETURN 'x' END\r\nGO");
  // The list has no owner and may be local, because SetArguments copies it. The parameters get no
  // type here and are written with the default, int.
  TMSUDFArguments args(nullptr);
  args.Add().Name = "@a";
  args.Add().Name = "@b";
  f->SetArguments(args);
  EXPECT_NE(f->GetCreateStatement().find("\r\n  ( @a int,\r\n    @b int )\r\n"), std::string::npos);

  // A constraint without an owner must accept a definition too. Its kind is found regardless of
  // letter case, leading blanks or a tab between the words, and a new text replaces the earlier
  // kind, here 2 by 1.
  TMSUDFConstraint c;
  c.SetDef("unique(x)");
  EXPECT_EQ(c.ConstraintKind, 2);
  c.SetDef(" primary\tkey (x)");
  EXPECT_EQ(c.ConstraintKind, 1);
}

TEST(MSUDFs, Read2005WithCLR) {
  TTestDatabase t("9.00.3042");
  const std::string columns = BulkColumnsSQL(t);
  // The CLR row has no text, only assembly, class and method, so its definition has to be built.
  // Principal id -2 has no name in execas and becomes EXECUTE AS OWNER; null_on_null_input 1
  // becomes RETURNS NULL ON NULL INPUT.
  t.Conn->Answer(Funcs(t).GetRefreshSQL("", ""),
                 Text({"id", "name", "type", "text", "owner", "cmt", "principal", "assembly", "assembly_class",
                       "assembly_method", "null_on_null_input", "execute_as_principal_id", "execas"},
                      {{"1", "clr", "FT", N, "dbo", N, "dbo", "asm", "cls", "m", "1", "-2", N},
                       {"2", "s", "FN", "CREATE FUNCTION s() RETURNS nvarchar(40) AS BEGIN RETURN N'' END", "dbo", N,
                        "dbo", N, N, N, N, N, N}}));
  const std::vector<std::string> params = {"name",          "colid", "id",      "typename",
                                           "length",        "prec",  "scale",   "has_default_value",
                                           "default_value", "cmt",   "tblname", "uname"};
  t.Conn->Answer(FunctionParametersSQL(9, "", ""),
                 Text(params, {{"", "0", "2", "nvarchar", "80", "0", "0", "0", N, N, "s", "dbo"}}));
  t.Conn->Answer(columns,
                 Text({"name", "colid", "id", "typename", "length", "prec", "scale", "is_nullable", "tblname", "uname"},
                      {{"v", "1", "1", "int", "4", "10", "0", "1", "clr", "dbo"}}));
  // The constraint and key column queries have no prepared answer and would otherwise be unknown
  // to the connection.
  t.Conn->UnknownQueriesEmpty = true;  // no constraints
  Funcs(t).Refresh();
  TMSUDF& clr = *Funcs(t).GetItem(0);
  EXPECT_EQ(clr.FunctionKind(), 2);
  EXPECT_TRUE(clr.IsCLR());
  // The column line is taken from the field itself, so this check covers the frame around it and
  // not the column's own format.
  EXPECT_EQ(clr.Def(),
            "CREATE FUNCTION [dbo].[clr]\r\n  (  )\r\nRETURNS  TABLE (\r\n  " +
                clr.RetFields().GetItem(0)->GetTableColumnDDL(false) +
                "\r\n)\r\n  WITH EXECUTE AS OWNER, RETURNS NULL ON NULL INPUT\r\nAS\r\nEXTERNAL NAME [asm].[cls].[m]");
  EXPECT_EQ(clr.GetCreateStatement(), clr.Def() + "\r\nGO");
  TMSUDF& s = *Funcs(t).GetItem(1);
  // The catalogue gives the length in bytes and nvarchar takes two per character, so 80 is halved.
  EXPECT_EQ(s.RetSize(), 40);  // from 80 bytes
  EXPECT_EQ(s.RetType(), TMSFieldType::msftNVarChar);
}

}  // namespace
