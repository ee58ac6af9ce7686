/*
 * Loads stored procedures from the SQL Server catalogue and writes the scripts that create, alter
 * and drop them. A collection refresh merges the list rows into items, adds the remaining text
 * pieces on servers before 2005, then reads the parameters and finally composes the text of CLR
 * procedures. That order matters, because parameter defaults may be parsed from the procedure's
 * own text and the CLR text declares the parameters. Members of a numbered group, such as p;1 and
 * p;2, are separate items with the same name and schema. The parsed header is cached, so code that
 * changes FDef must also reset FHeaderDone.
 */
#include "MSProcedures.h"

#include <algorithm>

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// Shown as the body of a procedure whose text cannot be read; its FDef stays empty, which is what
// GetDropSQL tests.
const char* const kEncrypted = "/* encrypted */";

// The three branches are joined by UNION ALL, so they must list the same columns in the same
// order; constants fill the ones a branch lacks. Each text ends inside its WHERE clause with a
// blank, so that a further AND condition can be appended. %CMT% is replaced by the comment
// expression for the server version.
const char* const kOwnBranch =
    "SELECT o.object_id AS id, o.name, o.type, 1 AS number, c.definition AS text, u.name AS owner, %CMT% AS cmt, "
    "pr.name AS principal, '' AS assembly, '' AS assembly_class, '' AS assembly_method, NULL AS "
    "execute_as_principal_id, '' AS execas FROM sys.objects o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id "
    "INNER JOIN sys.sql_modules c ON c.object_id = o.object_id LEFT OUTER JOIN sys.database_principals pr ON "
    "pr.principal_id = o.principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
    "p.minor_id = 0 AND p.name = 'MS_Description' WHERE o.type IN ('P', 'RF') ";
// Supplies the members numbered 2 and up. Their comment is empty because the extended property
// belongs to the object as a whole and is read with member 1.
const char* const kNumberedBranch =
    "SELECT o.object_id AS id, o.name, o.type, n.procedure_number AS number, n.definition AS text, u.name AS owner, "
    "'' AS cmt, pr.name AS principal, '' AS assembly, '' AS assembly_class, '' AS assembly_method, NULL AS "
    "execute_as_principal_id, '' AS execas FROM sys.objects o INNER JOIN sys.numbered_procedures n ON n.object_id = "
    "o.object_id INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.database_principals pr ON "
    "pr.principal_id = o.principal_id WHERE o.type IN ('P', 'RF') ";
// The text is an empty string and not NULL, because LoadFromDataSet takes a NULL text for an
// encrypted procedure.
const char* const kCLRBranch =
    "SELECT o.object_id AS id, o.name, o.type, 1 AS number, '' AS text, u.name AS owner, %CMT% AS cmt, pr.name AS "
    "principal, a.name AS assembly, am.assembly_class, am.assembly_method, am.execute_as_principal_id, ep.name AS "
    "execas FROM sys.objects o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id INNER JOIN sys.assembly_modules "
    "am ON am.object_id = o.object_id INNER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
    "sys.database_principals pr ON pr.principal_id = o.principal_id LEFT OUTER JOIN sys.database_principals ep ON "
    "ep.principal_id = am.execute_as_principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = "
    "o.object_id AND p.minor_id = 0 AND p.name = 'MS_Description' WHERE o.type = 'PC' ";

