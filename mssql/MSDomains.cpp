/*
 * Reads the user-defined types of a database and writes the T-SQL that creates, changes, renames
 * and drops them. The list builds a version-dependent query, and the column aliases of that query
 * are the field names by which each type loads itself. While loading, a type keeps a second copy
 * of its default and rule, and the change script comes from comparing the current values with
 * those copies. Once changes are applied the copies are brought up to date. SQL Server 2005 is the
 * dividing line throughout: from there on types are addressed with their schema, before it by bare
 * name.
 */
#include "MSDomains.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSProps.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// The character and binary types, whose size is a length and not a numeric precision.
// LoadFromDataSet uses this to decide when Size may be taken from the byte length.
bool InLengthGroup(TMSFieldType t) {
  using T = TMSFieldType;
  return t == T::msftChar || t == T::msftVarChar || t == T::msftNChar || t == T::msftNVarChar || t == T::msftBinary ||
         t == T::msftVarBinary;
}

// The binding procedures take object names as string arguments, so the name is bracketed part by
// part and then quoted: dbo.DefZero becomes N'[dbo].[DefZero]', and Positive without an owner
// becomes N'[Positive]'.
std::string ObjectLiteral(const std::string& ownerDotName) {
  return NQuoted(BracketQualifiedName(ownerDotName, false));
}

// The leading comma belongs to the result, so callers append it straight after the last argument
// and get nothing extra when the option is off.
std::string FutureOnly(bool on) {
  return on ? ", 'futureonly'" : "";
}

}  // namespace

// Works from the spec and the version alone, so no domain object or connection is needed. Every
// statement ends its own GO batch, with the bindings after the creation because they name a type
// that must already exist.
std::string BuildCreateTypeDDL(int version, const TMSDomainSpec& s) {
  const bool sql2005 = IsSQL2005OrLater(version);
  const std::string qualified = (s.Schema.empty() ? "" : BracketName(s.Schema) + ".") + BracketName(s.Name);
  // A CLR type takes its definition from the assembly, so this branch returns before the base
  // type, nullability and bindings are looked at. A DefObject or RuleObject in such a spec
  // produces no statement.
  if (sql2005 && !s.AssemblyName.empty())
    return "CREATE TYPE " + qualified + "\r\nEXTERNAL NAME " + BracketName(s.AssemblyName) +
           (s.AssemblyClass.empty() ? "" : "." + BracketName(s.AssemblyClass)) + "\r\nGO";
  const std::string nullText = s.NotNull ? "NOT NULL" : "NULL";
  const std::string typeText = MSFieldTypeText(s.BaseType, "", s.Size, s.Scale, false, sql2005);
  std::string text, target;
  if (sql2005) {
    text = "CREATE TYPE " + qualified + "\r\nFROM " + typeText + " " + nullText + "\r\nGO";
    target = qualified;
  } else {
    // The type text is passed as one quoted argument, since it can hold a comma itself: size 9 and
    // scale 2 give 'decimal(9, 2)'. The schema goes in as the optional fourth argument, the owner,
    // and is left out when empty.
    text = "EXEC sp_addtype " + NQuoted(s.Name) + ", '" + typeText + "', '" + nullText + "'" +
           (s.Schema.empty() ? "" : ", " + NQuoted(s.Schema)) + "\r\nGO";
    // The owner is not repeated in the binding target: before SQL Server 2005 the procedures get
    // the bare type name.
    target = BracketName(s.Name);
  }
  if (!s.DefObject.empty())
    text += "\r\n\r\nEXEC sp_bindefault " + ObjectLiteral(s.DefObject) + ", " + NQuoted(target) + "\r\nGO";
  if (!s.RuleObject.empty())
    text += "\r\n\r\nEXEC sp_bindrule " + ObjectLiteral(s.RuleObject) + ", " + NQuoted(target) + "\r\nGO";
  return text;
}

// ---------------------------------------------------------------------------------------
// TMSDomain

