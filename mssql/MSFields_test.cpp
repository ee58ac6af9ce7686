/*
 * Checks the SQL that columns write and the state they take from the catalogue, without a server.
 * The text tests set up a column through its setters and compare the definition it returns. The
 * read tests first hand the connection the rows that belong to an exact query text, then refresh
 * the columns and look at what came out. The change tests settle a starting state, change a column
 * and compare the script of the difference. The version string given to the test database decides
 * which catalogue queries and which syntax are expected.
 */
#include "MSFields.h"

#include <gtest/gtest.h>

#include <functional>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;
using T = TMSFieldType;

// The column query of [sales].[Orders] from SQL Server 2005 on, as sent.
const std::string kColumns2005 =
    "SELECT c.name, c.column_id AS colid, c.object_id AS id, t.name AS typename, st.name AS systpname, c.max_length "
    "AS length, c.precision AS prec, c.scale, d.name AS defname, du.name AS defowner, cm.definition AS defdef, "
    "fr.is_persisted, c.is_ansi_padded, c.is_nullable, c.is_identity, c.is_xml_document, c.is_computed, "
    "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
    "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.object_id, c.name, 'IsIDNotForRepl') AS nforrep, fr.definition "
    "AS formula, r.name AS rulename, ru.name AS ruleowner, c.is_rowguidcol, d.parent_object_id AS parent_obj, "
    "tu.name AS typeschema, CAST(p.[value] AS nvarchar(max)) AS cmt, c.collation_name AS collation, xc.name AS "
    "xmlcolname, xu.name AS xmlcolsch FROM sys.columns c INNER JOIN sys.types t ON c.user_type_id = t.user_type_id "
    "INNER JOIN sys.schemas tu ON tu.schema_id = t.schema_id INNER JOIN sys.types st ON c.system_type_id = "
    "st.user_type_id INNER JOIN sys.objects tb ON tb.object_id = c.object_id INNER JOIN sys.schemas u ON "
    "u.schema_id = tb.schema_id LEFT OUTER JOIN sys.objects d ON d.object_id = c.default_object_id LEFT OUTER JOIN "
    "sys.schemas du ON du.schema_id = d.schema_id LEFT OUTER JOIN sys.default_constraints cm ON cm.object_id = "
    "d.object_id LEFT OUTER JOIN sys.computed_columns fr ON fr.object_id = c.object_id AND fr.column_id = "
    "c.column_id LEFT OUTER JOIN sys.objects r ON r.object_id = c.rule_object_id LEFT OUTER JOIN sys.schemas ru ON "
    "ru.schema_id = r.schema_id LEFT OUTER JOIN sys.xml_schema_collections xc ON xc.xml_collection_id = "
    "c.xml_collection_id LEFT OUTER JOIN sys.schemas xu ON xu.schema_id = xc.schema_id LEFT OUTER JOIN "
    "sys.extended_properties p ON p.major_id = c.object_id AND p.minor_id = c.column_id AND p.class = 1 AND p.name "
    "= 'MS_Description'  WHERE tb.name = N'Orders' AND u.name = N'sales' ORDER BY c.column_id";

// The second join to sysindexkeys multiplies each key column by the number of columns in its
// index, so HAVING COUNT(*) = 1 drops the wider ones. An index over (qty, id) gives two rows for
// qty and two for id, and neither survives; an index on id alone gives one row and stays.
const std::string kKeyFlags2005 =
    "SELECT i.status, k.colid FROM sysindexes i INNER JOIN sysindexkeys k on k.id = i.id AND k.indid = i.indid INNER "
    "JOIN sysindexkeys k2 on k2.id = i.id AND k2.indid = i.indid INNER JOIN sys.objects t ON t.object_id = i.id "
    "INNER JOIN sys.schemas u ON u.schema_id = t.schema_id WHERE t.name = N'Orders' AND u.name = N'sales' GROUP BY "
    "i.status, k.colid HAVING COUNT(*) = 1 OPTION (ROBUST PLAN)";

