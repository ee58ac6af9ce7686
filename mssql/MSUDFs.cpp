/*
 * Reads user-defined functions from the server's catalogue and writes the statements that create,
 * alter and drop them. A function is loaded in two stages: LoadFromDataSet takes its main row,
 * then further rows bring the remaining pieces of text, the parameters, the columns of the
 * returned table, its constraints and their key columns. For a single function LoadFromDataSet
 * runs those queries itself; when the whole list is read, DoRefresh runs them once for all
 * functions and routes the rows by name and owner. The order counts: before SQL Server 2005
 * parameter defaults are parsed out of the text, key columns need their constraint, and the CLR
 * statement needs the parameters. A stored definition takes precedence over the single attributes
 * when a statement is written.
 */
#include "MSUDFs.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSProcedures.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextFunx.h"
#include "TextUtils.h"

namespace {

// Takes the place of the body in FBody when the text cannot be read.
const char* const kEncrypted = "/* encrypted */";

// The kind of a constraint text: PRIMARY KEY 1, UNIQUE 2, CHECK 3, else 0.
int ConstraintKindOf(const std::string& def) {
  // Brings the text to single spaces first, so that the prefixes below can be compared.
  // "primary\tkey(id)" becomes "primary key (id)", in upper case "PRIMARY KEY (ID)", and gives 1.
  std::string s = StringReplace(def, "\r\n", " ");
  const size_t paren = s.find('(');
  if (paren != std::string::npos) s.replace(paren, 1, " (");
  s = Trim(StringReplace(s, "\t", " "));
  while (s.find("  ") != std::string::npos) s = StringReplace(s, "  ", " ");
  const std::string upper = UpperCase(s);
  // The space at the end of the prefix makes it match a whole word: "UNIQUEX (a)" gives 0. It is
  // there even for "UNIQUE(a)", because a space was put before the first parenthesis. A text that
  // starts with CONSTRAINT and a name gives 0 as well.
  if (upper.rfind("PRIMARY KEY ", 0) == 0) return 1;
  if (upper.rfind("UNIQUE ", 0) == 0) return 2;
  if (upper.rfind("CHECK ", 0) == 0) return 3;
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Constraints of the returned table

void TMSUDFConstraint::SetDef(const std::string& value) {
  // An equal text returns early, so it neither reclassifies the constraint nor marks the function
  // as changed.
  if (value == FDef) return;
  FDef = value;
  ConstraintKind = ConstraintKindOf(value);
  if (FOwner) FOwner->MarkAttributesChanged();
}

// The items are held by pointer, so the reference returned stays valid while more constraints are
// added; Assign, which empties the list, ends it. The owner is passed on so that a later SetDef
// can mark the function as changed.
TMSUDFConstraint& TMSUDFConstraints::Add() {
  FItems.push_back(std::make_unique<TMSUDFConstraint>());
  FItems.back()->FOwner = FOwner;
  return *FItems.back();
}

// Compares names exactly, case included, and gives the first match or -1.
int TMSUDFConstraints::IndexOfName(const std::string& name) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->Name == name) return static_cast<int>(i);
  return -1;
}

void TMSUDFConstraints::Assign(const TMSUDFConstraints& source) {
  // Without this check the clearing below would destroy the source before it is copied.
  if (&source == this) return;
  FItems.clear();
  for (int i = 0; i < source.Count(); ++i) {
    TMSUDFConstraint& c = Add();
    c.Name = source[i].Name;
    c.ObjectId = source[i].ObjectId;
    c.ConstraintKind = source[i].ConstraintKind;
    // Written directly and not through SetDef, so copying does not mark the owner as changed for
    // each constraint. The owner is not copied: Add has already set the one of this list.
    c.FDef = source[i].FDef;
  }
}

// ---------------------------------------------------------------------------------------
// The function

TMSUDF::TMSUDF()
    : FArguments(std::make_unique<TMSUDFArguments>(this)),
      FRetFields(std::make_unique<TMSFields>(this, TMSFieldOwnerKind::Function)),
      FRetConstraints(std::make_unique<TMSUDFConstraints>(this)),
      FGrants(std::make_unique<TMSItemWithGrants>(this)) {}