// The first ")" that closes no "(" of the text; npos when none.
size_t FindUnmatchedClose(const std::string& text) {
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Parentheses inside string literals do not count. A doubled quote needs no special case:
    // 'a''b' is skipped as two literals side by side.
    if (text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i) {
      }
      continue;
    }
    if (text[i] == '(') ++depth;
    if (text[i] == ')') {
      // In " 5)" nothing is open when the parenthesis arrives, so the result is 2; in "(5)" the
      // depth returns to 0 and the search goes on.
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The procedure

TMSProcedure::TMSProcedure()
    : FArguments(std::make_unique<TMSSPArguments>(this)), FGrants(std::make_unique<TMSItemWithGrants>(this)) {}

TMSProcedure::~TMSProcedure() = default;

const TPropTable* TMSProcedure::Published() const {
  using P = TMSProcedure;
  // Built once, on the first call, on top of the inherited properties. Writing goes through the
  // setters, so a property set by name also marks the change.
  static const TPropTable table(
      TMSItemWDef::Published(),
      {
          Prop::String<P>(
              "Body", [](const P& p) { return p.Body(); }, [](P& p, const std::string& v) { p.SetBody(v); }),
          Prop::Boolean<P>(
              "IsEncryption", [](const P& p) { return p.IsEncryption(); }, [](P& p, bool v) { p.SetIsEncryption(v); }),
          Prop::Boolean<P>(
              "IsForReplication", [](const P& p) { return p.IsForReplication(); },
              [](P& p, bool v) { p.SetIsForReplication(v); }),
          Prop::Boolean<P>(
              "IsRecompile", [](const P& p) { return p.IsRecompile(); }, [](P& p, bool v) { p.SetIsRecompile(v); }),
          Prop::Integer<P>(
              "Number", [](const P& p) { return p.Number(); }, [](P& p, int32_t v) { p.SetNumber(v); }),
      });
  return &table;
}

void TMSProcedure::SetArguments(const TMSSPArguments& value) {
  // Equal arguments return early, so storing an unchanged list does not produce an ALTER.
  if (&value == FArguments.get() || FArguments->SameArguments(value)) return;
  FArguments->Assign(value);
  SetChanged(kMSAttributesAspect);
}

void TMSProcedure::SetBody(const std::string& value) {
  // Trimmed before the comparison, so a text that differs only in the blank lines trimmed here is
  // no change.
  const std::string v = TrimBlankLines(value);
  if (v == FBody) return;
  FBody = v;
  SetChanged(kMSAttributesAspect);
}

void TMSProcedure::SetIsEncryption(bool value) {
  if (value == FIsEncryption) return;
  FIsEncryption = value;
  SetChanged(kMSAttributesAspect);
}

void TMSProcedure::SetIsForReplication(bool value) {
  if (value == FIsForReplication) return;
  FIsForReplication = value;
  SetChanged(kMSAttributesAspect);
}

void TMSProcedure::SetIsRecompile(bool value) {
  if (value == FIsRecompile) return;
  FIsRecompile = value;
  SetChanged(kMSAttributesAspect);
}

void TMSProcedure::SetNumber(int value) {
  if (value == FNumber) return;
  FNumber = value;
  SetChanged(kMSAttributesAspect);
}

// Replaces the whole definition. The separate body is dropped, and aspect 1 is marked instead of
// the attributes aspect that the other setters use; GetAlterSQL tells the two apart.
void TMSProcedure::SetDef(const std::string& value) {
  if (value == FDef) return;
  FDef = value;
  FBody.clear();
  FHeaderDone = false;
  SetChanged(1);
}

// Returns the part of the definition that holds the name and parameters, without comments. For
// "create procedure p @a int with recompile as ..." it ends before "with". The result and a lower
// case copy are cached until FHeaderDone is reset.
const std::string& TMSProcedure::Header() const {
  if (FHeaderDone) return FHeader;
  // The word positions count from 1 and 0 or less means not found, hence the subtraction. Without
  // AS the whole text serves as the header.
  const int as = FindSQLWord(LowerCase(FDef), "as", true, false);
  std::string header = RemoveSQLComments(as > 0 ? FDef.substr(0, static_cast<size_t>(as - 1)) : FDef);
  // Made only after the comments are gone, since removing them shifts positions and both copies
  // must stay aligned.
  std::string lower = LowerCase(header);
  // The options after WITH or FOR REPLICATION are cut off so that they cannot end up in the last
  // parameter's default.
  int cut = FindSQLWord(lower, "with", true, false);
  if (cut <= 0) cut = FindSQLWord(lower, "for", true, false);
  if (cut > 0) lower.resize(static_cast<size_t>(cut - 1));
  FHeader = header.substr(0, lower.size());
  FLowerHeader = lower;
  FHeaderDone = true;
  return FHeader;
}

// Cuts the default out of the header text. With "@a int = 5 output, @b int" the steps for @a are
// "@a int = 5 output", then " 5 output", then " 5 ". A parameter that is not found, has no equals
// sign or has nothing after it gives an empty string.
std::string TMSProcedure::ReadParameterDefault(const std::string& parameterName) const {
  // Must come before any use of FLowerHeader, which this call fills.
  const std::string& header = Header();
  const std::string& lower = FLowerHeader;
  const std::string name = LowerCase(parameterName);
  const size_t at = FindParameterName(lower, name, false);
  if (at == std::string::npos) return {};
  std::string text = header.substr(at);
  // The comma has to be one between parameters; the one in decimal(10,2) must not end the text.
  const size_t comma = FindTopLevelChar(text, ',');
  const bool last = comma == std::string::npos;
  if (!last) text.resize(comma);
  const size_t eq = FindTopLevelChar(text, '=');
  if (eq == std::string::npos || eq + 1 >= text.size()) return {};
  text = text.substr(eq + 1);
  const int output = FindSQLWord(LowerCase(text), "output", true, false);
  // Position 1 is left alone, as cutting there would leave no default at all.
  if (output > 1) {
    text.resize(static_cast<size_t>(output - 1));
  } else if (last) {
    // Only the last parameter can be followed by the parenthesis that closes the whole list, as in
    // "(@a int = 5)". One that belongs to the default, as in "(5)", is kept.
    const size_t close = FindUnmatchedClose(text);
    if (close != std::string::npos) text.resize(close);
  }
  text = TrimLineBreaks(text);
  text = StringReplace(text, "\r\n", " ");
  return StringReplace(text, "\r", " ");
}

void TMSProcedure::ReadParameterRow(TDataSet& row) {
  const int v = ServerVersion();
  // Appends, so the caller must have cleared the list, and the rows must come in parameter order.
  TMSSPArgument& a = FArguments->Add();
  a.Name = RowText(row, "name");
  a.LoadComment(IsSQL2000OrLater(v) ? RowText(row, "cmt") : std::string());
  a.UserType = RowText(row, "typename");
  a.ArgType = MSFieldTypeFromName(a.UserType);
  // The field names are shifted against the columns: decimal(10,2) gives Size 10 and Precision 2.
  a.Size = static_cast<int>(RowInt(row, "prec"));
  a.Precision = static_cast<int>(RowInt(row, "scale"));
  a.IsVarying = a.ArgType == TMSFieldType::msftCursor;
  if (!IsSQL2005OrLater(v)) {
    // Servers before 2005 report the direction as bit 64 of the status.
    a.IsOutput = (RowInt(row, "status") & 64) != 0;
    // The default is parsed from FDef here, so all text pieces must have been appended before the
    // parameter rows are read.
    a.DefaultValue = ReadParameterDefault(a.Name);
    return;
  }
  a.Size = ArgumentSizeFromLength(a.ArgType, a.Size, static_cast<int>(RowInt(row, "length")));
  a.IsOutput = RowBool(row, "is_output");
  // Members from 2 up take the default from their own text as well; the others take it from the
  // catalogue row.
  if (FNumber >= 2) {
    a.DefaultValue = ReadParameterDefault(a.Name);
    return;
  }
  a.DefaultValue = CatalogueDefault(row);
}

void TMSProcedure::AppendPiece(const std::string& text) {
  // An encrypted procedure must keep an empty FDef, or GetCreateStatement would return the pieces
  // as its text.
  if (FIsEncryption) return;
  FDef += text;
  FHeaderDone = false;
}

std::string TMSProcedure::CLRStatement() const {
  std::string block;
  const std::string list = FArguments->GetDeclarationText();
  // Indents the continuation lines of the parameter list like its first line.
  if (!list.empty()) block = "  " + StringReplace(list, "\r\n", "\r\n  ") + "\r\n";
  block += "  WITH EXECUTE AS " + ExecuteAsText(FExecAs, FExecAsUser);
  return "CREATE PROCEDURE " + OwnerPrefix(Schema()) + BracketName(GetName()) + "\r\n" + block + "\r\nAS\r\n" +
         "EXTERNAL NAME " + BracketPath(FAssembly, FAssemblyClass, FAssemblyMethod) + "\r\nGO";
}

void TMSProcedure::BuildCLRDefinition() {
  // Needs the parameters to be loaded already, because the statement declares them. A definition
  // that is already there is kept, so a second call changes nothing.
  if (!IsSQL2005OrLater(ServerVersion()) || !FIsCLR || !FDef.empty()) return;
  std::string def = CLRStatement();
  FDef = def.substr(0, def.size() - 4);  // without its GO line
  FHeaderDone = false;
}

std::string TMSProcedure::GetCreateStatement() const {
  // A known definition wins over everything below; the statement is composed from the single
  // properties only when FDef is empty.
  if (!FDef.empty()) return TrimLineBreaks(FDef) + "\r\nGO";
  std::string options;
  // Recompile and encryption together give "WITH RECOMPILE, ENCRYPTION"; FOR REPLICATION follows
  // on a line of its own, without WITH.
  if (FIsRecompile) options = "RECOMPILE";
  if (FIsEncryption) options += options.empty() ? "ENCRYPTION" : ", ENCRYPTION";
  if (!options.empty()) options = "WITH " + options;
  if (FIsForReplication) options += (options.empty() ? "" : "\r\n") + std::string("FOR REPLICATION");
  const std::string list = FArguments->GetDeclarationText();
  std::string block = options;
  if (!Trim(list).empty()) {
    block = "    " + StringReplace(list, ",\r\n", ",\r\n    ");
    if (!options.empty()) block += "\r\n" + options;
  }
  // Member 2 is written as "[p] ;2"; the first member gets no suffix.
  const std::string member = FNumber < 2 ? "" : " ;" + std::to_string(FNumber);
  return "CREATE PROCEDURE " + OwnerPrefix(Schema()) + BracketName(GetName()) + member + "\r\n" + block + "\r\nAS\r\n" +
         FBody + "\r\nGO";
}

std::string TMSProcedure::GetCreateSQL() const {
  std::string text = GetCreateStatement();
  const int v = ServerVersion();
  if (IsSQL2000OrLater(v) && !GetComment().empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  // Parameter comments are written for the first member only.
  if (FNumber >= 2) return text;
  for (int i = 0; i < FArguments->Count(); ++i) AppendStatement(text, (*FArguments)[i].GetCommentSQL());
  return text;
}

std::string TMSProcedure::GetDropSQL(const std::string& name) const {
  const std::string n = name.empty() ? GetName() : name;
  std::string text = "DROP PROCEDURE " + OwnerQualifiedName(n, Schema(), false) + "\r\nGO";
  // SQL Server drops only whole groups: the members that stay are created again.
  std::vector<const TMSProcedure*> staying;
  if (auto* coll = dynamic_cast<const TMSProcedures*>(GetCollection()))
    for (int i = 0; i < coll->Count(); ++i) {
      const TMSProcedure* p = coll->GetItem(i);
      // Members created here but not yet applied are left out, since the server does not have them
      // and the DROP cannot take them away.
      if (p == this || p->GetName() != n || p->Schema() != Schema() || p->ChangeList().HasKind(mk::Created)) continue;
      staying.push_back(p);
    }
  if (staying.empty()) return text;
  // Dropping p;2 from a group of three gives DROP of p, then CREATE of p;1 and p;3. The order is
  // by number because the server refuses a higher member while member 1 does not exist.
  std::sort(staying.begin(), staying.end(), [](auto* a, auto* b) { return a->Number() < b->Number(); });
  for (const TMSProcedure* p : staying) {
    // An encrypted member with a definition set in the meantime passes, because its text is known.
    if (p->Def().empty() && p->IsEncryption())
      throw Exception("Procedure " + n + ";" + std::to_string(FNumber) +
                      " cannot be dropped alone: SQL Server drops its whole group, and member " +
                      std::to_string(p->Number()) + " cannot be created again because its text is encrypted");
    AppendStatement(text, p->GetCreateSQL());
  }
  std::string grants;
  // DROP also removes the permissions on the procedure, so they are granted again. If they cannot
  // be read, the script is still produced, with a comment line in place of the grants.
  try {
    FGrants->GetGrantsSQL(grants);
  } catch (const std::exception& e) {
    grants = "-- The permissions on " + OwnerQualifiedName(n, Schema(), false) + " could not be read (" + e.what() +
             "): grant them again.";
  }
  AppendStatement(text, grants);
  return text;
}

void TMSProcedure::GetGrantsSQL(std::string& text) {
  FGrants->GetGrantsSQL(text);
}

std::string TMSProcedure::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "procedure", name);
}