// Puts the result names over rows of 30 values. The names follow the select list of kColumns2005,
// and Row2005 and the Col positions count on the same order, so a column added to the query has to
// be added in all of these places.
TRows ColumnRows2005(std::vector<std::vector<Variant>> values) {
  return Text({"name",           "colid",       "id",          "typename",        "systpname",   "length",
               "prec",           "scale",       "defname",     "defowner",        "defdef",      "is_persisted",
               "is_ansi_padded", "is_nullable", "is_identity", "is_xml_document", "is_computed", "iseed",
               "iincr",          "nforrep",     "formula",     "rulename",        "ruleowner",   "is_rowguidcol",
               "parent_obj",     "typeschema",  "cmt",         "collation",       "xmlcolname",  "xmlcolsch"},
              std::move(values));
}

// One 2005 column row; the rest of the columns empty (null).
std::vector<Variant> Row2005(const std::string& name, int colid, const std::string& type, int length, int prec,
                             int scale, bool nullable, std::function<void(std::vector<Variant>&)> more = {}) {
  const Variant n = Variant::Null();
  // The defaults describe a plain column: the type name stands for both the declared and the
  // system type, the type schema is sys, and there is no identity, formula, default, rule or
  // comment. The object id 77 matters to defaults, whose parent id is compared with it.
  std::vector<Variant> r = {name,
                            std::to_string(colid),
                            "77",
                            type,
                            type,
                            std::to_string(length),
                            std::to_string(prec),
                            std::to_string(scale),
                            n,
                            n,
                            n,
                            n,
                            "1",
                            nullable ? "1" : "0",
                            "0",
                            "0",
                            "0",
                            n,
                            n,
                            n,
                            n,
                            n,
                            n,
                            "0",
                            n,
                            "sys",
                            n,
                            n,
                            n,
                            n};
  // Runs after the whole row is filled, so a case overrides by position just the values it cares
  // about. Left out, the function object is empty and tests false.
  if (more) more(r);
  return r;
}
// Positions in a Row2005 row, counted from 0. An entry without a number continues from the one
// before, so kSeed = 17 makes kInc 18 and kNotForRepl 19. The explicit numbers jump over values
// that no case overrides, such as 11 to 13.
enum Col {
  kDefName = 8,
  kDefOwner,
  kDefDef,
  kIdentity = 14,
  kSeed = 17,
  kInc,
  kNotForRepl,
  kRule = 21,
  kRuleOwner,
  kParentObj = 24,
  kTypeSchema,
  kComment,
  kXmlName = 28,
  kXmlSchema
};