TMSUDF::~TMSUDF() {
  // Set before the fields go, so that it already holds while they are torn down. They are released
  // here, in the body, when the other members still exist; left to the implicit destruction, they
  // would go in an order given by the declaration of the members.
  FDestroying = true;
  FRetFields.reset();
}

const TPropTable* TMSUDF::Published() const {
  using F = TMSUDF;
  // Built on the first call and shared by all functions after that; the accessors take the object
  // as an argument and capture nothing.
  static const TPropTable table(
      TMSItemWDef::Published(),
      {
          Prop::String<F>(
              "Body", [](const F& f) { return f.Body(); }, [](F& f, const std::string& v) { f.SetBody(v); }),
          Prop::Boolean<F>(
              "IsEncryption", [](const F& f) { return f.IsEncryption(); }, [](F& f, bool v) { f.SetIsEncryption(v); }),
          Prop::Boolean<F>(
              "IsSchemaBinding", [](const F& f) { return f.IsSchemaBinding(); },
              [](F& f, bool v) { f.SetIsSchemaBinding(v); }),
          Prop::String<F>(
              "RetUserType", [](const F& f) { return f.RetUserType(); },
              [](F& f, const std::string& v) { f.SetRetUserType(v); }),
          Prop::Integer<F>(
              "RetSize", [](const F& f) { return f.RetSize(); }, [](F& f, int32_t v) { f.SetRetSize(v); }),
          Prop::Integer<F>(
              "RetPrecision", [](const F& f) { return f.RetPrecision(); },
              [](F& f, int32_t v) { f.SetRetPrecision(v); }),
          Prop::String<F>(
              "RetTableName", [](const F& f) { return f.RetTableName(); },
              [](F& f, const std::string& v) { f.SetRetTableName(v); }),
      });
  return &table;
}

// The common path of the attribute setters, the three list setters and the constraints.
// GetAlterSQL tests this aspect to decide whether the function has to be altered as a whole.
void TMSUDF::MarkAttributesChanged() {
  SetChanged(kMSAttributesAspect);
}

void TMSUDF::SetArguments(const TMSUDFArguments& value) {
  if (&value == FArguments.get()) return;
  FArguments->Assign(value);
  MarkAttributesChanged();
}

void TMSUDF::SetRetFields(const TMSFields& value) {
  if (&value == FRetFields.get()) return;
  FRetFields->Assign(value);
  MarkAttributesChanged();
}

void TMSUDF::SetRetConstraints(const TMSUDFConstraints& value) {
  if (&value == FRetConstraints.get()) return;
  FRetConstraints->Assign(value);
  MarkAttributesChanged();
}

void TMSUDF::SetBody(const std::string& value) {
  // The comparison is made with the trimmed text, so a value that differs just in surrounding
  // blank lines does not count as a change.
  if (StoreChanged(FBody, TrimBlankLines(value))) MarkAttributesChanged();
}
void TMSUDF::SetIsEncryption(bool value) {
  if (StoreChanged(FIsEncryption, value)) MarkAttributesChanged();
}
void TMSUDF::SetIsSchemaBinding(bool value) {
  if (StoreChanged(FIsSchemaBinding, value)) MarkAttributesChanged();
}
void TMSUDF::SetRetType(TMSFieldType value) {
  if (StoreChanged(FRetType, value)) MarkAttributesChanged();
}
void TMSUDF::SetRetUserType(const std::string& value) {
  if (StoreChanged(FRetUserType, value)) MarkAttributesChanged();
}
void TMSUDF::SetRetSize(int value) {
  if (StoreChanged(FRetSize, value)) MarkAttributesChanged();
}
void TMSUDF::SetRetPrecision(int value) {
  if (StoreChanged(FRetPrecision, value)) MarkAttributesChanged();
}
void TMSUDF::SetRetTableName(const std::string& value) {
  if (StoreChanged(FRetTableName, value)) MarkAttributesChanged();
}

void TMSUDF::SetDef(const std::string& value) {
  if (value == FDef) return;
  FDef = value;
  // The cached parameter list was cut from the old text, so it must be cut again before the next
  // default is looked up.
  FHeaderDone = false;
  // A new definition has an aspect of its own, apart from the attributes, and GetAlterSQL handles
  // the two separately.
  SetChanged(1);
}