std::string TMSProcedure::GetAlterSQL(const std::string& name) const {
  const int v = ServerVersion();
  std::string text;
  // At most one ALTER is written: the attributes aspect is tested first, and aspect 1 counts only
  // without it. ALTER keeps the permissions, which a DROP and CREATE would lose.
  if (AspectChanged(kMSAttributesAspect))
    text = CreateToAlter(GetCreateStatement());
  else if (AspectChanged(1))
    text = CreateToAlter(FDef);
  if (IsSQL2000OrLater(v) && AspectChanged(0)) AppendStatement(text, GetCommentSQL(name, false));
  if (IsSQL2000OrLater(v) && AspectChanged(kMSParameterCommentsAspect) && FNumber == 1)
    for (int i = 0; i < FArguments->Count(); ++i)
      AppendStatement(text, (*FArguments)[i].GetCommentChangeSQL(name, false));
  return text;
}

void TMSProcedure::GetDependencyConditions(std::string& e1, std::string& e2) const {
  // From 2005 on both conditions are left as the caller passed them.
  if (!IsSQL2005OrLater(ServerVersion())) NumberDependencyConditions(FNumber, e1, e2);
}

void TMSProcedure::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) LoadComment(RowText(row, "cmt"));
  // Cleared first, since the item may be loaded again and only a CLR row fills these fields.
  FExecAsUser.clear();
  FAssemblyClass.clear();
  FAssembly.clear();
  FAssemblyMethod.clear();
  FExecAs = TMSExecContext::msecCaller;
  const TField* text = row.FindField("text");
  const bool textNull = !text || text->IsNull();
  const std::string first = textNull ? std::string() : text->AsString();
  if (IsSQL2005OrLater(v)) {
    FDef = StripLeadingCRLF(first);
    FIsCLR = RowText(row, "type") == "PC";
    if (FIsCLR) {
      FExecAs = ExecContextOfPrincipal(RowInt(row, "execute_as_principal_id"));
      // Only the context of a named user needs the name of the principal.
      if (FExecAs == TMSExecContext::msecUser) FExecAsUser = RowText(row, "execas");
      FAssembly = RowText(row, "assembly");
      FAssemblyClass = RowText(row, "assembly_class");
      FAssemblyMethod = RowText(row, "assembly_method");
    }
    FMorePieces = false;
  } else {
    const TField* second = row.FindField("text2");
    // Before 2005 the text is stored in pieces. The list query joins the first two to the row, and
    // a second piece means there may be more to fetch.
    FDef = StripLeadingCRLF(first) + (second && !second->IsNull() ? second->AsString() : std::string());
    FMorePieces = second && !second->IsNull();
    FIsCLR = false;
  }
  // The encrypted column decides where the query has one; otherwise a missing or NULL text means
  // encrypted.
  FIsEncryption = RowHasField(row, "encrypted") ? RowBool(row, "encrypted") : textNull;
  if (FIsEncryption) {
    FBody = kEncrypted;
    FDef.clear();
  } else {
    FBody.clear();
  }
  FHeaderDone = false;
  FArguments->Clear();
  // During a bulk load the collection reads pieces and parameters for all items with one query
  // each, so the item must not query for itself.
  if (IsBulkLoading()) return;
  auto* coll = dynamic_cast<TMSProcedures*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) return;
  // The same order as in the collection refresh: text pieces, then parameters, then the CLR text.
  if (FMorePieces && !FIsEncryption)
    db->RunQuery(coll->GetPiecesSQL(GetName(), Schema(), FNumber),
                 [this](TDataSet& piece) { AppendPiece(piece.FieldByName("text").AsString()); });
  db->RunQuery(ProcedureParametersSQL(v, GetName(), Schema(), FNumber), [this](TDataSet& p) { ReadParameterRow(p); });
  BuildCLRDefinition();
}