// Each case starts from a nullable int column named c and applies its setters. The text is asked
// for with inline keys, which is why UNIQUE and PRIMARY KEY show up at the end of a definition;
// PRIMARY KEY wins when both marks are set. A computed column shows no type and no nullability,
// even with IsNotNull set.
TEST(MSFieldText, ColumnDefinitions) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "Orders");
  const struct {
    const char* what;
    std::function<void(TMSField&)> setup;
    std::string text;
  } cases[] = {
      {"nvarchar(max)", [](TMSField& f) { f.SetFieldType(T::msftNVarChar), f.SetSize(-1); }, "[c] nvarchar(max) NULL"},
      {"decimal",
       [](TMSField& f) { f.SetFieldType(T::msftDecimal), f.SetSize(18), f.SetPrecision(2), f.SetIsNotNull(true); },
       "[c] decimal(18, 2) NOT NULL"},
      {"varchar without size", [](TMSField& f) { f.SetFieldType(T::msftVarChar); }, "[c] varchar NULL"},
      {"collation",
       [](TMSField& f) { f.SetFieldType(T::msftChar), f.SetSize(3), f.SetCollation("Latin1_General_BIN"); },
       "[c] char(3) COLLATE Latin1_General_BIN NULL"},
      {"user type of dbo", [](TMSField& f) { f.SetFieldType(T::msftUserDefined), f.SetUserType("dbo.MyType"); },
       "[c] [MyType] NULL"},
      {"user type of a schema", [](TMSField& f) { f.SetFieldType(T::msftUserDefined), f.SetUserType("sales.Money"); },
       "[c] [sales].[Money] NULL"},
      {"user type named with its schema after it",
       [](TMSField& f) { f.SetFieldType(T::msftUserDefined), f.SetUserType("Money (sales)"); },
       "[c] [sales].[Money] NULL"},
      {"named default", [](TMSField& f) { f.SetDefaultValue("('N')"), f.SetDefaultConstrName("DF_Orders_Status"); },
       "[c] int CONSTRAINT [DF_Orders_Status] DEFAULT ('N') NULL"},
      {"default named by the server",
       [](TMSField& f) { f.SetDefaultValue("(0)"), f.SetDefaultConstrName("DF__Orders__Status__0BC6C43E"); },
       "[c] int DEFAULT (0) NULL"},
      {"default of code 0 is none", [](TMSField& f) { f.SetDefaultValue(std::string(1, '\0')); }, "[c] int NULL"},
      {"identity without increment", [](TMSField& f) { f.SetIsIdentity(true), f.SetIdentitySeed(5); },
       "[c] int IDENTITY NULL"},
      {"identity beyond 32 bits, counting down, with a default",
       [](TMSField& f) {
         // The seed is above 2147483647, the largest 32-bit value, so it would be cut if it passed
         // through an int on its way to the text. The default (1) must not appear, because SQL
         // Server allows no default on an identity column.
         f.SetFieldType(T::msftBigInt), f.SetIsIdentity(true), f.SetIdentitySeed(5000000000LL), f.SetIdentityInc(-10),
             f.SetNotForRepl(true), f.SetDefaultValue("(1)"), f.SetIsNotNull(true);
       },
       "[c] bigint IDENTITY(5000000000, -10) NOT FOR REPLICATION NOT NULL"},
      {"rowguidcol, inline unique",
       [](TMSField& f) { f.SetFieldType(T::msftUniqueIdentifier), f.SetIsRowGuidCol(true), f.SetIsUnique(true); },
       "[c] uniqueidentifier ROWGUIDCOL NULL UNIQUE"},
      {"inline primary key over unique",
       [](TMSField& f) { f.SetIsPrimaryKey(true), f.SetIsUnique(true), f.SetIsNotNull(true); },
       "[c] int NOT NULL PRIMARY KEY"},
      {"computed, persisted",
       [](TMSField& f) { f.SetFormula("([a]+[b])"), f.SetPersisted(true), f.SetIsNotNull(true); },
       "[c] AS ([a]+[b]) PERSISTED"},
      {"typed xml document",
       [](TMSField& f) {
         // A closing bracket inside a bracketed name has to be doubled, or the name would end
         // there: Orders]Schema becomes [Orders]]Schema]. The schema and the name are bracketed
         // separately, split at the dot.
         f.SetFieldType(T::msftXML), f.SetXMLSchemaColl("dbo.Orders]Schema"), f.SetIsXMLDocument(true);
       },
       "[c] xml (DOCUMENT [dbo].[Orders]]Schema]) NULL"},
  };
  // A mismatch is reported with the label of its case and the loop goes on. The column is deleted
  // at the end of each pass, so the next case adds its own c to a table without one.
  for (const auto& c : cases) {
    TMSField& f = AddField(table, "c", T::msftInt);
    c.setup(f);
    EXPECT_EQ(f.GetTableColumnDDL(true), c.text) << c.what;
    table.Fields().Delete(f.Index());
  }

  // Before SQL Server 2005 a computed column is not PERSISTED and user types keep their name.
  TTestDatabase old("8.00.2039");
  TMSTable& t2000 = AddTable(*old, "dbo", "Orders");
  TMSField& computed = AddField(t2000, "c", T::msftInt);
  computed.SetFormula("([a]+[b])");
  computed.SetPersisted(true);
  EXPECT_EQ(computed.GetTableColumnDDL(false), "[c] AS ([a]+[b])");
  // A collation stands in the definition as a bare word, with no brackets or quotes to hold it
  // together. Words after the name would therefore become part of the statement, and the setter
  // throws instead of storing such a value.
  EXPECT_THROW(computed.SetCollation("Latin1_General_CI_AS DEFAULT 1"), Exception);
  TMSField& typed = AddField(t2000, "d", T::msftUserDefined);
  typed.SetUserType("Money");
  EXPECT_EQ(typed.GetTableColumnDDL(false), "[d] [Money] NULL");
}

