/*
 * Reads CLR aggregates from the SQL Server catalogue and scripts them. The collection builds the
 * query, and each item fills itself from one row by the column aliases of that query, so the two
 * must change together. Setters mark aspect 1, which GetAlterSQL answers with a drop and a new
 * create; loading and assigning write this class's fields directly and leave that mark alone.
 */
#include "MSAggregates.h"

#include "DataSet.h"
#include "MSArguments.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// The type of one side from its row columns (type name, schema, length, precision, scale).
TMSAggregateType ReadType(TDataSet& row, const std::string& type, const std::string& schema, const std::string& length,
                          const std::string& prec, const std::string& scale) {
  // Size first takes the catalogue precision, and Precision takes the scale.
  // ArgumentSizeFromLength then settles Size from the type, that precision and the stored length,
  // so Type must be set before the call.
  TMSAggregateType t;
  t.UserType = PrefixName(RowText(row, type), RowText(row, schema), ".");
  t.Type = MSFieldTypeFromName(t.UserType);
  t.Size = static_cast<int>(RowInt(row, prec));
  t.Precision = static_cast<int>(RowInt(row, scale));
  t.Size = ArgumentSizeFromLength(t.Type, t.Size, static_cast<int>(RowInt(row, length)));
  return t;
}

}  // namespace

std::string TMSAggregateType::Text() const {
  return MSFieldTypeText(Type, UserType, Size, Precision, true, true);
}

void TMSAggregate::SetParamName(const std::string& value) {
  // The aspect is marked only when StoreChanged reports a different value, so setting the same
  // value again causes no drop and create.
  if (StoreChanged(FParamName, value)) SetChanged(1);
}
void TMSAggregate::SetParam(const TMSAggregateType& value) {
  if (StoreChanged(FParam, value)) SetChanged(1);
}
void TMSAggregate::SetReturn(const TMSAggregateType& value) {
  if (StoreChanged(FReturn, value)) SetChanged(1);
}
void TMSAggregate::SetAssemblyName(const std::string& value) {
  if (StoreChanged(FAssembly, value)) SetChanged(1);
}
void TMSAggregate::SetAssemblyClass(const std::string& value) {
  if (StoreChanged(FAssemblyClass, value)) SetChanged(1);
}

std::string TMSAggregate::GetCreateSQL() const {
  std::string cls = FAssemblyClass;
  // A class name stored with its outer brackets is reduced to the bare name before BracketName is
  // applied: [Sales.Median] becomes Sales.Median. The size test keeps a lone bracket from being
  // cut.
  if (cls.size() >= 2 && cls.front() == '[' && cls.back() == ']') cls = cls.substr(1, cls.size() - 2);
  std::string text = "CREATE AGGREGATE " + OwnerPrefix(Schema()) + BracketName(GetName()) + " (" + FParamName + " " +
                     FParam.Text() + ")\r\nRETURNS " + FReturn.Text() + "\r\nEXTERNAL NAME " + BracketName(FAssembly) +
                     "." + BracketName(cls) + "\r\nGO";
  // A comment of blanks only counts as none and adds no statement.
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSAggregate::GetDropSQL(const std::string& name) const {
  // An empty name stands for the item's current name.
  return "DROP AGGREGATE " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) + "\r\nGO";
}

std::string TMSAggregate::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  // Without a database the owner level is called "schema".
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "aggregate", name);
}

std::string TMSAggregate::GetAlterSQL(const std::string& name) const {
  // The drop uses the name passed in while the create uses the item's own, so a different name can
  // be dropped from the one created. This case comes first because the create script already
  // carries the comment; with neither aspect changed the result is empty.
  if (AspectChanged(1)) return GetDropSQL(name) + "\r\n\r\n" + GetCreateSQL();
  if (AspectChanged(0)) return GetCommentSQL(name, false);
  return {};
}