void TMSProcedure::DoRefresh() {
  TMetaItem::DoRefresh();
  auto* coll = dynamic_cast<TMSProcedures*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) throw Exception("The procedure " + GetName() + " belongs to no SQL Server database");
  const int rows = db->RunQuery(coll->GetListSQL(GetName(), Schema(), FNumber),
                                [this](TDataSet& row) { LoadFromDataSet(row, false); });
  // No row means the procedure is no longer on the server. The change flags are reset only after a
  // successful load.
  if (rows == 0) throw ENoItem(Format("Item '%s' is not found in collection.", GetName()));
  ResetChangeFlags();
}

void TMSProcedure::Assign(const TPersistent& source) {
  TMSItemWDef::Assign(source);
  auto* src = dynamic_cast<const TMSProcedure*>(&source);
  if (!src) return;
  // The fields are copied directly instead of through the setters, so this part marks no aspect as
  // changed. The cached header is dropped at the end, as it may belong to another text.
  FArguments->Assign(*src->FArguments);
  FIsEncryption = src->FIsEncryption;
  FIsForReplication = src->FIsForReplication;
  FIsRecompile = src->FIsRecompile;
  FNumber = src->FNumber;
  FBody = src->FBody;
  FIsCLR = src->FIsCLR;
  FAssembly = src->FAssembly;
  FAssemblyClass = src->FAssemblyClass;
  FAssemblyMethod = src->FAssemblyMethod;
  FExecAs = src->FExecAs;
  FExecAsUser = src->FExecAsUser;
  FHeaderDone = false;
}