void TMSUDF::GetReturnTableText(std::string& columns, std::string& constraints) const {
  columns.clear();
  constraints.clear();
  // Kind 2 is a function that returns a declared table. For the other kinds both texts come back
  // empty, whatever the caller passed in.
  if (FFunctionKind != 2) return;
  for (int i = 0; i < FRetFields->Count(); ++i)
    columns += (columns.empty() ? "  " : ",\r\n  ") + FRetFields->GetItem(i)->GetTableColumnDDL(false);
  // Two entries c1 and c2 come out as "  c1,\r\n  c2": the separator goes before each entry but
  // the first, so there is no trailing comma to remove.
  for (int i = 0; i < FRetConstraints->Count(); ++i)
    constraints += (constraints.empty() ? "  " : ",\r\n  ") + (*FRetConstraints)[i].Def();
}

std::string TMSUDF::ReturnPart(bool clr) const {
  if (FFunctionKind == 2) {
    // Columns and constraints are built apart because the comma between the two groups is needed
    // only when there are constraints.
    std::string columns, constraints;
    GetReturnTableText(columns, constraints);
    std::string s = FRetTableName + " TABLE (\r\n" + columns;
    if (!constraints.empty()) s += ",\r\n" + constraints;
    return s + "\r\n)";
  }
  // An inline function has no declared columns: its RETURNS clause is the bare word TABLE. What is
  // left after this line is a scalar type.
  if (FFunctionKind == 1 && !clr) return "TABLE";
  return MSFieldTypeText(FRetType, FRetUserType, FRetSize, FRetPrecision, true, SupportsSchemas(ServerVersion()));
}

std::string TMSUDF::GetCreateStatement() const {
  // With a definition at hand it is returned as it stands and the attributes below are not
  // consulted; they are put together only when there is none.
  if (!FDef.empty()) return TrimLineBreaks(FDef) + "\r\nGO";
  std::string options;
  // Both options give "WITH ENCRYPTION, SCHEMABINDING" on a line of its own; with neither, no WITH
  // line is written.
  if (FIsEncryption) options = "ENCRYPTION";
  if (FIsSchemaBinding) options += options.empty() ? "SCHEMABINDING" : ", SCHEMABINDING";
  if (!options.empty()) options = "WITH " + options + "\r\n";
  return "CREATE FUNCTION " + OwnerPrefix(Schema()) + BracketName(GetName()) + "\r\n  ( " +
         StringReplace(FArguments->GetDeclarationText(), ",\r\n", ",\r\n    ") + " )\r\nRETURNS " + ReturnPart(false) +
         "\r\n" + options + "AS\r\n" + FBody + "\r\nGO";
}

// Differs from the ordinary statement in that the execution context and the handling of null input
// are always written out, and an external name stands where the body would be.
std::string TMSUDF::CLRStatement() const {
  const std::string options = "  WITH EXECUTE AS " + ExecuteAsText(FExecAs, FExecAsUser) + ", " +
                              (FNullOnNull ? "RETURNS NULL ON NULL INPUT" : "CALLED ON NULL INPUT") + "\r\n";
  return "CREATE FUNCTION " + OwnerPrefix(Schema()) + BracketName(GetName()) + "\r\n  ( " +
         StringReplace(FArguments->GetDeclarationText(), "\r\n", "\r\n  ") + " )\r\nRETURNS " + ReturnPart(true) +
         "\r\n" + options + "AS\r\nEXTERNAL NAME " + BracketPath(FAssembly, FAssemblyClass, FAssemblyMethod) + "\r\nGO";
}

void TMSUDF::BuildCLRDefinition() {
  // A definition that is already there is left alone. The statement lists the parameters and, for
  // a table function, the columns, so this has to run after those have been read.
  if (!IsSQL2005OrLater(ServerVersion()) || !FIsCLR || !FDef.empty()) return;
  std::string def = TrimRightWhitespace(CLRStatement());
  // GetCreateStatement adds "\r\nGO" to a stored definition, so the one at the end here is cut off
  // first, or the script would hold it twice. The size test keeps the subtraction of 4 from
  // wrapping around.
  if (def.size() > 3 && SameText(def.substr(def.size() - 4), "\r\nGO")) def.resize(def.size() - 4);
  // Stored directly, not through SetDef, since deriving the text is part of loading and must not
  // count as a change.
  FDef = def;
  FHeaderDone = false;
}

