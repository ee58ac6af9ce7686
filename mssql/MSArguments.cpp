/*
 * Models the parameters of procedures and functions, prints their declarations and comment
 * scripts, and builds the catalogue queries that list them. A parameter gets its routine when a
 * list appends it; through that pointer it finds the server version, schema and database its texts
 * depend on, and reports comment changes. Comment scripts come from comparing the current comment
 * with the one stored at load time. The free functions help to read routine headers and catalogue
 * rows.
 */
#include "MSArguments.h"

#include "DataSet.h"
#include "MSBase.h"
#include "MSDatabase.h"
#include "MSProcedures.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// The types whose byte length says something about the declared size. For others, such as int with
// its 4 bytes, the length must not turn into a printed size.
bool IsSizedType(TMSFieldType t) {
  using T = TMSFieldType;
  return t == T::msftChar || t == T::msftVarChar || t == T::msftNChar || t == T::msftNVarChar || t == T::msftBinary ||
         t == T::msftVarBinary;
}

// A parameter that no list has appended yet has no routine, and the version is then 0.
int VersionOf(const TMSBaseItem* routine) {
  const TMSBaseObject* obj = routine;
  return obj ? obj->ServerVersion() : 0;
}

}  // namespace

// A size already known wins, and the length fills in only for a size of 0. With size 0, varchar of
// length 100 gives 100, nvarchar of length 100 gives 50, and int of length 4 stays 0.
int ArgumentSizeFromLength(TMSFieldType type, int size, int length) {
  if (size != 0 || length == 0 || !IsSizedType(type)) return size;
  // Only positive lengths are halved, so the -1 of nvarchar(max) falls through to the last line
  // unchanged.
  if ((type == TMSFieldType::msftNChar || type == TMSFieldType::msftNVarChar) && length > 0) return length / 2;
  return length;
}

// In "@a varchar(10) = 'x,y', @b int" a search for a comma skips the one at 19 inside the quotes
// and returns 22. Quotes and brackets are jumped over whole, while parentheses are counted by
// depth.
size_t FindTopLevelChar(const std::string& text, char ch) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '[') {
      // A bracket closes with its counterpart, a quote with itself. If the closing character never
      // comes, the inner loop runs to the end of the text and the result is npos.
      const char close = c == '[' ? ']' : c;
      for (++i; i < text.size(); ++i) {
        if (text[i] != close) continue;
        // A doubled closing character stands for itself, as in 'it''s' or [a]]b], so both are
        // stepped over and the quoted part goes on.
        if (i + 1 < text.size() && text[i + 1] == close) {
          ++i;
          continue;
        }
        break;
      }
      continue;
    }
    // Tested before the depth changes, so a search for "(" itself finds the first one at top
    // level.
    if (c == ch && depth == 0) return i;
    if (c == '(') ++depth;
    // The depth stays at 0 on a stray ")", since a negative depth would hide the matches that
    // follow.
    if (c == ')' && depth > 0) --depth;
  }
  return std::string::npos;
}

// With " @ab int, @a int" and "@a", the hit at 1 is rejected because "b" follows it, and the hit
// at 10 is accepted, giving 12. Both texts must be in lower case already, as the search compares
// exactly.
size_t FindParameterName(const std::string& lower, const std::string& name, bool afterParenthesis) {
  if (name.empty()) return std::string::npos;
  // Starting at 1 guarantees that lower[p - 1] exists.
  for (size_t p = lower.find(name, 1); p != std::string::npos; p = lower.find(name, p + 1)) {
    const size_t after = p + name.size();
    // A name at the very end has no character behind it to test, and no later hit can exist.
    if (after >= lower.size()) break;
    const char before = lower[p - 1];
    const bool opens = IsParameterDelimiter(before) || before == ',' || (afterParenthesis && before == '(');
    if (opens && IsParameterDelimiter(lower[after])) return after;
  }
  return std::string::npos;
}

std::string CatalogueDefault(const TDataSet& row) {
  const TField* has = row.FindField("has_default_value");
  if (!has || has->IsNull()) return {};
  // The flag is a bit for a procedure's own parameters, but an integer where
  // ProcedureParametersSQL unites them with the literal 0 of the numbered ones, so both field
  // types are read.
  const bool set = has->DataType() == TFieldType::ftInteger || has->DataType() == TFieldType::ftSmallint
                       ? has->AsInteger() != 0
                       : has->AsBoolean();
  if (!set) return {};
  const TField* value = row.FindField("default_value");
  // A flag that is set beside a null value means that the default is NULL itself, which differs
  // from having no default.
  if (!value || value->IsNull()) return "NULL";
  const std::string text = TrimRight(value->AsString());
  // Quotes inside are doubled, so that the literal holds the whole value.
  return text.empty() ? std::string() : "N'" + EscapeSQLQuotes(text) + "'";
}