// ---------------------------------------------------------------------------------------
// The collection

TMSProcedures::TMSProcedures(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSProcedure>()) {}

std::string TMSProcedures::GetListSQL(const std::string& name, const std::string& schema, int number) const {
  const int v = ServerVersion();
  const std::string cmt = CommentValueText(v);
  if (IsSQL2005OrLater(v)) {
    const std::string own = StringReplace(kOwnBranch, "%CMT%", cmt);
    const std::string clr = StringReplace(kCLRBranch, "%CMT%", cmt);
    // An empty name lists everything, and the final ORDER BY sorts the three branches as one
    // result.
    if (name.empty()) return own + "UNION ALL " + kNumberedBranch + "UNION ALL " + clr + "ORDER BY o.name, u.name";
    const std::string condition = "AND o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
    // Member 1 may be a T-SQL or a CLR procedure, so both branches are asked; higher members exist
    // only in the numbered branch.
    if (number < 2) return own + condition + " UNION ALL " + clr + condition;
    return kNumberedBranch + condition + " AND n.procedure_number = " + std::to_string(number);
  }
  std::string sql = "SELECT o.id, o.name, o.status, c.number, c.encrypted, c.text, c2.text AS text2, u.name AS owner";
  if (IsSQL2000OrLater(v)) sql += ", " + cmt + " AS cmt";
  // The second piece is joined on the number too, because all members of a group share one object
  // id. The outer join keeps procedures whose text fits in one piece.
  sql +=
      " FROM sysobjects o INNER JOIN syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON "
      "c2.id = o.id AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = o.uid";
  // Only the first member carries the comment.
  if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "o.id", "0", 0) + " AND c.number = 1";
  if (name.empty())
    sql += " WHERE o.type = 'P' ORDER BY o.name, u.name";
  else
    sql += " WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) +
           " AND c.number = " + std::to_string(number);
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSProcedures::GetPiecesSQL(const std::string& name, const std::string& schema, int number) const {
  if (IsSQL2005OrLater(ServerVersion())) return {};
  std::string sql = "SELECT c.text";
  // The list form returns name, number and owner so that each piece can be matched to its item;
  // the form for one procedure needs the text alone.
  if (name.empty()) sql += ", o.name, c.number, u.name AS owner";
  sql +=
      " FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = o.uid WHERE "
      "c.colid > 2";
  // Sorted by piece number only, so pieces of different procedures are interleaved, but those of
  // one procedure arrive in the order AppendPiece needs.
  if (name.empty())
    sql += " AND o.type = 'P' ORDER BY c.colid";
  else
    sql += " AND o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) +
           " AND c.number = " + std::to_string(number) + " ORDER BY c.colid";
  return sql + " OPTION (ROBUST PLAN)";
}