std::string TMSUDF::ReadParameterDefault(const std::string& parameterName) const {
  // The part of the text before the position found is cut out and freed of comments once, then
  // reused for the other parameters. Whatever alters FDef must clear FHeaderDone, or defaults
  // would be read from an outdated header.
  if (!FHeaderDone) {
    const int close = FindClosingParenthesis(FDef);
    FHeader = close > 0 ? RemoveSQLComments(FDef.substr(0, static_cast<size_t>(close))) : std::string();
    FHeaderDone = true;
  }
  // The search ignores case, but the result is cut from FHeader at the same offset, so a default
  // such as N'Abc' keeps its letters.
  const std::string lower = LowerCase(FHeader);
  const std::string name = LowerCase(parameterName);
  const size_t at = FindParameterName(lower, name, true);
  if (at == std::string::npos) return {};
  const std::string text = FHeader.substr(at);
  const size_t eq = FindTopLevelChar(text, '=');
  if (eq == std::string::npos) return {};
  size_t end = FindTopLevelChar(text, ',');
  if (end == std::string::npos) {
    // The last parameter: its default ends before the list's closing parenthesis.
    end = text.rfind(')');
    if (end == std::string::npos) end = text.size();
  }
  // The '=' found may belong to a later parameter. With the text "@a int, @b int = 5" the comma is
  // at 6 and the '=' at 15, so @a has no default.
  if (eq >= end) return {};
  return TrimLineBreaks(text.substr(eq + 1, end - eq - 1));
}

void TMSUDF::ReadParameterRow(TDataSet& row) {
  const int v = ServerVersion();
  const std::string name = RowText(row, "name");
  // Rows of parameters and rows of the returned table both come here; a leading '@' tells them
  // apart. For a table function a name without it is a column.
  if (FFunctionKind == 2 && (name.empty() || name[0] != '@')) {
    auto* field = static_cast<TMSField*>(FRetFields->MergeItemAt(FRetFields->Count(), name, Schema()));
    field->ObjectId = static_cast<int32_t>(RowInt(row, "id"));
    if (RowHasField(row, "cmt")) field->LoadComment(RowText(row, "cmt"));
    field->LoadFromDataSet(row, false);
    return;
  }
  // The return value of a scalar function arrives as a row without a name, so it fills the return
  // type and is not added to the arguments.
  if (FFunctionKind == 0 && name.empty()) {
    FRetUserType = RowText(row, "typename");
    FRetType = MSFieldTypeFromName(FRetUserType);
    FRetSize = static_cast<int>(RowInt(row, "prec"));
    FRetPrecision = static_cast<int>(RowInt(row, "scale"));
    if (IsSQL2005OrLater(v))
      FRetSize = ArgumentSizeFromLength(FRetType, FRetSize, static_cast<int>(RowInt(row, "length")));
    return;
  }
  // Drops what is left over, such as the result columns of an inline function, which are not kept
  // as fields.
  if (name.empty() || name[0] != '@') return;
  TMSUDFArgument& a = FArguments->Add();
  a.Name = name;
  a.LoadComment(RowText(row, "cmt"));
  a.UserType = RowText(row, "typename");
  a.ArgType = MSFieldTypeFromName(a.UserType);
  a.Size = static_cast<int>(RowInt(row, "prec"));
  a.Precision = static_cast<int>(RowInt(row, "scale"));
  if (IsSQL2005OrLater(v)) {
    a.Size = ArgumentSizeFromLength(a.ArgType, a.Size, static_cast<int>(RowInt(row, "length")));
    if (RowBool(row, "has_default_value")) a.DefaultValue = CatalogueDefault(row);
  } else {
    // Older servers give no default in the row, so it is taken from the text. All pieces must have
    // been appended by now, or a long parameter list would be cut off.
    a.DefaultValue = ReadParameterDefault(a.Name);
  }
}

void TMSUDF::AppendPiece(const std::string& text) {
  // An encrypted function keeps an empty definition. Adding pieces would make it look like a
  // readable one to the code that tests FDef.
  if (FIsEncryption) return;
  FDef += text;
  FHeaderDone = false;
}