// ---------------------------------------------------------------------------------------
// Parameters

void TMSArgument::SetComment(const std::string& value) {
  // Trimming only decides whether the comment is blank: "  " becomes empty, but " x " keeps its
  // blanks. The comparison after it keeps an unchanged value from marking the routine as changed.
  const std::string v = Trim(value).empty() ? std::string() : value;
  if (v == FComment) return;
  FComment = v;
  if (FRoutine) FRoutine->SetChanged(kMSParameterCommentsAspect);
}

void TMSSPArgument::SetComment(const std::string& value) {
  // The members 2 and up of a numbered group carry no parameter comments.
  if (auto* procedure = dynamic_cast<const TMSProcedure*>(FRoutine); procedure && procedure->Number() != 1) return;
  TMSArgument::SetComment(value);
}

std::string TMSArgument::GetTypeText() const {
  return MSFieldTypeText(ArgType, UserType, Size, Precision, false, SupportsSchemas(VersionOf(FRoutine)));
}

// The address of the comment in the arguments of the extended property procedures, for instance
// 'schema', N'dbo', 'procedure', N'P', 'parameter', N'@a'. The routine's name is passed in because
// a change script may need a name other than the current one.
std::string TMSArgument::Target(const std::string& routineName) const {
  const TMSDatabase* db = FRoutine ? FRoutine->Database() : nullptr;
  const bool procedure = dynamic_cast<const TMSProcedure*>(FRoutine) != nullptr;
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " +
         NQuoted(FRoutine ? FRoutine->Schema() : std::string()) + ", '" + (procedure ? "procedure" : "function") +
         "', " + NQuoted(routineName) + ", 'parameter', " + NQuoted(Name);
}

// For a routine being created: the stored comment plays no part, and any comment is added.
std::string TMSArgument::GetCommentSQL() const {
  if (FComment.empty()) return {};
  return "EXEC sp_addextendedproperty 'MS_Description', N'" + EscapeSQLQuotes(FComment) + "', " +
         Target(FRoutine ? FRoutine->GetName() : std::string()) + "\r\nGO";
}

// From "a" to "b" gives an update, from empty to "b" an add, from "a" to empty a drop. With
// forceAdd the property is taken to be absent on the server, so a differing comment is added or,
// when empty, needs no statement.
std::string TMSArgument::GetCommentChangeSQL(const std::string& routineName, bool forceAdd) const {
  if (!IsSQL2000OrLater(VersionOf(FRoutine)) || FComment == StoredComment) return {};
  const std::string target = Target(routineName);
  if (StoredComment.empty() || forceAdd) {
    if (FComment.empty()) return {};
    return "EXEC sp_addextendedproperty 'MS_Description', N'" + EscapeSQLQuotes(FComment) + "', " + target + "\r\nGO";
  }
  if (FComment.empty()) return "EXEC sp_dropextendedproperty 'MS_Description', " + target + "\r\nGO";
  return "EXEC sp_updateextendedproperty 'MS_Description', N'" + EscapeSQLQuotes(FComment) + "', " + target + "\r\nGO";
}

// FRoutine is left out, so the copy goes on belonging to its own list's routine. FComment is set
// directly rather than through SetComment, which would mark that routine as changed.
void TMSArgument::Assign(const TMSArgument& source) {
  Name = source.Name;
  ArgType = source.ArgType;
  UserType = source.UserType;
  Size = source.Size;
  Precision = source.Precision;
  DefaultValue = source.DefaultValue;
  StoredComment = source.StoredComment;
  FComment = source.FComment;
}

// T-SQL fixes this order: type, VARYING, default, OUTPUT, as in "int = 5 OUTPUT".
std::string TMSSPArgument::GetDeclaration() const {
  std::string s = GetTypeText();
  if (IsVarying) s += " VARYING";
  if (!DefaultValue.empty()) s += " = " + DefaultValue;
  if (IsOutput) s += " OUTPUT";
  return s;
}