void TMSDomain::SetDefObject(const std::string& value) {
  if (value == FDefObject) return;
  FDefObject = value;
  // The mark only records that something changed. GetAlterSQL compares the value with FDefAsRead,
  // so setting another default and then the first one again yields no binding statement.
  SetChanged(2);
}

void TMSDomain::SetRuleObject(const std::string& value) {
  if (value == FRuleObject) return;
  FRuleObject = value;
  SetChanged(2);
}

// sysname passes the list's filter for user types, because its user type id differs from its
// system type id, so it has to be recognised by name.
bool TMSDomain::GetIsSystem() const {
  return GetName() == "sysname";
}

// The name is a parameter because a renamed type must still be addressed by its old name until
// sp_rename has run. The schema always comes from the object itself.
std::string TMSDomain::BindTarget(const std::string& name) const {
  if (IsSQL2005OrLater(ServerVersion()) && !Schema().empty()) return BracketName(Schema()) + "." + BracketName(name);
  return BracketName(name);
}

std::string TMSDomain::GetCreateSQL() const {
  TMSDomainSpec s;
  s.Name = GetName();
  s.Schema = Schema();
  s.DefObject = FDefObject;
  s.RuleObject = FRuleObject;
  s.AssemblyName = AssemblyName;
  s.AssemblyClass = AssemblyClass;
  s.BaseType = BaseType;
  s.Size = Size;
  s.Scale = Scale;
  s.NotNull = NotNull;
  std::string text = BuildCreateTypeDDL(ServerVersion(), s);
  // Extended properties, which hold the comment, exist from SQL Server 2000 on. A comment of
  // blanks alone counts as none.
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    text += "\r\n\r\n" + GetCommentSQL(GetName(), true);
  return text;
}

// Collects the comment, default and rule statements in that order and returns an empty string when
// none of them is due. The name passed in is the one the statements address, which need not be the
// current name.
std::string TMSDomain::GetAlterSQL(const std::string& name) const {
  std::vector<std::string> parts;
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) {
    const std::string comment = GetCommentSQL(name, false);
    if (!comment.empty()) parts.push_back(comment);
  }
  const std::string target = NQuoted(BindTarget(name));
  // An emptied default is unbound, any other difference is a bind. Going from dbo.DefZero to
  // dbo.DefOne takes a single sp_bindefault, as a new binding replaces the old one without an
  // unbind first. The rule below follows the same pattern.
  if (FDefObject != FDefAsRead)
    parts.push_back(FDefObject.empty() ? "EXEC sp_unbindefault " + target + FutureOnly(DefFutureOnly) + "\r\nGO"
                                       : "EXEC sp_bindefault " + ObjectLiteral(FDefObject) + ", " + target +
                                             FutureOnly(DefFutureOnly) + "\r\nGO");
  if (FRuleObject != FRuleAsRead)
    parts.push_back(FRuleObject.empty() ? "EXEC sp_unbindrule " + target + FutureOnly(RuleFutureOnly) + "\r\nGO"
                                        : "EXEC sp_bindrule " + ObjectLiteral(FRuleObject) + ", " + target +
                                              FutureOnly(RuleFutureOnly) + "\r\nGO");
  return JoinStrings(parts, "\r\n\r\n");
}

std::string TMSDomain::GetDropSQL(const std::string& name) const {
  const std::string n = name.empty() ? GetName() : name;
  // sp_droptype finds a type in the caller's default schema only.
  if (IsSQL2005OrLater(ServerVersion()) && !Schema().empty()) return "DROP TYPE " + BindTarget(n) + "\r\nGO";
  return "EXEC sp_droptype " + NQuoted(n) + "\r\nGO";
}

std::string TMSDomain::GetRenameSQL(const std::string& oldName) const {
  // Only the old name is qualified and bracketed. sp_rename takes the new name literally, so
  // brackets there would become part of the name.
  return "EXEC sp_rename " + NQuoted(BindTarget(oldName)) + ", " + NQuoted(GetName()) + ", 'USERDATATYPE'\r\nGO";
}