void TMSUDF::ReadConstraintRow(TDataSet& row) {
  const std::string type = RowText(row, "xtype");
  // Defaults belong to their columns and are not table constraints here, so they are skipped.
  if (type == "D") return;
  TMSUDFConstraint& c = FRetConstraints->Add();
  c.ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  c.Name = RowText(row, "name");
  if (type == "PK") {
    c.ConstraintKind = 1;
    // The row of a key has no column names. The empty parentheses are the mark ReadKeyColumnRow
    // looks for when it puts in the first column.
    c.LoadDef("PRIMARY KEY ()");
  } else if (type == "UQ") {
    c.ConstraintKind = 2;
    c.LoadDef("UNIQUE ()");
  } else if (type == "C") {
    c.ConstraintKind = 3;
    c.LoadDef(RowText(row, "text"));
  }
}

void TMSUDF::ReadKeyColumnRow(TDataSet& row) {
  const int i = FRetConstraints->IndexOfName(RowText(row, "name"));
  const std::string column = RowText(row, "colname");
  // A row without a column is expected: the key query uses outer joins, so a CHECK constraint, for
  // example, can come back with no column and keeps its text.
  if (i < 0 || column.empty()) return;
  TMSUDFConstraint& c = (*FRetConstraints)[i];
  std::string def = c.Def();
  if (def.empty()) return;
  // Columns are added one row at a time in front of the closing parenthesis. "PRIMARY KEY ()" with
  // a becomes "PRIMARY KEY (a)", and then with b "PRIMARY KEY (a, b)". The rows therefore have to
  // arrive in key order.
  const std::string part = def.find("()") != std::string::npos ? column : ", " + column;
  def.pop_back();
  c.LoadDef(def + part + ")");
}

void TMSUDF::GetGrantsSQL(std::string& text) {
  FGrants->GetGrantsSQL(text);
}

std::string TMSUDF::GetCreateSQL() const {
  std::string text = GetCreateStatement();
  if (IsSQL2000OrLater(ServerVersion()) && !GetComment().empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  for (int i = 0; i < FArguments->Count(); ++i) AppendStatement(text, (*FArguments)[i].GetCommentSQL());
  return text;
}

std::string TMSUDF::GetDropSQL(const std::string& name) const {
  // An empty name stands for the current one; a caller can pass another, such as the name the
  // function still has on the server.
  return "DROP FUNCTION " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) + "\r\nGO";
}

std::string TMSUDF::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "function", name);
}

std::string TMSUDF::GetAlterSQL(const std::string& name) const {
  const int v = ServerVersion();
  // Changed attributes are tested before a changed text, so at most one ALTER is written. When
  // both have changed, GetCreateStatement returns the new definition if it is not empty, so the
  // new text is not lost. A change of comments alone produces no ALTER.
  std::string text;
  if (AspectChanged(kMSAttributesAspect))
    text = CreateToAlter(GetCreateStatement());
  else if (AspectChanged(1))
    text = CreateToAlter(FDef);
  if (IsSQL2000OrLater(v) && AspectChanged(0)) AppendStatement(text, GetCommentSQL(name, false));
  if (IsSQL2000OrLater(v) && AspectChanged(kMSParameterCommentsAspect))
    for (int i = 0; i < FArguments->Count(); ++i)
      AppendStatement(text, (*FArguments)[i].GetCommentChangeSQL(name, false));
  return text;
}

