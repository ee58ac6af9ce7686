#include "zqMSSQLSynProvider.h"

#include <cstdint>
#include <string>

#include "Exception.h"
#include "MSSQLPars.h"
#include "MSSQLScan.h"
#include "TextUtils.h"
#include "zqASTNode.h"
#include "zqASTUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMSSQLNodes.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqMetadataFetchers.h"
#include "zqMetadataProvider.h"
#include "zqServerWords.h"

namespace {
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqMSSQLSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqMSSQLSyntaxProvider(owner));
  });
  return true;
}();

// SQL Server's built-in functions, spelled as they print, in the order of the server's
// documentation (User_Name stands twice, PatIndex also as Patindex).
const char* const kBuiltinFunctions[] = {"Rank",
                                         "Dense_Rank",
                                         "NTile",
                                         "Row_Number",
                                         "DateAdd",
                                         "DateDiff",
                                         "DateName",
                                         "DatePart",
                                         "Day",
                                         "GetDate",
                                         "GetUTCDate",
                                         "Month",
                                         "Year",
                                         "Abs",
                                         "Degrees",
                                         "Rand",
                                         "ACos",
                                         "Exp",
                                         "Round",
                                         "ASin",
                                         "Floor",
                                         "Sign",
                                         "ATan",
                                         "Log",
                                         "Sin",
                                         "ATn2",
                                         "Log10",
                                         "SqRt",
                                         "Ceiling",
                                         "Pi",
                                         "Square",
                                         "Cos",
                                         "Power",
                                         "Tan",
                                         "Cot",
                                         "Radians",
                                         "Col_Length",
                                         "FullTextCatalogProperty",
                                         "Col_Name",
                                         "FullTextServiceProperty",
                                         "ColumnProperty",
                                         "Index_Col",
                                         "DatabaseProperty",
                                         "IndexKey_Property",
                                         "DatabasePropertyEx",
                                         "IndexProperty",
                                         "Db_Id",
                                         "Object_Id",
                                         "Db_Name",
                                         "Object_Name",
                                         "File_Id",
                                         "ObjectProperty",
                                         "File_IdEx",
                                         "ObjectPropertyEx",
                                         "File_Name",
                                         "SQL_Variant_Property",
                                         "FileGroup_Id",
                                         "Type_Id",
                                         "FileGroup_Name",
                                         "Type_Name",
                                         "FileGroupProperty",
                                         "TypeProperty",
                                         "FileProperty",
                                         "Has_Perms_By_Name",
                                         "Is_Member",
                                         "Is_SrvRoleMember",
                                         "Permissions",
                                         "Schema_Id",
                                         "Schema_Name",
                                         "SUser_Id",
                                         "SUser_SId",
                                         "SUser_SName",
                                         "SUser_Name",
                                         "User_Id",
                                         "User_Name",
                                         "ASCII",
                                         "NChar",
                                         "SoundEx",
                                         "Char",
                                         "PatIndex",
                                         "Space",
                                         "CharIndex",
                                         "QuoteName",
                                         "Str",
                                         "Difference",
                                         "Replace",
                                         "Stuff",
                                         "Left",
                                         "Replicate",
                                         "SubString",
                                         "Len",
                                         "Reverse",
                                         "Unicode",
                                         "Lower",
                                         "Right",
                                         "Upper",
                                         "LTrim",
                                         "RTrim",
                                         "App_Name",
                                         "Cast",
                                         "Convert",
                                         "Coalesce",
                                         "CollationProperty",
                                         "Columns_Updated",
                                         "DataLength",
                                         "Error_Line",
                                         "Error_Message",
                                         "Error_Number",
                                         "Error_Procedure",
                                         "Error_Severity",
                                         "Error_State",
                                         "FormatMessage",
                                         "GetANSINull",
                                         "Host_Id",
                                         "Host_Name",
                                         "Ident_Current",
                                         "IdntT_Incr",
                                         "Ident_Seed",
                                         "Identity",
                                         "IsDate",
                                         "IsNull",
                                         "IsNumeric",
                                         "NewId",
                                         "NullIf",
                                         "ParseName",
                                         "RowCount_Big",
                                         "Scope_Identity",
                                         "ServerProperty",
                                         "sessionProperty",
                                         "Stats_Date",
                                         "Update",
                                         "User_Name",
                                         "XAct_State",
                                         "Patindex",
                                         "TextValid",
                                         "TextPtr"};