void TMSSPArgument::Assign(const TMSArgument& source) {
  TMSArgument::Assign(source);
  if (auto* src = dynamic_cast<const TMSSPArgument*>(&source)) {
    IsOutput = src->IsOutput;
    IsVarying = src->IsVarying;
  }
}

std::string TMSUDFArgument::GetDeclaration() const {
  std::string s = GetTypeText();
  if (!DefaultValue.empty()) s += " = " + DefaultValue;
  return s;
}

// ---------------------------------------------------------------------------------------
// Lists

TMSArgument& TMSArgumentsBase::Append(std::unique_ptr<TMSArgument> item) {
  // The comment scripts, the version and the change mark all depend on this pointer, so it is set
  // before the caller sees the item.
  item->FRoutine = FRoutine;
  FItems.push_back(std::move(item));
  // The items live on the heap, so this reference outlasts later growth of the vector, but not
  // Clear or Assign.
  return *FItems.back();
}

std::string TMSArgumentsBase::GetDeclarationText() const {
  std::string s;
  for (const auto& a : FItems) {
    if (!s.empty()) s += ",\r\n";
    s += a->Name + " " + a->GetDeclaration();
  }
  return s;
}

TMSSPArgument& TMSSPArguments::Add() {
  return static_cast<TMSSPArgument&>(Append(std::make_unique<TMSSPArgument>()));
}

void TMSSPArguments::Assign(const TMSSPArguments& source) {
  // Without this check, clearing the list would empty the source as well.
  if (&source == this) return;
  FItems.clear();
  for (int i = 0; i < source.Count(); ++i) Add().Assign(source[i]);
}

bool TMSSPArguments::SameArguments(const TMSSPArguments& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    const TMSSPArgument &a = (*this)[i], &b = other[i];
    if (a.ArgType != b.ArgType || a.DefaultValue != b.DefaultValue || a.IsOutput != b.IsOutput ||
        a.IsVarying != b.IsVarying || a.Precision != b.Precision || a.Size != b.Size)
      return false;
    // For the other types ArgType already settles the match, so a difference in the name text as
    // read does not count.
    if (a.ArgType == TMSFieldType::msftUserDefined && a.UserType != b.UserType) return false;
  }
  return true;
}

TMSUDFArgument& TMSUDFArguments::Add() {
  return static_cast<TMSUDFArgument&>(Append(std::make_unique<TMSUDFArgument>()));
}

void TMSUDFArguments::Assign(const TMSUDFArguments& source) {
  if (&source == this) return;
  FItems.clear();
  for (int i = 0; i < source.Count(); ++i) Add().Assign(source[i]);
}

// ---------------------------------------------------------------------------------------
// Queries