void TMSUDF::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  // The object may have been loaded before, so values that just one of the branches below fills
  // are cleared first.
  FAssemblyClass.clear();
  FAssemblyMethod.clear();
  FAssembly.clear();
  FExecAsUser.clear();
  FDef.clear();
  FExecAs = TMSExecContext::msecCaller;
  const std::string type = RowText(row, "type");
  // Kind 1 is an inline function, 2 one with a declared table, 0 a scalar one. The CLR types fold
  // into the same numbers: FT gives 2 and FS gives 0.
  FFunctionKind = type == "IF" ? 1 : (type == "TF" || type == "FT") ? 2 : 0;
  const TField* text = row.FindField("text");
  // A missing column counts as null too. Null and empty must be kept apart, because from SQL
  // Server 2005 on a null text of a function that is not CLR is what marks it as encrypted.
  const bool textNull = !text || text->IsNull();
  const std::string first = textNull ? std::string() : text->AsString();
  if (IsSQL2005OrLater(v)) {
    FIsCLR = type == "FS" || type == "FT";
    FNullOnNull = RowBool(row, "null_on_null_input");
    if (FIsCLR) {
      FExecAs = ExecContextOfPrincipal(RowInt(row, "execute_as_principal_id"));
      if (FExecAs == TMSExecContext::msecUser) FExecAsUser = RowText(row, "execas");
      FAssembly = RowText(row, "assembly");
      FAssemblyClass = RowText(row, "assembly_class");
      FAssemblyMethod = RowText(row, "assembly_method");
    } else {
      FDef = StripLeadingCRLF(first);
    }
    FIsEncryption = !FIsCLR && textNull;
    FMorePieces = false;
  } else {
    FIsCLR = FNullOnNull = false;
    const TField* second = row.FindField("text2");
    // Leading line breaks are stripped from the first piece alone. The second continues in the
    // middle of the text, where a line break at its start belongs to the function.
    FDef = StripLeadingCRLF(first) + (second && !second->IsNull() ? second->AsString() : std::string());
    // A second piece is the sign that a third may exist; without one the extra query is saved.
    FMorePieces = second && !second->IsNull();
    FIsEncryption = RowBool(row, "encrypted");
  }
  FHeaderDone = false;
  FIsSchemaBinding = RowHasField(row, "status") && (RowInt(row, "status") & (1 << 26)) != 0;
  // Emptied before any parameter row is read, because those rows append and a second refresh would
  // otherwise double the arguments and constraints.
  FArguments->Clear();
  FRetFields->Clear();
  FRetConstraints->Clear();
  FBody = FIsEncryption ? kEncrypted : "";
  // While the whole list is read, DoRefresh brings the remaining rows with one query for all
  // functions. Going on here would run several queries for each function.
  if (IsBulkLoading()) return;
  auto* coll = dynamic_cast<TMSUDFs*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) return;
  // Has to come before the parameter queries, as ReadParameterDefault searches the complete text.
  if (FMorePieces && !FIsEncryption)
    db->RunQuery(coll->GetPiecesSQL(GetName(), Schema()),
                 [this](TDataSet& piece) { AppendPiece(piece.FieldByName("text").AsString()); });
  auto toParameters = [this](TDataSet& r) { ReadParameterRow(r); };
  if (IsSQL2005OrLater(v))
    db->RunQuery(FunctionParametersSQL(v, GetName(), Schema()), toParameters);
  else
    db->RunQuery(FRetFields->GetRefreshSQL("", ""), toParameters);
  // From SQL Server 2005 on parameters and returned columns come from two queries, both handled by
  // ReadParameterRow; before that one query brings both. The constraints go before their key
  // columns, which look them up by name.
  if (FFunctionKind == 2) {
    if (IsSQL2005OrLater(v)) db->RunQuery(FRetFields->GetRefreshSQL("", ""), toParameters);
    db->RunQuery(coll->GetConstraintsSQL(GetName(), Schema()), [this](TDataSet& r) { ReadConstraintRow(r); });
    db->RunQuery(coll->GetKeyColumnsSQL(GetName(), Schema()), [this](TDataSet& r) { ReadKeyColumnRow(r); });
  }
  BuildCLRDefinition();
}

void TMSUDF::Assign(const TPersistent& source) {
  // The base class copies its own part first. A source that is not a function leaves the members
  // below untouched.
  TMSItemWDef::Assign(source);
  auto* src = dynamic_cast<const TMSUDF*>(&source);
  if (!src) return;
  FArguments->Assign(*src->FArguments);
  FRetFields->Assign(*src->FRetFields);
  FRetConstraints->Assign(*src->FRetConstraints);
  FIsEncryption = src->FIsEncryption;
  FIsSchemaBinding = src->FIsSchemaBinding;
  FFunctionKind = src->FFunctionKind;
  FBody = src->FBody;
  FRetType = src->FRetType;
  FRetUserType = src->FRetUserType;
  FRetTableName = src->FRetTableName;
  FRetSize = src->FRetSize;
  FRetPrecision = src->FRetPrecision;
  FIsCLR = src->FIsCLR;
  FNullOnNull = src->FNullOnNull;
  FAssembly = src->FAssembly;
  FAssemblyClass = src->FAssemblyClass;
  FAssemblyMethod = src->FAssemblyMethod;
  FExecAs = src->FExecAs;
  FExecAsUser = src->FExecAsUser;
  // The header is a cache and is not copied; it is cut anew when a default is next asked for.
  FHeaderDone = false;
}