const char* const kAggregates[] = {"Avg", "Count", "Count_Big", "Checksum_Agg", "Max", "Min",
                                   "Sum", "StDev", "StDevP",    "Var",          "VarP"};

std::string PlainText(TzqSQLContext& ctx, TastNode* node) {
  return TastNode::BuildSQLText(node, ctx.SQLBuilderRealNamesUnquoted());
}

// The database as SQL text (quoted where needed) followed by "."; empty without one.
std::string DatabasePrefix(TzqSQLContext& ctx, TSQLQualifiedName* database) {
  if (!database || QualifiedNameIsEmpty(database)) return "";
  const std::string text = TastNode::BuildSQLText(database, ctx.SQLBuilder());
  return text.empty() ? "" : text + ".";
}
}  // namespace

std::string MSSQLUnicodeLiteral(const std::string& text) {
  return "N" + CatalogueLiteral(text);
}

std::string MSSQLNamePart(TzqBaseSQLContext& ctx, const std::string& text) {
  if (ctx.IsValidUnquotedIdentifier(text)) return text;
  return QuoteIdentifierText(text, "[", "]");
}

TzqMSSQLSyntaxProvider::TzqMSSQLSyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  // The collation follows a primary expression only, so only the primaries may carry the
  // expression extender: operators and conditions are made without one (most nodes of a
  // tree), and long operator chains print in a loop. A primary gets it where its collation
  // is set: the others print the same without one.
  for (TastClassRef primary : {&TSQLExpressionBrackets::StaticClass(), &TSQLExpressionConstant::StaticClass(),
                               &TSQLExpressionColumn::StaticClass(), &TSQLExpressionFunction::StaticClass(),
                               &TSQLExpressionAggregate::StaticClass(), &TSQLExpressionSelect::StaticClass(),
                               &TSQLExpressionNodesList::StaticClass(), &TSQLExpressionCaseFunction::StaticClass(),
                               &TSQLExpressionTypeCast::StaticClass(), &TSQLExpressionParameter::StaticClass()})
    RegisterExtender(primary, &TMSSQLExpressionItemExtender::StaticClass());
  MakeExtenderOnDemand(&TMSSQLExpressionItemExtender::StaticClass());
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TMSSQLSubQuerySelectExpressionExtender::StaticClass());
  RegisterExtender(&TSQLGroupByList::StaticClass(), &TMSSQLGroupByListExtender::StaticClass());
  RegisterExtender(&TSQLSelectStatement::StaticClass(), &TMSSQLSelectStatementExtender::StaticClass());
  RegisterExtender(&TSQLFromSource::StaticClass(), &TMSSQLFromSourceExtender::StaticClass());
  FIdentCaseSens = icsNonSensitive;
}

void TzqMSSQLSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  if (auto* s = dynamic_cast<const TzqMSSQLSyntaxProvider*>(&source)) {
    SetServerVersion(s->ServerVersion());
    DefaultSchema = s->DefaultSchema;
  }
}

void TzqMSSQLSyntaxProvider::SetServerVersion(TzqQBServerVersionMSSQL version) {
  if (version == FServerVersion) return;
  FServerVersion = version;
  SignalChange();
}

void TzqMSSQLSyntaxProvider::SetServerVersionText(const std::string& version) {
  static const char* const kNames[] = {"svMSSQLAuto", "svMSSQL7", "svMSSQL2000", "svMSSQL2005", "svMSSQL2008"};
  static const char* const kYears[] = {"auto", "7", "2000", "2005", "2008"};
  static const char* const kMajors[] = {"", "7", "8", "9", "10"};
  for (int i = 0; i < 5; ++i) {
    if (SameText(version, kNames[i]) || SameText(version, kYears[i]) || version == kMajors[i] ||
        (i > 0 && version == std::string(kMajors[i]) + ".0")) {
      if (!version.empty()) {
        SetServerVersion(static_cast<TzqQBServerVersionMSSQL>(i));
        return;
      }
    }
  }
  throw Exception(Format(
      "\"%s\" is no SQL Server version (one of auto, 7, 2000, 2005, 2008, or svMSSQLAuto to svMSSQL2008)", version));
}

int TzqMSSQLSyntaxProvider::ServerVersionCode() const {
  switch (FServerVersion) {
    case svMSSQL7:
      return 7;
    case svMSSQL2000:
      return 8;
    case svMSSQL2008:
      return 10;
    default:
      return 9;
  }
}