std::string ProcedureParametersSQL(int v, const std::string& name, const std::string& schema, int number) {
  const std::string cmt = CommentValueText(v);
  // An empty name asks for the parameters of all procedures. The rows then also carry spname and
  // owner, without which a reader could not tell whose they are.
  const bool all = name.empty();
  if (IsSQL2005OrLater(v)) {
    const std::string ownParams =
        "SELECT c.name, c.parameter_id AS colid, 1 AS number, t.name AS typename, c.max_length AS length, c.precision "
        "AS prec, c.scale, c.is_output, c.has_default_value, c.is_cursor_ref, c.default_value, " +
        cmt + " AS cmt";
    // Class 2 marks the extended properties of parameters, with the parameter's id in minor_id.
    // The outer join keeps parameters that have no comment.
    const std::string ownFrom =
        " FROM sys.parameters c INNER JOIN sys.types t ON c.user_type_id = t.user_type_id INNER JOIN sys.procedures "
        "sp ON c.object_id = sp.object_id INNER JOIN sys.schemas u ON sp.schema_id = u.schema_id LEFT OUTER JOIN "
        "sys.extended_properties p ON p.major_id = c.object_id AND p.minor_id = c.parameter_id AND p.class = 2 AND "
        "p.name = 'MS_Description'";
    // UNION ALL needs the same columns in the same order in both halves, so 0, NULL and '' stand
    // in for the defaults and comments that numbered members do not have here. A column added to
    // one half must be added to the other.
    const std::string numbered =
        "SELECT c.name, c.parameter_id AS colid, c.procedure_number AS number, t.name AS typename, c.max_length AS "
        "length, c.precision AS prec, c.scale, c.is_output, 0 AS has_default_value, c.is_cursor_ref, NULL AS "
        "default_value, '' AS cmt";
    const std::string numberedFrom =
        " FROM sys.numbered_procedure_parameters c INNER JOIN sys.types t ON c.user_type_id = t.user_type_id INNER "
        "JOIN sys.procedures sp ON c.object_id = sp.object_id INNER JOIN sys.schemas u ON sp.schema_id = "
        "u.schema_id";
    // The 3 in ORDER BY is the position of the number column, which is a constant in one half and
    // procedure_number in the other. Moving a column ahead of it would change the sorting.
    if (all)
      return ownParams + ", sp.name AS spname, u.name AS owner" + ownFrom + " UNION ALL " + numbered +
             ", sp.name AS spname, u.name AS owner" + numberedFrom + " ORDER BY sp.name, 3, u.name, c.parameter_id";
    const std::string where = " WHERE sp.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ";
    // Member 1 is the procedure itself and is read from sys.parameters; members 2 and up are found
    // only in the numbered view.
    if (number < 2) return ownParams + ownFrom + where + "ORDER BY c.parameter_id";
    return numbered + numberedFrom + where + "AND c.procedure_number = " + std::to_string(number) +
           " ORDER BY c.parameter_id";
  }
  std::string sql = "SELECT c.name, c.colid, t.name AS typename, c.length, c.prec, c.scale, c.status, c.number";
  if (IsSQL2000OrLater(v)) sql += ", " + cmt + " AS cmt";
  if (all) sql += ", sp.name AS spname, u.name AS owner";
  sql +=
      " FROM syscolumns c INNER JOIN systypes t ON c.xusertype = t.xusertype INNER JOIN sysobjects sp ON c.id = sp.id "
      "INNER JOIN sysusers u ON sp.uid = u.uid";
  // The added condition stands before WHERE and so belongs to the comment join. It ties comments
  // to the first member, the same rule that TMSSPArgument::SetComment keeps.
  if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "c.id", "c.colid", 4) + " AND c.number = 1";
  if (all)
    sql += " WHERE sp.type = 'P' ORDER BY sp.name, c.number, u.name, c.colid";
  else
    sql += " WHERE sp.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) +
           " AND c.number = " + std::to_string(number) + " ORDER BY c.colid";
  return sql + " OPTION (ROBUST PLAN)";
}

std::string FunctionParametersSQL(int v, const std::string& name, const std::string& schema) {
  if (!IsSQL2005OrLater(v)) return {};
  // The type is joined twice: for a parameter of a type Amount based on decimal, typename is
  // Amount and systpname is decimal.
  std::string sql =
      "SELECT pr.name, pr.parameter_id AS colid, pr.object_id AS id, t.name AS typename, st.name AS systpname, "
      "pr.max_length AS length, pr.precision AS prec, pr.scale, pr.is_xml_document, pr.is_output, pr.is_cursor_ref, "
      "tu.name AS typeschema, " +
      CommentValueText(v) +
      " AS cmt, xc.name AS xmlcolname, xu.name AS xmlcolsch, pr.default_value, pr.has_default_value, "
      "pr.default_value";
  if (name.empty()) sql += ", o.name as tblname, u.name AS uname";
  sql +=
      " FROM sys.parameters pr INNER JOIN sys.types t ON pr.user_type_id = t.user_type_id INNER JOIN sys.schemas tu ON "
      "tu.schema_id = t.schema_id INNER JOIN sys.types st ON pr.system_type_id = st.user_type_id INNER JOIN "
      "sys.objects o ON o.object_id = pr.object_id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER "
      "JOIN sys.xml_schema_collections xc ON xc.xml_collection_id = pr.xml_collection_id LEFT OUTER JOIN sys.schemas "
      "xu ON xu.schema_id = xc.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = pr.object_id AND "
      "p.minor_id = pr.parameter_id AND p.class = 2 AND p.name = 'MS_Description' ";
  // The list names SQL and CLR functions, scalar and table-valued. A scalar function's return
  // value is a row here too, with parameter_id 0, so it comes ahead of that function's parameters.
  if (name.empty())
    return sql + "WHERE o.type IN ('FN', 'IF', 'TF', 'FS', 'FT') ORDER BY o.name, u.name, pr.parameter_id";
  return sql + "WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ORDER BY pr.parameter_id";
}