void TMSAggregate::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  TMSBaseItem::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  // Adds the types of the aggregate's parameters. The comparison of the two type ids leaves out
  // types such as int, whose ids are equal. There is no filter on is_output, so the return type,
  // which the catalogue lists as an output parameter, is covered too.
  RunDependencyQuery(
      "SELECT pt.name, CAST('T' AS char(2)) AS type, pts.name AS usrname, '' AS depcolname, CAST(0 AS bit) AS onobj, "
      "'' AS parname, '' AS colname FROM sys.types pt INNER JOIN sys.schemas pts ON pt.schema_id = pts.schema_id "
      "INNER JOIN sys.parameters p ON p.user_type_id = pt.user_type_id INNER JOIN sys.objects o ON p.object_id = "
      "o.object_id INNER JOIN sys.schemas u ON o.schema_id = u.schema_id WHERE o.type = 'AF' AND p.system_type_id <> "
      "p.user_type_id AND u.name = " +
      NQuoted(Schema()) + " AND o.name = " + NQuoted(GetName()));
}

// The flag for names only is ignored: every call expects the full set of columns. Name and owner
// are in the query but are not read here.
void TMSAggregate::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  SetIsSystem(false);
  FAssembly = RowText(row, "assembly");
  FAssemblyClass = RowText(row, "assembly_class");
  FParamName = RowText(row, "param");
  FParam = ReadType(row, "ptype", "ptypesch", "plength", "pprec", "pscale");
  FReturn = ReadType(row, "rtype", "rtypesch", "rlength", "rprec", "rscale");
}

void TMSAggregate::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  // A source of another class gives only what the base class copies.
  if (auto* src = dynamic_cast<const TMSAggregate*>(&source)) {
    FParamName = src->FParamName;
    FAssembly = src->FAssembly;
    FAssemblyClass = src->FAssemblyClass;
    FParam = src->FParam;
    FReturn = src->FReturn;
  }
}

TMSAggregates::TMSAggregates(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSAggregate>()) {}

std::string TMSAggregates::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  // Older servers lack the sys catalogue views used below, so they get an empty query.
  if (!IsSQL2005OrLater(v)) return {};
  // The input parameter (p) and the return value (r) come from two joins on sys.parameters, told
  // apart by is_output, which puts both sides in one row. The outer join keeps aggregates without
  // a description, and its alias c must match the one given to CommentValueText.
  std::string sql =
      "SELECT o.object_id AS id, o.name, u.name AS owner, " + CommentValueText(v, "c") +
      " AS cmt, a.name AS assembly, am.assembly_class, p.name AS param, pt.name AS ptype, ps.name AS ptypesch, "
      "p.max_length AS plength, p.precision AS pprec, p.scale AS pscale, rt.name AS rtype, rs.name AS rtypesch, "
      "r.max_length AS rlength, r.precision AS rprec, r.scale AS rscale FROM sys.objects o INNER JOIN sys.schemas u "
      "ON u.schema_id = o.schema_id INNER JOIN sys.parameters p ON p.object_id = o.object_id AND p.is_output = 0 "
      "INNER JOIN sys.types pt ON p.user_type_id = pt.user_type_id INNER JOIN sys.schemas ps ON ps.schema_id = "
      "pt.schema_id INNER JOIN sys.parameters r ON r.object_id = o.object_id AND r.is_output = 1 INNER JOIN sys.types "
      "rt ON r.user_type_id = rt.user_type_id INNER JOIN sys.schemas rs ON rs.schema_id = rt.schema_id INNER JOIN "
      "sys.assembly_modules am ON am.object_id = o.object_id INNER JOIN sys.assemblies a ON a.assembly_id = "
      "am.assembly_id LEFT OUTER JOIN sys.extended_properties c ON c.major_id = o.object_id AND c.class = 1 AND "
      "c.minor_id = 0 AND c.name = 'MS_Description' WHERE o.type = 'AF' ";
  // Without a name the schema is ignored and all aggregates are listed; with a name both must
  // match. The space that ends the text above separates it from either ending.
  if (name.empty()) return sql + "ORDER BY o.name, u.name";
  return sql + "AND o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
}