// Six rows, each taking a different path through the reader: identity, length in bytes, max
// length, default constraint, user type with bound objects, and typed xml. Key marks come from a
// second query and are matched to the columns by column id.
TEST(MSFieldRead, ColumnsOfATable2005) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "sales", "Orders");
  t.Conn->Answer(
      kColumns2005,
      ColumnRows2005({
          Row2005("id", 1, "bigint", 8, 19, 0, false,
                  [](auto& r) { r[kIdentity] = "1", r[kSeed] = "5000000000", r[kInc] = "-1", r[kNotForRepl] = "1"; }),
          Row2005("name", 2, "nvarchar", 100, 0, 0, true, [](auto& r) { r[kComment] = "The name   "; }),
          Row2005("notes", 3, "nvarchar", -1, 0, 0, true),
          Row2005("qty", 4, "int", 4, 10, 0, false,
                  [](auto& r) {
                    // The parent id equals the table's own id, 77, which marks the default as a
                    // constraint of this table. The price row below has parent 0, so its default
                    // is a separate object bound to the column.
                    r[kDefName] = "DF_qty", r[kDefOwner] = "sales", r[kDefDef] = "((0))", r[kParentObj] = "77";
                  }),
          Row2005("price", 5, "Money", 8, 19, 4, true,
                  [](auto& r) {
                    r[kTypeSchema] = "dbo", r[kDefName] = "DefZero", r[kDefOwner] = "dbo", r[kParentObj] = "0",
                    r[kRule] = "Positive", r[kRuleOwner] = "dbo";
                  }),
          Row2005("doc", 6, "xml", -1, 0, 0, true,
                  [](auto& r) { r[kXmlName] = "OrderSchema", r[kXmlSchema] = "sales"; }),
      }));
  // The one-column keys: id is the primary key (and unique), qty has a unique index.
  t.Conn->Answer(kKeyFlags2005, Text({"status", "colid"}, {{std::to_string(0x800 | 0x2), "1"}, {"2", "4"}}));
  // Both answers have to be in place before this call, since refreshing the columns of a table
  // also asks for its one-column keys.
  table.Fields().Refresh();

  TMSFields& f = table.Fields();
  ASSERT_EQ(f.Count(), 6);
  EXPECT_EQ(f.GetItem(0)->IdentitySeed(), 5000000000LL);
  EXPECT_EQ(f.GetItem(0)->IdentityInc(), -1);
  EXPECT_TRUE(f.GetItem(0)->NotForRepl());
  // The key row for column 1 has status 0x800 | 0x2, which gives both marks. The row for column 4
  // has only 2, so qty ends up unique but not a primary key.
  EXPECT_TRUE(f.GetItem(0)->IsPrimaryKey());
  EXPECT_TRUE(f.GetItem(0)->IsUnique());
  EXPECT_EQ(f.GetItem(0)->GetTableColumnDDL(false),
            "[id] bigint IDENTITY(5000000000, -1) NOT FOR REPLICATION NOT NULL");
  // The catalogue gives the length in bytes and nvarchar takes two for each character, so 100
  // becomes 50. The -1 of the notes column is not halved; it stays the mark for max.
  EXPECT_EQ(f.GetItem(1)->Size(), 50);
  EXPECT_EQ(f.GetItem(1)->GetComment(), "The name");
  EXPECT_EQ(f.GetItem(2)->GetTableColumnDDL(false), "[notes] nvarchar(max) NULL");
  EXPECT_FALSE(f.GetItem(3)->IsPrimaryKey());
  EXPECT_TRUE(f.GetItem(3)->IsUnique());
  // One pair of the outer parentheses that the server stores is taken off: ((0)) is read as (0).
  EXPECT_EQ(f.GetItem(3)->DefaultValue(), "(0)");
  // WITH VALUES matters only at the moment a column is added, so a column read from the catalogue
  // has it off, while a newly made one starts with it on.
  EXPECT_FALSE(f.GetItem(3)->DefaultWithValues());
  EXPECT_EQ(f.GetItem(3)->GetTableColumnDDL(false), "[qty] int CONSTRAINT [DF_qty] DEFAULT (0) NOT NULL");
  EXPECT_EQ(f.GetItem(4)->FieldType(), T::msftUserDefined);
  // A bound default fills DefaultObject and leaves the constraint name empty, so the column
  // definition does not mention DefZero. Binding takes a statement of its own once the column
  // exists, as does the rule.
  EXPECT_EQ(f.GetItem(4)->DefaultObject(), "dbo.DefZero");
  EXPECT_EQ(f.GetItem(4)->DefaultConstrName(), "");
  EXPECT_EQ(f.GetItem(4)->RuleObject(), "dbo.Positive");
  EXPECT_EQ(f.GetItem(4)->GetAfterCreateSQL(),
            "EXEC sp_bindefault N'[dbo].[DefZero]', N'[sales].[Orders].[price]'\r\nGO\r\n\r\n"
            "EXEC sp_bindrule N'[dbo].[Positive]', N'[sales].[Orders].[price]'\r\nGO");
  EXPECT_EQ(f.GetItem(5)->GetTableColumnDDL(false), "[doc] xml ([sales].[OrderSchema]) NULL");
  // Reading must leave no change bits, the key marks included. Otherwise a column that was only
  // looked at would produce a change script.
  EXPECT_FALSE(f.GetModified());
  for (int i = 0; i < f.Count(); ++i) EXPECT_EQ(f.GetItem(i)->Changes(), 0) << i;
}