TMetaNamedItem* TMSProcedures::FindItem(const std::string& text, const std::string& schema, bool ignoreCase) const {
  std::string name = text;
  int number = 0;
  const size_t semi = text.find(';');
  // "p;2" becomes name p and number 2. A semicolon at the very end is taken as part of the name.
  if (semi != std::string::npos && semi + 1 < text.size()) {
    const std::string digits = Trim(text.substr(semi + 1));
    // At most five digits are accepted, so std::stoi cannot overflow; other suffixes go to the
    // inherited search with the full text.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 5)
      return TMSBaseObjCollection::FindItem(text, schema, ignoreCase);
    number = std::stoi(digits);
    name = Trim(text.substr(0, semi));
  }
  const std::string owner = schema.empty() ? "dbo" : schema;
  const bool exact = IsCaseSensitive() && !ignoreCase;
  auto same = [exact](const std::string& a, const std::string& b) { return exact ? a == b : SameNameNoCase(a, b); };
  for (int i = 0; i < Count(); ++i) {
    TMSProcedure* p = GetItem(i);
    if (!same(p->GetName(), name) || !same(p->Schema(), owner)) continue;
    // Without a number the first member is meant, even if others of the group stand before it.
    if (p->Number() == number || (number == 0 && p->Number() == 1)) return p;
  }
  return TMSBaseObjCollection::FindItem(text, schema, ignoreCase);
}