void TzqMSSQLSyntaxProvider::SetupParser(TzqBaseParser& parser) const {
  TzqBaseSyntaxProvider::SetupParser(parser);
  parser.ServerVersion = ServerVersionCode();
}

std::unique_ptr<TzqBaseScanner> TzqMSSQLSyntaxProvider::NewScanner() const {
  return std::make_unique<MSSQLScanner>();
}

std::unique_ptr<TzqBaseParser> TzqMSSQLSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                 TzqBaseSQLContext* context) const {
  return std::make_unique<MSSQLParser>(scanner, context);
}

void TzqMSSQLSyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
  list.AddName("Count_Big", false);
}

void TzqMSSQLSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
}

void TzqMSSQLSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* a : kAggregates) list.AddName(a, false);
}

void TzqMSSQLSyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  TzqBaseSyntaxProvider::GetBuiltinFunctionNames(list);
  for (const char* n : kBuiltinFunctions) list.AddBuiltinName(n);
}

void TzqMSSQLSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", "<", "<=", ">", ">=", "<>", "!=", "!>", "!<"}) list.Add(op);
}

void TzqMSSQLSyntaxProvider::GetUnionOperators(TStringList& list) const {
  TzqBaseSyntaxProvider::GetUnionOperators(list);
  if (FServerVersion >= svMSSQL2005) {
    list.Add("Except");
    list.Add("Intersect");
  }
}

std::string TzqMSSQLSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& object) const {
  return "select top 0 " + (columns.empty() ? std::string("*") : columns) + " from " + object + " a where 0<>0";
}

bool TzqMSSQLSyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  for (const char* t : {"char", "varchar", "nchar", "nvarchar", "binary", "varbinary"})
    if (SameText(typeName, t)) return false;
  return true;
}

// --- Catalogue ---

int TzqMSSQLSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = MSSQLIsSupportConnectedServer(ctx.MetadataProvider());
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

void TzqMSSQLSyntaxProvider::GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  if (!MSSQLGetDatabasesList(ctx, list)) TzqCatalogueDialect::GetDatabasesList(ctx, list);
}

void TzqMSSQLSyntaxProvider::GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list,
                                            TSQLQualifiedName* database) {
  if (!MSSQLGetSchemasList(ctx, list, database)) TzqCatalogueDialect::GetSchemasList(ctx, list, database);
}

void TzqMSSQLSyntaxProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                 TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (FServerVersion == svMSSQLAuto) {
    if (!ctx.MetadataProvider()) {
      SetServerVersion(svMSSQL2008);
    } else {
      switch (MSSQLGetServerVersion(ctx.MetadataProvider())) {
        case 7:
          SetServerVersion(svMSSQL7);
          break;
        case 8:
          SetServerVersion(svMSSQL2000);
          break;
        case 10:
          SetServerVersion(svMSSQL2008);
          break;
        default:
          SetServerVersion(svMSSQL2005);
          break;
      }
    }
  }
  if (!MSSQLLoadMetadataObjects(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataObjects(ctx, container, filter, database);
}

void TzqMSSQLSyntaxProvider::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                   TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  if (!MSSQLLoadMetadataRelations(ctx, container, filter, database))
    TzqCatalogueDialect::LoadMetadataRelations(ctx, container, filter, database);
}

std::unique_ptr<TSQLQualifiedName> TzqMSSQLSyntaxProvider::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  auto name = MSSQLGetDefaultDatabaseName(ctx);
  return name ? std::move(name) : TzqCatalogueDialect::GetDefaultDatabaseName(ctx);
}

void TzqMSSQLSyntaxProvider::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  if (!MSSQLGetDefaultSchemaNames(ctx, list)) TzqCatalogueDialect::GetDefaultSchemaNames(ctx, list);
  if (!list.ContainsIdentifierText("dbo")) list.AddIdentifier("dbo");
}