// On SQL Server 2000 a long formula is spread over several syscomments rows, so the join returns
// the same column once for each piece. Nullability and identity come as bits of the status value
// instead of columns of their own.
TEST(MSFieldRead, FormulaPiecesAndStatusBits2000) {
  TTestDatabase t("8.00.2039");
  TMSTable& table = AddTable(*t, "dbo", "T");
  const std::string sql =
      "SELECT c.name, c.colid, c.id, t.name AS typename, st.name AS systpname, c.length, c.prec, c.scale, d.name AS "
      "defname, du.name AS defowner, cm.text AS defdef, c.offset, c.status, c.iscomputed, "
      "ident_seed(QUOTENAME(u.name) + '.' + QUOTENAME(tb.name)) AS iseed, ident_incr(QUOTENAME(u.name) + '.' + "
      "QUOTENAME(tb.name)) AS iincr, ColumnProperty(c.id, c.name, 'IsIDNotForRepl') AS nforrep, fr.text AS formula, "
      "r.name AS rulename, ColumnProperty(c.id, c.name, 'IsRowGuidCol') AS rowguid, ru.name AS ruleowner, fr.colid "
      "AS frorder, d.parent_obj, CAST(p.[value] AS nvarchar(4000)) AS cmt, c.collation FROM syscolumns c INNER JOIN "
      "systypes t ON c.xusertype = t.xusertype INNER JOIN systypes st ON c.xtype = st.xusertype LEFT OUTER JOIN "
      "sysobjects d ON d.id = c.cdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid LEFT OUTER JOIN syscomments cm "
      "ON c.cdefault = cm.id LEFT OUTER JOIN syscomments fr ON fr.id = c.id AND fr.number = c.colid LEFT OUTER JOIN "
      "sysobjects r ON r.id = c.domain LEFT OUTER JOIN sysusers ru ON ru.uid = r.uid INNER JOIN sysobjects tb ON "
      "tb.id = c.id INNER JOIN sysusers u ON u.uid = tb.uid LEFT OUTER JOIN sysproperties p ON p.id = c.id AND "
      "p.smallid = c.colid AND p.type = 4 AND p.name = 'MS_Description' WHERE tb.name = N'T' AND u.name = N'dbo' "
      "ORDER BY c.colid OPTION (ROBUST PLAN)";
  // Two full pieces and a shorter last one, 9000 characters in all. Different letters make a
  // swapped or lost piece show in the comparison.
  const std::string a(4000, 'a'), b(4000, 'b'), c(1000, 'c');
  const Variant n = Variant::Null();
  // ident_seed and ident_incr take a table name, so the server repeats their values on each
  // column's row; the 1 and 1 here do the same. It is the status bit 128 that makes id the
  // identity column.
  auto row = [&](const std::string& name, const std::string& colid, const std::string& type, const std::string& status,
                 const std::string& computed, const Variant& formula, const Variant& frorder) {
    return std::vector<Variant>{name,     colid, "5", type, type,    "4", "10", "0", n,       n, n, "0", status,
                                computed, "1",   "1", "0",  formula, n,   "0",  n,   frorder, n, n, n};
  };
  t.Conn->Answer(sql, Text({"name",    "colid",      "id",       "typename", "systpname", "length",  "prec",
                            "scale",   "defname",    "defowner", "defdef",   "offset",    "status",  "iscomputed",
                            "iseed",   "iincr",      "nforrep",  "formula",  "rulename",  "rowguid", "ruleowner",
                            "frorder", "parent_obj", "cmt",      "collation"},
                           {row("id", "1", "int", "128", "0", n, n),  // identity, NOT NULL (bit 8 clear)
                            row("total", "2", "int", "8", "1", a, "1"), row("total", "2", "int", "8", "1", b, "2"),
                            row("total", "2", "int", "8", "1", c, "3")}));
  t.Conn->Answer(
      "SELECT i.status, k.colid FROM sysindexes i INNER JOIN sysindexkeys k on k.id = i.id AND k.indid = i.indid "
      "INNER JOIN sysindexkeys k2 on k2.id = i.id AND k2.indid = i.indid INNER JOIN sysobjects t ON t.id = i.id INNER "
      "JOIN sysusers u ON u.uid = t.uid WHERE t.name = N'T' AND u.name = N'dbo' GROUP BY i.status, k.colid HAVING "
      "COUNT(*) = 1 OPTION (ROBUST PLAN)",
      Text({"status", "colid"}, {}));
  table.Fields().Refresh();
  // Four rows make two columns: the three rows of total share column id 2, and the later ones only
  // add their piece to the formula.
  ASSERT_EQ(table.Fields().Count(), 2);
  const TMSField* id = table.Fields().GetItem(0);
  EXPECT_TRUE(id->IsIdentity());
  EXPECT_TRUE(id->IsNotNull());
  EXPECT_EQ(id->GetTableColumnDDL(false), "[id] int IDENTITY(1, 1) NOT NULL");
  const TMSField* total = table.Fields().GetItem(1);
  EXPECT_FALSE(total->IsNotNull());
  EXPECT_TRUE(total->ComputedAsRead());
  EXPECT_EQ(total->Formula(), a + b + c);
}