TMSProcedure* TMSProcedures::FindProcedure(const std::string& name, const std::string& schema, int number) const {
  // Remembers the last match that ignores case as a fallback. The loop stops early at a name in
  // the exact case, provided the schema was given or is dbo. Number 0 accepts every member.
  TMSProcedure* result = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TMSProcedure* p = GetItem(i);
    if (!SameNameNoCase(p->GetName(), name)) continue;
    if (!schema.empty() && p->Schema() != schema) continue;
    if (number != 0 && p->Number() != number) continue;
    result = p;
    if (p->GetName() == name && (!schema.empty() || p->Schema() == "dbo")) break;
  }
  return result;
}

TMSProcedure* TMSProcedures::MergeItemAt(int position, const std::string& name, int number, const std::string& schema) {
  // In a refresh of names an existing item is reused. The items between the position and the match
  // are deleted: with a, b, c and position 1, a row for c deletes b and returns c, now at index 1.
  if (RefreshingNames)
    for (int i = position; i < Count(); ++i) {
      TMSProcedure* p = GetItem(i);
      if (p->GetName() != name || p->Schema() != schema || p->Number() != number) continue;
      for (int k = i; k > position; --k) Delete(position);
      return GetItem(position);
    }
  auto* p = static_cast<TMSProcedure*>(position >= Count() ? AddNew() : TCollection::Insert(position));
  p->SetName(name);
  p->SetSchema(schema);
  // Set directly, because SetNumber would mark the loaded item as changed.
  p->FNumber = number;
  return p;
}