std::string TMSDomain::GetExtPropArgs(const std::string& name) const {
  if (IsSQL2005OrLater(ServerVersion())) {
    // The word for the outer level comes from the database, with "schema" as the fallback for a
    // type that belongs to none.
    TMSDatabase* db = Database();
    return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(Schema()) + ", 'type', " +
           NQuoted(name);
  }
  // Before SQL Server 2005 a type is itself the outermost level of an extended property, so no
  // owner pair precedes it.
  return "'type', " + NQuoted(name);
}

// The names-only flag is ignored: a row that gets here is read in full and must carry the columns
// of the full refresh query.
void TMSDomain::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  const bool sql2005 = IsSQL2005OrLater(v);
  ObjectId = static_cast<int32_t>(RowInt(row, "xusertype"));
  if (IsSQL2000OrLater(v)) FComment = RowText(row, "cmt");
  if (sql2005) {
    AssemblyName = RowText(row, "assembly");
    AssemblyClass = RowText(row, "assembly_class");
  } else {
    // The older query still returns an owner, but the type is kept without one, in line with how
    // LoadItemFromDataSet merges it.
    FSchema.clear();
  }
  BaseType = MSFieldTypeFromName(RowText(row, "basename"));
  Size = static_cast<int>(RowInt(row, "prec"));
  Scale = static_cast<int>(RowInt(row, "scale"));
  Length = static_cast<int>(RowInt(row, "length"));
  NotNull = !RowBool(row, "allownulls");
  // sys.types reports precision 0 for these types, so Size comes from the byte length. nvarchar
  // with 40 bytes gives 20 characters, varchar with 20 bytes stays 20. The max length of -1 is not
  // halved, because integer division would turn it into 0.
  if (sql2005 && Size == 0 && Length != 0 && InLengthGroup(BaseType)) {
    const bool unicode = BaseType == TMSFieldType::msftNChar || BaseType == TMSFieldType::msftNVarChar;
    Size = unicode && Length > 0 ? Length / 2 : Length;
  }
  FDefObject = PrefixName(RowText(row, "defname"), RowText(row, "down"), ".");
  FRuleObject = PrefixName(RowText(row, "rulename"), RowText(row, "rown"), ".");
  // These copies are the baseline for GetAlterSQL and must be taken after both names are built.
  // The futureonly flags are options for the next bind, not something the server stores, so they
  // start off again.
  FDefAsRead = FDefObject;
  FRuleAsRead = FRuleObject;
  DefFutureOnly = RuleFutureOnly = false;
}