// Pieces are numbered from 1 and piece n starts at (n - 1) * 4000, so piece 2 begins at offset
// 4000. An empty text or a number below 1 changes nothing. The calls build on one another: each
// works on the formula the previous one left.
TEST(MSFieldRead, FormulaChunks) {
  TMSField f;
  f.AddFormulaChunk("", 1);
  f.AddFormulaChunk("x", 0);
  EXPECT_EQ(f.Formula(), "");
  f.AddFormulaChunk("tail", 2);  // a piece before its place is padded to it
  EXPECT_EQ(f.Formula(), std::string(4000, ' ') + "tail");
  f.AddFormulaChunk(std::string(4000, 'a'), 1);  // a full piece written over a longer formula
  EXPECT_EQ(f.Formula(), std::string(4000, 'a') + "tail");
  f.AddFormulaChunk("short", 1);  // a shorter first piece cuts the rest
  EXPECT_EQ(f.Formula(), "short");
}

// The change scripts of a column of [dbo].[Orders] with a one-column primary key on id
// and an index over (qty, id).
struct TOrders {
  // Members are initialised in the order they are declared, and each of these needs the one above:
  // the table is made in the database, and the columns in the table. Reordering them would use a
  // reference before it is bound.
  TTestDatabase Db{"9.00.1399"};
  TMSTable& Table = AddTable(*Db, "dbo", "Orders");
  TMSField& Id = AddField(Table, "id", T::msftInt, 0, true);
  TMSField& Qty = AddField(Table, "qty", T::msftInt);
  TOrders() {
    TMSIndex& pk = AddIndex(Table, "PK_Orders", {"id"});
    pk.SetPrimary(true);
    pk.SetUnique(true);
    // The constraint mark decides how the key is removed: PK_Orders goes by DROP CONSTRAINT,
    // whereas the plain IX_qty goes by DROP INDEX.
    pk.SetIsConstraint(true);
    AddIndex(Table, "IX_qty", {"qty", "id"});
    // Settles the indexes as already existing on the server, so that the tests see only the
    // changes they make themselves. The key marks of id are then loaded rather than set, because
    // the setters would record a change.
    for (int i = 0; i < Table.Indices().Count(); ++i) Table.Indices().GetItem(i)->AcceptApplied();
    Id.LoadKeyFlags(true, true);
  }
};