int TMSProcedures::IndexOfNear(const std::string& name, const std::string& schema, int hint, int number) const {
  // The hint is the index of the previous hit. It is tried first, as consecutive rows often belong
  // to the same procedure or one close by.
  if (hint >= 0 && hint < Count()) {
    const TMSProcedure* h = GetItem(hint);
    if (h->GetName() == name && h->Schema() == schema && h->Number() == number) return hint;
    // Comparing name, schema and number with the item at the hint gives the direction in which to
    // search.
    int cmp = name.compare(h->GetName());
    if (cmp == 0) cmp = schema.compare(h->Schema());
    if (cmp == 0) cmp = number < h->Number() ? -1 : number > h->Number() ? 1 : 0;
    if (cmp > 0) {
      for (int i = hint + 1; i < Count(); ++i)
        if (GetItem(i)->GetName() == name && GetItem(i)->Number() == number) return i;
    } else {
      for (int i = hint - 1; i >= 0; --i)
        if (GetItem(i)->GetName() == name && GetItem(i)->Number() == number) return i;
    }
  }
  // Reached when there is no usable hint or the search from it failed. This lookup ignores the
  // case of the name; -1 tells the caller to skip the row.
  const TMSProcedure* p = FindProcedure(name, schema, number);
  if (!p) return -1;
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i) == p) return i;
  return -1;
}

TMSBaseObject* TMSProcedures::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  const std::string owner = RowText(row, "owner");
  // A row without a number column counts as the first member.
  const int number = static_cast<int>(RowInt(row, "number", 1));
  TMSProcedure* item = MergeItemAt(LoadPosition, RowText(row, "Name"), number, owner);
  // Each row takes the next position, which is how MergeItemAt keeps the items in row order.
  ++LoadPosition;
  LastMerged = item;
  if (RowHasField(row, "cmt")) item->LoadComment(RowText(row, "cmt"));
  // A negative status marks a system object on servers before 2005; later rows have no such
  // column, so the flag is false there.
  item->SetIsSystem(RowHasField(row, "status") && RowInt(row, "status") < 0);
  if (!namesOnly) item->LoadFromDataSet(row, false);
  return item;
}

void TMSProcedures::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSProcedures*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseObjCollection::Assign(source);
}

void TMSProcedures::DoRefresh() {
  // Creates the items from the list rows; the queries below only complete them.
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  TMSDatabase* db = Database();
  const int v = ServerVersion();
  if (!IsSQL2005OrLater(v)) {
    int hint = 0;
    db->RunQuery(GetPiecesSQL("", "", 0), [&](TDataSet& row) {
      const int i =
          IndexOfNear(RowText(row, "name"), RowText(row, "owner"), hint, static_cast<int>(RowInt(row, "number", 1)));
      // A row without an item is skipped, and the hint keeps pointing to the last hit.
      if (i < 0) return;
      hint = i;
      GetItem(i)->AppendPiece(row.FieldByName("text").AsString());
    });
  }
  int hint = 0;
  // Runs after the pieces, because servers before 2005 need the full text to find the defaults.
  db->RunQuery(ProcedureParametersSQL(v, "", "", 0), [&](TDataSet& row) {
    const int i =
        IndexOfNear(RowText(row, "spname"), RowText(row, "owner"), hint, static_cast<int>(RowInt(row, "number", 1)));
    if (i < 0) return;
    hint = i;
    GetItem(i)->ReadParameterRow(row);
  });
  // Comes last, since the composed statement includes the parameters just read.
  if (IsSQL2005OrLater(v))
    for (int i = 0; i < Count(); ++i) GetItem(i)->BuildCLRDefinition();
  // Filling the items is not an edit, so the collection ends up unmodified.
  SetModified(false);
}