std::string TzqMSSQLSyntaxProvider::FieldsQueryCatalogueViews(const std::string& p, const std::string& schema,
                                                              const std::string& name) {
  return "SELECT clmns.name AS [Name], CAST(ISNULL(cik.index_column_id, 0) AS bit) AS [InPrimaryKey], "
         "CAST(ISNULL((select TOP 1 1 from " +
         p +
         "sys.foreign_key_columns AS colfk where colfk.parent_column_id = clmns.column_id and "
         "colfk.parent_object_id = clmns.object_id), 0) AS bit) AS [IsForeignKey], "
         "usrt.name AS [DataType], "
         "ISNULL(baset.name, N'') AS [SystemType], "
         "CAST(CASE WHEN baset.name IN (N'nchar', N'nvarchar') AND clmns.max_length <> -1 THEN clmns.max_length/2 "
         "ELSE clmns.max_length END AS int) AS [Length], "
         "CAST(clmns.precision AS int) AS [NumericPrecision], "
         "CAST(clmns.scale AS int) AS [NumericScale], "
         "clmns.is_nullable AS [Nullable], "
         "clmns.is_computed AS [Computed], "
         "CAST(xp.[value] as nvarchar(4000)) as [Description] "
         "FROM " +
         p + "sys.objects AS tbl INNER JOIN " + p +
         "sys.all_columns AS clmns ON clmns.object_id=tbl.object_id LEFT OUTER JOIN " + p +
         "sys.indexes AS ik ON ik.object_id = clmns.object_id and 1=ik.is_primary_key LEFT OUTER JOIN " + p +
         "sys.index_columns AS cik ON cik.index_id = ik.index_id and cik.column_id = clmns.column_id and "
         "cik.object_id = clmns.object_id and 0 = cik.is_included_column LEFT OUTER JOIN " +
         p + "sys.types AS usrt ON usrt.user_type_id = clmns.user_type_id LEFT OUTER JOIN " + p +
         "sys.types AS baset ON baset.user_type_id = clmns.system_type_id and baset.user_type_id = "
         "baset.system_type_id LEFT OUTER JOIN " +
         p +
         "sys.extended_properties AS xp ON tbl.object_id=xp.major_id and clmns.column_id=xp.minor_id "
         "WHERE (tbl.name=" +
         MSSQLUnicodeLiteral(name) + " and SCHEMA_NAME(tbl.schema_id)=" + MSSQLUnicodeLiteral(schema) +
         ") ORDER BY clmns.column_id ASC";
}

std::string TzqMSSQLSyntaxProvider::FieldsQueryCatalogueTables(const std::string& p, const std::string& schema,
                                                               const std::string& name) {
  return "SELECT clmns.name AS [Name], CAST(ISNULL(cik.colid, 0) AS bit) AS [InPrimaryKey], "
         "CAST(ISNULL((select top 1 1 from dbo.sysforeignkeys AS colfk where colfk.fkey = clmns.colid and "
         "colfk.fkeyid = clmns.id), 0) AS bit) AS [IsForeignKey], usrt.name AS [DataType], "
         "ISNULL(baset.name, N'') AS [SystemType], CAST(CASE WHEN baset.name IN (N'char', N'varchar', N'binary', "
         "N'varbinary', N'nchar', N'nvarchar') THEN clmns.prec ELSE clmns.length END AS int) AS [Length], "
         "CAST(clmns.xprec AS int) AS [NumericPrecision], CAST(clmns.xscale AS int) AS [NumericScale], "
         "CAST(clmns.isnullable AS bit) AS [Nullable], CAST(clmns.iscomputed AS bit) AS [Computed], "
         "Null as [Description] FROM " +
         p + "dbo.sysobjects AS tbl INNER JOIN " + p + "dbo.sysusers AS stbl ON stbl.uid = tbl.uid INNER JOIN " + p +
         "dbo.syscolumns AS clmns ON clmns.id=tbl.id LEFT OUTER JOIN " + p +
         "dbo.sysindexes AS ik ON ik.id = clmns.id and 0 != ik.status & 0x0800 LEFT OUTER JOIN " + p +
         "dbo.sysindexkeys AS cik ON cik.indid = ik.indid and cik.colid = clmns.colid and cik.id = clmns.id "
         "LEFT OUTER JOIN " +
         p + "dbo.systypes AS usrt ON usrt.xusertype = clmns.xusertype LEFT OUTER JOIN " + p +
         "dbo.systypes AS baset ON baset.xusertype = clmns.xtype and baset.xusertype = baset.xtype "
         "WHERE ((tbl.type='U' or tbl.type='S'))and(tbl.name=" +
         MSSQLUnicodeLiteral(name) + " and stbl.name=" + MSSQLUnicodeLiteral(schema) +
         ") ORDER BY CAST(clmns.colid AS int) ASC";
}