TEST(MSFieldChanges, AlterScripts) {
  {
    TOrders o;
    o.Qty.SetIdentitySeed(7);  // identity and formula changes write nothing
    o.Qty.SetFormula("(1)");
    EXPECT_EQ(o.Qty.GetChangesSQL(), "");
    // An empty script does not mean an unchanged column: the change is recorded even though no
    // ALTER text exists for it.
    EXPECT_TRUE(o.Qty.GetModified());
  }
  {
    // A new type: the indexes on the column go and come back around ALTER COLUMN, the
    // default with them.
    TOrders o;
    o.Qty.SetDefaultValue("(0)");
    o.Qty.SetDefaultConstrName("DF_qty");
    // Makes the default part of the existing state. From here on it is not a change of its own,
    // but something that has to step aside for the new type.
    o.Qty.AcceptApplied();
    o.Qty.SetFieldType(T::msftBigInt);
    o.Qty.SetIsNotNull(true);
    // SQL Server refuses this type change while a default constraint or an index depends on the
    // column, so both go first and return last. IX_qty is taken because it contains qty, though it
    // also covers id; PK_Orders does not contain qty and is left alone. The new type and the
    // nullability share one ALTER COLUMN.
    EXPECT_EQ(o.Qty.GetChangesSQL(),
              "ALTER TABLE [dbo].[Orders]\r\nDROP CONSTRAINT [DF_qty]\r\nGO\r\n\r\n"
              "DROP INDEX [IX_qty] ON [dbo].[Orders]\r\nGO\r\n\r\n"
              "ALTER TABLE [dbo].[Orders]\r\nALTER COLUMN [qty] bigint NOT NULL\r\nGO\r\n\r\n"
              "ALTER TABLE [dbo].[Orders]\r\nADD CONSTRAINT [DF_qty] DEFAULT (0) FOR [qty]\r\nGO\r\n\r\n"
              "CREATE NONCLUSTERED INDEX [IX_qty] ON [dbo].[Orders]\r\n    ([qty], [id])\r\nGO");
  }
  {
    // The primary key taken off the column: its key goes and is not made again.
    TOrders o;
    o.Id.SetIsPrimaryKey(false);
    // Only the one-column primary key is collected here. IX_qty contains id as well, but taking
    // off the key does not touch the column's type, so that index stays.
    EXPECT_EQ(o.Id.GetChangesSQL(), "ALTER TABLE [dbo].[Orders]\r\nDROP CONSTRAINT [PK_Orders]\r\nGO");
  }
  {
    // A unique key put on, a rule bound, ROWGUIDCOL and a comment.
    TOrders o;
    o.Qty.SetIsUnique(true);
    o.Qty.SetRuleObject("dbo.Positive");
    o.Qty.SetComment("How many");
    // The key is added without a name, which leaves the naming to the server. Key, rule and
    // comment each get a batch of their own, in this order whatever the order of the setters.
    EXPECT_EQ(o.Qty.GetChangesSQL(),
              "ALTER TABLE [dbo].[Orders]\r\nADD UNIQUE ([qty])\r\nGO\r\n\r\n"
              "EXEC sp_bindrule N'[dbo].[Positive]', N'[dbo].[Orders].[qty]'\r\nGO\r\n\r\n"
              "EXEC sp_addextendedproperty 'MS_Description', N'How many', 'schema', N'dbo', 'table', N'Orders', "
              "'column', N'qty'\r\nGO");
  }
}