// ---------------------------------------------------------------------------------------
// The collection

TMSUDFs::TMSUDFs(TMSDatabase* database) : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSUDF>()) {}

std::string TMSUDFs::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  // An empty text means that the server has no user-defined functions.
  if (!SupportsUDF(v)) return {};
  const std::string cmt = CommentValueText(v);
  std::string sql;
  if (IsSQL2005OrLater(v)) {
    sql = "SELECT o.object_id AS id, o.name, o.type, c.definition AS text, u.name AS owner, " + cmt +
          " AS cmt, pr.name AS principal, a.name AS assembly, am.assembly_class, am.assembly_method, "
          "am.null_on_null_input, am.execute_as_principal_id, ep.name AS execas FROM sys.objects o INNER JOIN "
          "sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.sql_modules c ON c.object_id = o.object_id "
          "LEFT OUTER JOIN sys.assembly_modules am ON am.object_id = o.object_id LEFT OUTER JOIN sys.assemblies a ON "
          "a.assembly_id = am.assembly_id LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id = "
          "o.principal_id LEFT OUTER JOIN sys.database_principals ep ON ep.principal_id = am.execute_as_principal_id "
          "LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND p.minor_id = 0 AND p.name = "
          "'MS_Description'";
  } else {
    // Brings the first two pieces of the text in one row. The first is an inner join, the second
    // an outer one, so a function whose text fits in one piece still appears, with text2 null.
    sql =
        "SELECT o.id, o.name, c.encrypted, CAST(c.text AS text) AS text, CAST(c2.text AS text) AS text2, u.name AS "
        "owner, o.status, o.type, " +
        cmt +
        " AS cmt FROM sysobjects o INNER JOIN syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN "
        "syscomments c2 ON c2.id = o.id AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = "
        "o.uid" +
        CommentJoinText(v, "o.id", "0", 0);
  }
  // The type filter applies to the full list only; a single function is found by name and schema.
  if (!name.empty())
    sql += " WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
  else
    sql += std::string(" WHERE o.type IN ('FN', 'IF', 'TF'") + (IsSQL2005OrLater(v) ? ", 'FS', 'FT'" : "") +
           ") ORDER BY o.name, u.name";
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUDFs::GetPiecesSQL(const std::string& name, const std::string& schema) const {
  if (IsSQL2005OrLater(ServerVersion())) return {};
  std::string sql = "SELECT c.text";
  if (name.empty()) sql += ", o.name, u.name AS owner";
  sql +=
      " FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = o.uid WHERE "
      "c.colid > 2";
  // Pieces of different functions may be mixed in the result, since it is sorted by colid alone.
  // That is enough: rows are routed by name and owner, and within one function the pieces stay in
  // order.
  if (name.empty())
    sql += " AND o.type in ('FN', 'IF', 'TF') ORDER BY c.colid";
  else
    sql += " AND o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ORDER BY c.colid";
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUDFs::GetConstraintsSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  std::string sql = "SELECT o.id, o.name, o.xtype, cm.text";
  if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
  if (name.empty()) sql += ", f.name AS fnname, u.name AS uname";
  // The text is joined as optional, since keys have no row in syscomments and would otherwise be
  // missing from the list.
  sql += " FROM sysobjects o INNER" + ObjectJoinText(v, "f", "o.parent_obj") + " INNER" + SchemaJoinText(v, "u", "f") +
         " LEFT OUTER JOIN syscomments cm ON o.id = cm.id" + CommentJoinText(v, "o.id", "", 0);
  if (name.empty())
    sql += " WHERE f.type = 'TF' ORDER BY f.name, u.name, o.name";
  else
    sql += " WHERE f.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ORDER BY o.name";
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUDFs::GetKeyColumnsSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  std::string sql = "SELECT o.name, c.name AS colname";
  if (name.empty()) sql += ", f.name AS fnname, u.name AS uname";
  // Parameters sit in syscolumns under the same object id as the returned columns; the test for
  // '@' keeps a parameter with the same colid from being taken for a key column. It stands in the
  // join condition, so it removes the column and not the row of the constraint.
  sql += " FROM sysobjects o INNER" + ObjectJoinText(v, "f", "o.parent_obj") + " INNER" + SchemaJoinText(v, "u", "f") +
         " LEFT OUTER JOIN sysindexes i ON o.name = i.name LEFT OUTER JOIN sysindexkeys k ON i.id = k.id AND i.indid "
         "= k.indid LEFT OUTER JOIN syscolumns c ON c.id = k.id AND c.colid = k.colid AND LEFT(c.name, 1) <> '@'";
  if (name.empty())
    sql += " WHERE f.type = 'TF' ORDER BY f.name, u.name, o.name, k.keyno";
  else
    sql += " WHERE f.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ORDER BY o.name, k.keyno";
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSUDFs::GetScalarParametersSQL() const {
  const int v = ServerVersion();
  // Meant for SQL Server 2000 alone: later servers get these rows from FunctionParametersSQL. The
  // empty text makes DoRefresh skip the query.
  if (IsSQL2005OrLater(v) || !IsSQL2000OrLater(v)) return {};
  return "SELECT c.name, c.colid, c.id, t.name AS typename, c.length, c.prec, c.scale, " + CommentValueText(v) +
         " AS cmt, o.name AS tblname, u.name AS uname FROM syscolumns c INNER JOIN systypes t ON c.xusertype = "
         "t.xusertype INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysusers u ON u.uid = o.uid" +
         CommentJoinText(v, "c.id", "c.colid", 3) +
         " WHERE o.type = 'FN' ORDER BY o.name, u.name, c.colid OPTION "
         "(ROBUST PLAN)";
}

void TMSUDFs::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSUDFs*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseObjCollection::Assign(source);
}