void TzqMSSQLSyntaxProvider::LoadFieldsBySQL(TzqSQLContext& ctx, TzqMetadataObject& object) {
  const std::string p = DatabasePrefix(ctx, &object.Database());
  const std::string name = PlainText(ctx, &object.Name());
  const std::string schema = PlainText(ctx, &object.Schema());
  bool readable = false;
  if (FServerVersion >= svMSSQL2005) {
    readable = true;
    for (const char* view : {"sys.tables", "sys.indexes", "sys.index_columns", "sys.types"})
      if (!ctx.CanSelectFrom(p + view)) {
        readable = false;
        break;
      }
  }
  if (!readable) {
    for (const char* table : {"dbo.sysobjects", "dbo.syscolumns", "dbo.sysindexes", "dbo.sysindexkeys", "dbo.systypes"})
      if (!ctx.CanSelectFrom(p + table)) return;
  }
  TzqMetadataFieldsFetcherFromQuery f(ctx);
  // The query follows the version set, not the probe that answered.
  f.SQL = FServerVersion >= svMSSQL2005 ? FieldsQueryCatalogueViews(p, schema, name)
                                        : FieldsQueryCatalogueTables(p, schema, name);
  f.NameFieldName = "Name";
  f.TypeNameFieldName = "SystemType";
  f.SizeFieldName = "Length";
  f.PrecisionFieldName = "NumericPrecision";
  f.NullableFieldName = "Nullable";
  f.NullableTrueValue = {Variant(1)};
  f.PrimaryKeyFieldName = "InPrimaryKey";
  f.PrimaryKeyTrueValue = {Variant(1)};
  f.ReadOnlyFieldName = "Computed";
  f.ReadOnlyTrueValue = {Variant(1)};
  f.DescriptionFieldName = "Description";
  f.Fetch(object.GetFields());
}

std::string TzqMSSQLSyntaxProvider::CustomAggregatesQuery(const std::string& d) {
  return "SELECT u.name AS SCHEMA_NAME, o.name AS OBJECT_NAME, rs.name AS RETURN_TYPE_SCHEMA, rt.name AS "
         "RETURN_TYPE, r.max_length AS RETURN_TYPE_LENGTH, r.precision AS RETURN_TYPE_PRECISION, r.scale AS "
         "RETURN_TYPE_SCALE FROM " +
         d + "sys.objects o INNER JOIN " + d + "sys.schemas u ON u.schema_id = o.schema_id INNER JOIN " + d +
         "sys.parameters r ON (r.object_id = o.object_id) AND (r.is_output = 1) INNER JOIN " + d +
         "sys.types rt ON r.user_type_id = rt.user_type_id INNER JOIN " + d +
         "sys.schemas rs ON rs.schema_id = rt.schema_id WHERE o.type = 'AF' ";
}

void TzqMSSQLSyntaxProvider::LoadCustomAggregateFunctions(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                          TSQLQualifiedName* database) {
  TzqBaseMetadataProvider* m = ctx.MetadataProvider();
  if (!m || !m->CanExecuteSQL()) return;
  try {
    std::string d = DatabasePrefix(ctx, database);
    if (d.empty()) {
      auto current = GetDefaultDatabaseName(ctx);
      d = DatabasePrefix(ctx, current.get());
    }
    auto ds = m->OpenQuery(CustomAggregatesQuery(d));
    TzqMetadataQualifiedNamesList& list = container.CustomAggregateFunctions();
    for (; !ds->Eof(); ds->Next()) {
      TField* schema = ds->FindField("SCHEMA_NAME");
      TField* object = ds->FindField("OBJECT_NAME");
      if (!schema || !object) break;
      // Each part is written as a name of its own, so that no catalogue text changes how the
      // name reads.
      auto name = ctx.ParseObjectName(d + MSSQLNamePart(ctx, schema->AsString()) + "." +
                                      MSSQLNamePart(ctx, object->AsString()));
      if (name && list.IndexOf(*name) < 0) list.Add(*name);
    }
  } catch (const std::exception& e) {
    LogSwallowed("Custom aggregate functions", e.what());
  }
}

bool TzqMSSQLSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  return !zqIsServerWord(TzqServerWords::swMSSQL, text);
}

bool TzqMSSQLSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swMSSQL, word);
}