// The three parts share one set of objects, but each works on a different column, so no script
// picks up another part's changes.
TEST(MSFieldChanges, AddRenameDrop) {
  TOrders o;
  TMSField* added = o.Table.Fields().Add();
  added->SetName("status");
  added->SetFieldType(T::msftChar);
  added->SetSize(1);
  added->SetIsNotNull(true);
  EXPECT_TRUE(added->DefaultWithValues());
  // Without a default the column is added nullable and then made NOT NULL.
  EXPECT_EQ(added->GetCreateSQL(),
            "ALTER TABLE [dbo].[Orders]\r\nADD [status] char(1) NULL\r\nGO\r\n\r\n"
            "ALTER TABLE [dbo].[Orders]\r\nALTER COLUMN [status] char(1) NOT NULL\r\nGO");
  // With a default one statement is enough: WITH VALUES puts 'N' into the rows already there, so
  // NOT NULL holds at once. Without it those rows would have no value, hence the two steps above.
  added->SetDefaultValue("('N')");
  EXPECT_EQ(added->GetCreateSQL(),
            "ALTER TABLE [dbo].[Orders]\r\nADD [status] char(1) DEFAULT ('N') WITH VALUES NOT NULL\r\nGO");

  o.Qty.SetName("quantity");
  // The first argument is a bracketed path that still ends in the old name. The new name is passed
  // without brackets, because sp_rename would take them as part of the name.
  EXPECT_EQ(o.Qty.GetChangesSQL(), "EXEC sp_rename N'[dbo].[Orders].[qty]', N'quantity', 'COLUMN'\r\nGO");

  o.Id.SetDefaultObject("dbo.Zero");
  // Turns the binding into existing state. The drop script must then unbind it first, as the
  // server does not drop a column that still has a default object bound to it.
  o.Id.AcceptApplied();
  EXPECT_EQ(o.Id.GetDropSQL("id"),
            "EXEC sp_unbindefault N'[dbo].[Orders].[id]'\r\nGO\r\n\r\n"
            "ALTER TABLE [dbo].[Orders]\r\nDROP COLUMN [id]\r\nGO");
  EXPECT_EQ(o.Id.GetExtPropArgs("id"), "'schema', N'dbo', 'table', N'Orders', 'column', N'id'");
}

}  // namespace

namespace {

// A property written by its published name records its change as its setter does.
TEST(MSFieldChanges, PublishedPropertiesGoThroughTheSetters) {
  TOrders o;
  const TPropTable* props = o.Qty.Published();
  ASSERT_NE(props, nullptr);
  // Values are written as ordinals: 1 for true, the enumerator's number for a type. The seed
  // passes through the same call, so it has to carry signed 64-bit values.
  props->Find("IsNotNull")->SetOrd(o.Qty, 1);
  props->Find("FieldType")->SetOrd(o.Qty, static_cast<int64_t>(T::msftBigInt));
  props->Find("IdentitySeed")->SetOrd(o.Qty, -5000000000LL);
  EXPECT_TRUE(o.Qty.IsNotNull());
  EXPECT_EQ(o.Qty.FieldType(), T::msftBigInt);
  EXPECT_EQ(o.Qty.IdentitySeed(), -5000000000LL);
  // Nullability and type share the bit fc::Type, so three writes leave two bits: 1 | 256 = 257.
  // Comparing the whole value also shows that no other bit was set.
  EXPECT_EQ(o.Qty.Changes(), fc::Type | fc::Identity);
  // Ties a published name to its position in the list, so a name inserted or removed ahead of it
  // fails here.
  EXPECT_EQ(props->Find("FieldType")->Members[27], "msUniqueIdentifier");
}

}  // namespace