// One UNION branch each for the bound default, the bound rule and the columns of the type, plus
// one for parameters from SQL Server 2005 on. All return the same five columns, with onobj 0 and a
// column name just for the column branch. UNION drops equal rows, so a procedure with two
// parameters of the type appears once.
std::string TMSDomain::DependentsSQL() const {
  const bool sql2005 = IsSQL2005OrLater(ServerVersion());
  // Every branch that appends this must alias the type as t and, from SQL Server 2005 on, its
  // schema as s. The schema test is needed there because two schemas can hold types of the same
  // name. The parameter branch uses other aliases and spells out its own condition.
  const std::string cond =
      " WHERE t.name = " + NQuoted(GetName()) + (sql2005 ? " AND s.name = " + NQuoted(Schema()) : std::string());
  std::string sql;
  if (sql2005) {
    sql =
        "SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS colname FROM "
        "sys.types t INNER JOIN sys.schemas s ON s.schema_id = t.schema_id INNER JOIN sys.objects do ON do.object_id "
        "= t.default_object_id INNER JOIN sys.schemas du ON du.schema_id = do.schema_id" +
        cond +
        " UNION SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS colname "
        "FROM sys.types t INNER JOIN sys.schemas s ON s.schema_id = t.schema_id INNER JOIN sys.objects do ON "
        "do.object_id = t.rule_object_id INNER JOIN sys.schemas du ON du.schema_id = do.schema_id" +
        cond +
        " UNION SELECT do.name, do.type, du.name AS usrname, CAST(0 AS bit) AS onobj, c.name AS colname FROM sys.types "
        "t INNER JOIN sys.schemas s ON s.schema_id = t.schema_id INNER JOIN syscolumns c ON t.user_type_id = "
        "c.xusertype INNER JOIN sys.objects do ON do.object_id = c.id INNER JOIN sys.schemas du ON du.schema_id = "
        "do.schema_id" +
        cond +
        " UNION SELECT o.name, o.type, u.name AS usrname, CAST(1 AS bit) AS onobj, '' AS colname FROM sys.types pt "
        "INNER JOIN sys.schemas pts ON pt.schema_id = pts.schema_id INNER JOIN sys.parameters p ON p.user_type_id = "
        "pt.user_type_id INNER JOIN sys.objects o ON p.object_id = o.object_id INNER JOIN sys.schemas u ON "
        "o.schema_id = u.schema_id WHERE pt.name = " +
        NQuoted(GetName()) + " AND pts.name = " + NQuoted(Schema());
  } else {
    sql =
        "SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS colname FROM "
        "systypes t INNER JOIN sysobjects do ON do.id = t.tdefault INNER JOIN sysusers du ON du.uid = do.uid" +
        cond +
        " UNION SELECT do.name, do.type, du.name AS usrname, CAST(1 AS bit) AS onobj, CAST('' AS sysname) AS colname "
        "FROM systypes t INNER JOIN sysobjects do ON do.id = t.domain INNER JOIN sysusers du ON du.uid = do.uid" +
        cond +
        " UNION SELECT do.name, do.type, du.name AS usrname, CAST(0 AS bit) AS onobj, c.name AS colname FROM systypes "
        "t INNER JOIN syscolumns c ON t.xusertype = c.xusertype INNER JOIN sysobjects do ON do.id = c.id INNER JOIN "
        "sysusers du ON du.uid = do.uid" +
        cond;
  }
  return sql;
}

void TMSDomain::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  TMSBaseItem::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  RunDependencyQuery(DependentsSQL());
}

// Run after the statements have succeeded: the current bindings become the baseline, otherwise the
// next GetAlterSQL would write the same binds again.
void TMSDomain::AcceptApplied() {
  TMSBaseItem::AcceptApplied();
  FDefAsRead = FDefObject;
  FRuleAsRead = FRuleObject;
}

void TMSDomain::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSDomain*>(&source)) {
    BaseType = src->BaseType;
    FDefObject = src->FDefObject;
    FRuleObject = src->FRuleObject;
    NotNull = src->NotNull;
    Size = src->Size;
    Scale = src->Scale;
    // The baselines are copied along with the values, so the copy has the same pending binding
    // changes as its source.
    FDefAsRead = src->FDefAsRead;
    FRuleAsRead = src->FRuleAsRead;
    RuleFutureOnly = src->RuleFutureOnly;
    DefFutureOnly = src->DefFutureOnly;
    Length = src->Length;
  }
}

// ---------------------------------------------------------------------------------------
// TMSDomains