void TMSUDFs::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  // Besides saving the queries, this guards the use of the first item below.
  if (Count() == 0) return;
  TMSDatabase* db = Database();
  const int v = ServerVersion();
  // Each query gives the rows of every function in function order.
  auto route = [&](const std::string& sql, const char* nameField, const char* ownerField,
                   const std::function<void(TMSUDF&, TDataSet&)>& handle) {
    // The queries that do not apply to the server version come back empty and are passed over
    // here, which keeps version tests out of most calls below.
    if (sql.empty()) return;
    // The search starts near the last function found, because neighbouring rows usually belong to
    // the same function or the next one. Each query starts again at 0.
    int hint = 0;
    db->RunQuery(sql, [&](TDataSet& row) {
      const int at = IndexOfMetaItemNear(*this, RowText(row, nameField), RowText(row, ownerField), hint);
      // A row can name a function that is not in the list, for example one created after the list
      // was read; it is ignored.
      if (at < 0) return;
      hint = at;
      handle(*GetItem(at), row);
    });
  };
  auto parameter = [](TMSUDF& f, TDataSet& row) { f.ReadParameterRow(row); };
  // Before SQL Server 2005 the pieces must be complete before any parameter row is routed, since
  // defaults are parsed from the text.
  if (IsSQL2005OrLater(v))
    route(FunctionParametersSQL(v, "", ""), "tblname", "uname", parameter);
  else
    route(GetPiecesSQL("", ""), "name", "owner",
          [](TMSUDF& f, TDataSet& row) { f.AppendPiece(row.FieldByName("text").AsString()); });
  // The first function only lends its field list to build the query; with empty names it is not
  // limited to that function, and the rows go to their owners by name.
  route(GetItem(0)->RetFields().GetRefreshSQL("", ""), "tblname", "uname", parameter);
  route(GetScalarParametersSQL(), "tblname", "uname", parameter);
  route(GetConstraintsSQL("", ""), "fnname", "uname", [](TMSUDF& f, TDataSet& row) { f.ReadConstraintRow(row); });
  route(GetKeyColumnsSQL("", ""), "fnname", "uname", [](TMSUDF& f, TDataSet& row) { f.ReadKeyColumnRow(row); });
  // Comes after all parameter rows, because the statement built here lists the arguments.
  if (IsSQL2005OrLater(v))
    for (int i = 0; i < Count(); ++i) GetItem(i)->BuildCLRDefinition();
  // Filling the fields may have left change flags on them; after a refresh they have to match the
  // server, or a later comparison would report changes nobody made.
  for (int i = 0; i < Count(); ++i)
    for (int j = 0; j < GetItem(i)->RetFields().Count(); ++j) GetItem(i)->RetFields().GetItem(j)->ResetChangeFlags();
  SetModified(false);
}