std::string TMSDomains::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  std::string sql;
  if (IsSQL2005OrLater(v)) {
    // The names query already carries its OPTION clause and returns directly, since the last line
    // of the method would append a second one.
    if (name.empty() && RefreshingNames)
      return "SELECT t.name, u.name AS owner FROM sys.types t INNER JOIN sys.schemas u ON u.schema_id = t.schema_id "
             "WHERE t.user_type_id <> t.system_type_id ORDER BY t.name, u.name OPTION (ROBUST PLAN)";
    // The aliases repeat the older column names (xusertype, prec, allownulls), so LoadFromDataSet
    // can read both variants. The outer joins keep types that have no default, rule, assembly or
    // comment.
    sql =
        "SELECT t.user_type_id AS xusertype, t.name, bt.name AS basename, t.max_length AS length, t.precision AS "
        "prec, t.scale, u.name AS owner, t.is_nullable AS allownulls, d.name AS defname, du.name AS down, r.name AS "
        "rulename, ru.name AS rown, " +
        CommentValueText(v) +
        " AS cmt, t.collation_name AS collation, a.name AS assembly, am.assembly_class, am.is_binary_ordered FROM "
        "sys.types t INNER JOIN sys.schemas u ON u.schema_id = t.schema_id LEFT OUTER JOIN sys.types bt ON "
        "t.system_type_id = bt.user_type_id LEFT OUTER JOIN sys.assembly_types am ON t.is_assembly_type = 1 AND "
        "t.user_type_id = am.user_type_id LEFT OUTER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT "
        "OUTER JOIN sys.objects d ON d.object_id = t.default_object_id LEFT OUTER JOIN sys.schemas du ON du.schema_id "
        "= d.schema_id LEFT OUTER JOIN sys.objects r ON r.object_id = t.rule_object_id LEFT OUTER JOIN sys.schemas ru "
        "ON ru.schema_id = r.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = t.user_type_id AND "
        "p.class = 6 AND p.name = 'MS_Description'";
    // With a name the query fetches that one type in its schema. Without one, comparing the two
    // ids leaves out the built-in types, where they are equal.
    if (!name.empty())
      sql += " WHERE t.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
    else
      sql += " WHERE t.user_type_id <> t.system_type_id ORDER BY t.name, u.name";
  } else {
    sql =
        "SELECT t.xusertype, t.name, bt.name AS basename, t.length, t.prec, t.scale, u.name AS owner, t.allownulls, "
        "d.name AS defname, du.name AS down, r.name AS rulename, ru.name AS rown";
    if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt, t.collation";
    sql +=
        " FROM systypes t INNER JOIN systypes bt ON t.xtype = bt.xusertype LEFT OUTER JOIN sysobjects d ON d.id = "
        "t.tdefault LEFT OUTER JOIN sysusers du ON du.uid = d.uid LEFT OUTER JOIN sysobjects r ON r.id = t.domain "
        "LEFT OUTER JOIN sysusers ru ON ru.uid = r.uid INNER JOIN sysusers u ON u.uid = t.uid";
    // This join supplies the table that the comment column above selects from, so both must stay
    // under the same version condition.
    if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "0", "t.xusertype", 6);
    if (!name.empty())
      sql += " WHERE t.name = " + NQuoted(name);
    else
      sql += " WHERE t.xtype <> t.xusertype ORDER BY t.name";
  }
  return sql + " OPTION (ROBUST PLAN)";
}

TMSBaseObject* TMSDomains::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  if (IsSQL2005OrLater(ServerVersion())) return TMSBaseObjCollection::LoadItemFromDataSet(row, namesOnly);
  // Before SQL Server 2005 a type has no schema: it is merged without one.
  auto* item = static_cast<TMSBaseObject*>(MergeItemAt(LoadPosition, RowText(row, "Name"), ""));
  // Moves on so that the next row is merged at the following place in the list.
  ++LoadPosition;
  LastMerged = item;
  // The query for versions before SQL Server 2000 has no cmt column, nor has a names-only query,
  // hence the check for the field.
  if (RowHasField(row, "cmt")) item->LoadComment(RowText(row, "cmt"));
  if (!namesOnly) item->LoadFromDataSet(row, false);
  return item;
}

void TMSDomains::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSDomains*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseObjCollection::Assign(source);
}

const TPropTable* TMSDomain::Published() const {
  using D = TMSDomain;
  using namespace msprops;
  // Built once, on the first call, and shared by all domains, so the returned pointer stays valid.
  // DefObject and RuleObject go through their setters and thereby mark the object as changed,
  // while the other properties added here, apart from the comment, are bound directly to their
  // members.
  static const TPropTable table(TMSBaseItem::Published(), {
                                                              Comment<D>(),
                                                              Str<D>("DefObject", &D::DefObject, &D::SetDefObject),
                                                              Prop::Boolean<D>("DefFutureOnly", &D::DefFutureOnly),
                                                              Str<D>("RuleObject", &D::RuleObject, &D::SetRuleObject),
                                                              Prop::Boolean<D>("RuleFutureOnly", &D::RuleFutureOnly),
                                                              Prop::String<D>("AssemblyName", &D::AssemblyName),
                                                              Prop::String<D>("AssemblyClass", &D::AssemblyClass),
                                                          });
  return &table;
}
