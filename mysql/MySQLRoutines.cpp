/*
 * Reads stored procedures and functions from a MySQL server, keeps them as editable objects and
 * writes the CREATE, ALTER and DROP text that carries edits back. Rows come from mysql.proc or,
 * once that table is denied, from information_schema.routines, and ReadRow fills an object by
 * column position from either. Setters record kinds of change, and GetAlterSQL turns the recorded
 * kinds into statements. Another part parses definitions to find the objects they use, which
 * serves the dependency lists and the creation order. The database's ProcTableDenied flag is
 * shared: Read sets it, and ReadRow and DoRefresh choose their source by it.
 */
#include "MySQLRoutines.h"

#include <chrono>
#include <random>

#include "MySQLDatabase.h"
#include "MySQLTables.h"
#include "TextUtils.h"
#include "uMyParser.h"
#include "uTokenizer.h"

namespace {

// ReadRow takes the columns by position, so their order must match kRoutinesQuery. The text ends
// inside the WHERE clause because DoRefresh appends a condition on the name.
const char* const kProcQuery =
    "select p.`db`, p.`name`, p.`type`, p.`specific_name`, p.`language`, p.`sql_data_access`, "
    "p.`is_deterministic`, p.`security_type`, p.`param_list`, p.`returns`, p.`body`, p.`definer`, p.`created`, "
    "p.`modified`, p.`sql_mode`, p.`comment` from `mysql`.`proc` as p where p.`type` = '%s' and p.`db`='%s'";

// Aliases and order repeat the columns of kProcQuery, so one reader serves both. The third
// placeholder takes an extra condition, which has to stand before the ORDER BY.
const char* const kRoutinesQuery =
    "select routine_schema as db, routine_name as name, routine_type as type, specific_name as specific_name, "
    "routine_body as language, sql_data_access as sql_data_access, is_deterministic as is_deterministic, "
    "security_type as security_type, '' as param_list, dtd_identifier as returns, routine_definition as body, "
    "definer as definer, created as created, last_altered as modified, sql_mode as sql_mode, "
    "routine_comment as comment from information_schema.routines where routine_type='%s' and "
    "routine_schema='%s'%s order by routine_name";

// The database name is escaped because it lands between single quotes in the query.
std::string ProcQuery(const char* word, const TMyDatabase& db) {
  return Format(kProcQuery, word, EscapeMyLiteral(db.CurrentDatabase()));
}

std::string RoutinesQuery(const char* word, const TMyDatabase& db, const std::string& extra) {
  return Format(kRoutinesQuery, word, EscapeMyLiteral(db.CurrentDatabase()), extra);
}

// True up to 5.0.2, where GetAlterSQL renames with ALTER ... NAME. A null database counts as new,
// while version 0, which a disconnect leaves behind, counts as old.
bool OldServer(const TMyDatabase* db) {
  return db && db->ServerVersion() <= 50002;
}

// Returns 0 to 99. The generator is seeded once from the clock, on the first call, and then
// continues its sequence.
int RandomBelow100() {
  static std::mt19937 rng(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return static_cast<int>(rng() % 100);
}

// Changes only the letters A to Z. Bytes of multi-byte UTF-8 characters lie outside that range and
// stay as they are.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// Gives null for a null database and for one that does not implement the catalogue interface, so
// callers must check the result.
IMyObjectCatalog* CatalogOf(TMyDatabase* db) {
  return dynamic_cast<IMyObjectCatalog*>(db);
}

template <class C>
bool HoldsLowerName(const C& collection, const std::string& name) {
  for (int i = 0; i < collection.Count(); ++i)
    if (AsciiLower(collection.GetItem(i)->Name()) == name) return true;
  return false;
}

// The token kind must match as well as the text, so a token of another kind that is merely spelled
// like the keyword does not count.
bool IsKeywordText(const TToken& t, const char* word) {
  return t.Is(tkKeyword) && SameText(t.Text, word);
}

}  // namespace

// The static initialiser runs once per process, so repeated calls cost nothing. The registered
// function passes its arguments on in a different order: the result list comes first and the kind
// filter last.
void InstallMyDependencyFinder() {
  static const bool installed = [] {
    SetMyDependencyFinder([](TMetaObject* item, TMyDatabase* db, uint8_t kindFilter, TMyDepList& result) {
      GetDefinitionDependencies(&result, item, db, kindFilter);
    });
    return true;
  }();
  (void)installed;
}

// Appends to usedBy the views, functions and procedures whose definitions use the named object.
// The kind numbers are those of GetDefinitionDependencies: 6 view, 5 function, 3 procedure. The
// finder is installed before the first search.
void FindDefinitionUsers(TMyDepList& usedBy, TMyDatabase* database, const std::string& objectName, uint8_t objectKind) {
  IMyObjectCatalog* catalog = CatalogOf(database);
  if (!catalog) return;
  InstallMyDependencyFinder();
  FindMyDependents(usedBy, catalog->Views(), database, 6, 0, objectName, objectKind);
  FindMyDependents(usedBy, catalog->Functions(), database, 5, 5, objectName, objectKind);
  FindMyDependents(usedBy, catalog->Procedures(), database, 3, 3, objectName, objectKind);
}

// ---- parameters ----

TMyDatabase* TMyParameter::GetMyDatabase() const {
  // Goes from the parameter to its collection and on to the routine that owns it. A parameter
  // outside a routine ends in null, which GetCreateSQL passes on.
  auto* params = dynamic_cast<TMyParameters*>(GetCollection());
  auto* routine = params ? dynamic_cast<TMyStoredObject*>(params->Owner()) : nullptr;
  return routine ? routine->GetMyDatabase() : nullptr;
}

// Writes the type only, without name or direction. A decimal type with size 10 and precision 2
// ends in (10,2). A size of 0 means none was given, so no parentheses are written.
std::string TMyParameter::GetCreateSQL() const {
  std::string out = MyFieldTypeToStr(DataType);
  if (MyFieldTypeHasDecimals(DataType) && DataSize != 0)
    out += Format("(%d,%d)", DataSize, DataPrec);
  else if (MyFieldTypeHasSize(DataType, GetMyDatabase()) && DataSize != 0)
    out += Format("(%d)", DataSize);
  else if (MyFieldTypeIsEnumOrSet(DataType) && !DataEnum.empty())
    out += "(" + DataEnum + ")";
  return out;
}

// Copies the fields directly. The base version runs only when the source is not a parameter.
void TMyParameter::Assign(const TPersistent& source) {
  if (const auto* p = dynamic_cast<const TMyParameter*>(&source)) {
    ParamType = p->ParamType;
    DataType = p->DataType;
    DataSize = p->DataSize;
    DataPrec = p->DataPrec;
    DataEnum = p->DataEnum;
    FName = p->FName;
    return;
  }
  TMetaObject::Assign(source);
}

std::string TMyParameters::GetParametersText() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const TMyParameter* p = GetItem(i);
    if (i > 0) out += ", ";
    // IN is not written: MySQL takes a parameter without a direction as IN, and a function's
    // parameters accept no direction word at all.
    if (p->ParamType == TMyParamType::myptOut) out += "OUT ";
    if (p->ParamType == TMyParamType::myptInOut) out += "INOUT ";
    out += p->Name() + " " + FormatMyFieldType(nullptr, p->DataType, p->DataSize, p->DataPrec, p->DataEnum);
  }
  return out;
}

// ---- text routines ----

bool IsAccessDeniedError(const TMyDatabase* database, const std::string& message, const std::string& tableName) {
  // Compares in upper case. Three patterns count as denied: a message with SELECT, the table name
  // and an @, the plain words ACCESS DENIED, or the quoted login followed by '@'. The last needs a
  // database and is left out for null.
  const std::string m = UpperCase(message);
  if (m.find("SELECT") != std::string::npos && m.find(UpperCase(tableName)) != std::string::npos &&
      m.find('@') != std::string::npos)
    return true;
  if (m.find("ACCESS DENIED") != std::string::npos) return true;
  return database && m.find("'" + UpperCase(database->GetLogin()) + "'@'") != std::string::npos;
}

std::string ExtractRoutineParameters(const std::string& createText) {
  // The search loops below have no end test of their own. They depend on the tokenizer throwing
  // EAbort at the end of the text, which the handler turns into an empty result.
  TMySQLTokenizer tz(true, true);
  try {
    tz.SetText(createText);
    while (!IsKeywordText(tz.Token(), "CREATE")) tz.NextToken();
    while (!IsKeywordText(tz.Token(), "PROCEDURE") && !IsKeywordText(tz.Token(), "FUNCTION")) tz.NextToken();
    // The first step leaves the word PROCEDURE or FUNCTION, the second the name. If a dot follows,
    // that name was the database, and two more steps pass the dot and the real name.
    tz.NextToken();
    tz.NextToken();
    if (tz.Token().Text == ".") {
      tz.NextToken();
      tz.NextToken();
    }
    if (tz.Token().Text != "(") return {};
    tz.NextToken();
    // Counts open parentheses so that those of a type do not end the list. For (a DECIMAL(10,2))
    // the depth goes 1, 2, 1, 0, and the last closing one is not copied.
    int depth = 1;
    std::string out;
    while (true) {
      const std::string t = tz.Token().Text;
      if (t == "(") ++depth;
      if (t == ")" && --depth == 0) break;
      out += " " + t;
      tz.NextToken();
    }
    return out;
  } catch (const EAbort&) {
    // The end of the text before the closing parenthesis: no parameter list to read.
    return {};
  }
}

bool ParseMyParameters(const std::string& text, TMyParameters& parameters, const TMyDatabase* database) {
  // The collection is emptied first, so its old content is gone even if parsing stops early. False
  // is returned only when parentheses follow a type that takes neither a size nor a value list;
  // parameters read up to then stay in the collection.
  parameters.Clear();
  TMySQLTokenizer tz(false, false);
  tz.SetText(text);
  auto step = [&] { tz.NextToken(); };
  while (!tz.IsEnd()) {
    TMyParameter* p = parameters.Add();
    // The direction is optional. If the first word is none of the three, it is taken as the name
    // and ParamType keeps its default.
    const std::string mode = tz.Token().Text;
    if (SameText(mode, "IN") || SameText(mode, "OUT") || SameText(mode, "INOUT")) {
      p->ParamType = SameText(mode, "IN")    ? TMyParamType::myptIn
                     : SameText(mode, "OUT") ? TMyParamType::myptOut
                                             : TMyParamType::myptInOut;
      step();
    }
    p->SetNameText(tz.Token().Text);
    step();
    p->DataType = StrToMyFieldType(tz.Token().Text);
    step();
    if (tz.Token().Text == "(") {
      step();
      if (tz.Token().Text != ")") {
        if (MyFieldTypeHasDecimals(p->DataType) || MyFieldTypeHasSize(p->DataType, database)) {
          // For DECIMAL(10,2) this reads 10, steps to the comma and on to 2 for DataPrec, then
          // passes the closing parenthesis. Text that is not a number gives 0.
          p->DataSize = static_cast<int32_t>(StrToInt64Def(tz.Token().Text, 0));
          step();
          if (tz.Token().Text == ",") {
            step();
            p->DataPrec = static_cast<int32_t>(StrToInt64Def(tz.Token().Text, 0));
            step();
          }
          step();
        } else if (MyFieldTypeIsEnumOrSet(p->DataType)) {
          while (!tz.IsEnd() && tz.Token().Text != ")") {
            // The value list is put together from its tokens, commas included, and ends before the
            // closing parenthesis. GetCreateSQL adds the parentheses again.
            p->DataEnum += tz.Token().Text;
            step();
          }
          step();
        } else {
          return false;
        }
      }
    }
    // past the separator, and past any attribute words up to it
    while (!tz.IsEnd() && tz.Token().Text != ",") step();
    step();
  }
  return true;
}

// Appends one entry for each name in the item's definition that passes the filter at the end.
// Kinds are 0 table, 3 procedure, 5 function, 6 view and 8 unresolved; excludeKind drops one of
// them, and 9 drops none. A null argument gives no entries, and a definition that cannot be parsed
// throws.
void GetDefinitionDependencies(TMyDepList* list, TMetaObject* item, TMyDatabase* database, uint8_t excludeKind) {
  if (!list || !item || !database) return;
  const bool windows = database->ServerOS() == 2;
  // The text is generated from the object as it stands now, so edits not yet sent to the server
  // are included.
  const std::string text = item->GetCreateSQL();
  const auto ctx = ParseMySQLStatement(text, windows);
  if (ctx->Failed()) throw EMyDefinitionParseError(item->Name(), ctx->ErrorText, ctx->ErrorPos);
  IMyObjectCatalog* catalog = CatalogOf(database);
  // Without a connection the lookups work with whatever names were loaded earlier.
  if (database->GetConnected()) {
    // the lookups below need the names of the database's objects
    database->MyTables().RefreshNamesIfNeeded();
    if (catalog) {
      catalog->Procedures().RefreshNamesIfNeeded();
      catalog->Functions().RefreshNamesIfNeeded();
      catalog->Views().RefreshNamesIfNeeded();
    }
  }
  const std::string own = database->GetName();
  // Names, Qualifiers and the categories belong together by index.
  for (int i = 0; i < ctx->Names.Count(); ++i) {
    const int category = ctx->NameCategory(i);
    // The range test relies on the order of the category constants: the ones handled here lie
    // between mpcTableOrView and mpcFunction.
    if (category < mpcTableOrView || category > mpcFunction) continue;
    auto dep = std::make_unique<TMyDepInfo>();
    // 8 stays when no lookup finds the name. An object of another database can keep it and still
    // be listed, because the last condition accepts names from elsewhere.
    dep->Kind = 8;
    dep->ObjectName = ctx->Names[i];
    // Such a server stores table names in lower case, so the name has to be lowered to match the
    // loaded ones. Routine names are not affected.
    if (category == mpcTableOrView && database->LowerCaseTableNames()) dep->ObjectName = AsciiLower(dep->ObjectName);
    dep->DatabaseName = ctx->Qualifiers[i].empty() ? own : ctx->Qualifiers[i];
    // Database names are compared without regard to case on a Windows server and exactly on
    // others.
    const bool elsewhere = windows ? !SameText(dep->DatabaseName, own) : dep->DatabaseName != own;
    bool exists = false;
    const std::string& name = dep->ObjectName;
    switch (category) {
      case mpcProcedure:
        dep->Kind = 3;
        exists = catalog && HoldsLowerName(catalog->Procedures(), name);
        break;
      case mpcFunction:
        dep->Kind = 5;
        exists = catalog && HoldsLowerName(catalog->Functions(), name);
        break;
      // The parser could not tell the two apart here, so functions are tried first and procedures
      // only if no function has the name.
      case mpcFunctionOrProcedure:
        if (catalog && HoldsLowerName(catalog->Functions(), name)) {
          dep->Kind = 5;
          exists = true;
        } else if (catalog && HoldsLowerName(catalog->Procedures(), name)) {
          dep->Kind = 3;
          exists = true;
        }
        break;
      default: {
        const bool view = catalog && (windows ? HoldsLowerName(catalog->Views(), AsciiLower(name))
                                              : catalog->Views().FindByName(name) != nullptr);
        const bool table = windows ? HoldsLowerName(database->MyTables(), AsciiLower(name))
                                   : database->MyTables().FindByName(name) != nullptr;
        if (view) dep->Kind = 6;
        // Comes after the view test on purpose: if the name is found in both collections, the
        // table kind wins.
        if (table) dep->Kind = 0;
        exists = view || table;
        break;
      }
    }
    // Leaves out the excluded kind, the item's own name, and names that are neither known in this
    // database nor qualified with another one.
    if ((excludeKind == 9 || dep->Kind != excludeKind) && dep->ObjectName != item->Name() && (exists || elsewhere))
      list->push_back(std::move(dep));
  }
}

// Returns the items sorted so that one follows those it uses, which lets them be created in
// sequence. uses[i] holds the list positions that item i depends on.
std::vector<TMyMetaItem*> OrderByDefinitionDependencies(const std::vector<TMyMetaItem*>& items, TMyDatabase* database) {
  // what each item uses among the items of the list
  std::vector<std::vector<size_t>> uses(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    TMyDepList deps;
    GetDefinitionDependencies(&deps, items[i], database, 9);
    for (const auto& d : deps) {
      // An object of the same name in another database must not affect the order.
      if (d->DatabaseName != database->GetName()) continue;
      for (size_t j = 0; j < items.size(); ++j)
        if (j != i && SameText(items[j]->Name(), d->ObjectName)) uses[i].push_back(j);
    }
  }
  std::vector<TMyMetaItem*> order;
  std::vector<bool> placed(items.size(), false);
  // Repeats passes until one places nothing. If v2 uses v1 and the list is v2, v1, the first pass
  // places v1 and the second v2. An item placed early in a pass can already release later ones in
  // it.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < items.size(); ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (size_t j : uses[i]) ready = ready && placed[j];
      if (!ready) continue;
      placed[i] = true;
      order.push_back(items[i]);
      progress = true;
    }
  }
  // What is left uses itself in a circle, or depends on such a circle. It is appended in its
  // original order, so the result holds as many items as the input.
  for (size_t i = 0; i < items.size(); ++i)
    if (!placed[i]) order.push_back(items[i]);
  return order;
}

// ---- TMyStoredObject ----

TMyStoredObject::TMyStoredObject() : FParameters(std::make_unique<TMyParameters>(this)) {}

TMyStoredObject::~TMyStoredObject() {
  // Set before the parameters go, so anything their release triggers can already see that the
  // routine is being destroyed.
  FDestroying = true;
  // Released here while the routine is still whole, since the parameters hold it as their owner.
  FParameters.reset();
}

// Setting the value already held records nothing, so it causes no statement. A real change needs
// the routine rebuilt, because MySQL's ALTER cannot change this property; the setters that record
// DefinitionChanged share this rule.
void TMyStoredObject::SetLanguage(TMyProcLanguage value) {
  if (value == FLanguage) return;
  FLanguage = value;
  AddModification(mk::DefinitionChanged);
}

void TMyStoredObject::SetDeterministic(bool value) {
  if (value == FDeterministic) return;
  FDeterministic = value;
  AddModification(mk::DefinitionChanged);
}

void TMyStoredObject::SetSQLSecurity(TMyProcSQLSecurity value) {
  if (value == FSQLSecurity) return;
  FSQLSecurity = value;
  // Recorded as Altered and not as a changed definition, because ALTER PROCEDURE and ALTER
  // FUNCTION can change the security on their own.
  AddModification(mk::Altered);
}

void TMyStoredObject::SetParameters(const TMyParameters& value) {
  // Guards against assigning the collection to itself. Any other assignment counts as a change,
  // even with equal content.
  if (&value == FParameters.get()) return;
  FParameters->Assign(value);
  AddModification(mk::DefinitionChanged);
}

// This text takes precedence: GetCreateSQL uses the parameter collection only while the text is
// empty.
void TMyStoredObject::SetParametersAsStr(const std::string& value) {
  if (value == FParametersAsStr) return;
  FParametersAsStr = value;
  AddModification(mk::DefinitionChanged);
}

void TMyStoredObject::SetBody(const std::string& value) {
  if (value == FBody) return;
  FBody = value;
  AddModification(mk::DefinitionChanged);
}

// A change to a single parameter makes the whole routine count as modified.
bool TMyStoredObject::GetModified() const {
  return TMyMetaItem::GetModified() || FParameters->GetModified();
}

void TMyStoredObject::SetModified(bool value) {
  TMyMetaItem::SetModified(value);
  // Only clearing is passed down. Marking the routine as modified says nothing about its
  // parameters.
  if (!value) FParameters->SetModified(false);
}

void TMyStoredObject::Assign(const TPersistent& source) {
  // Fields are copied directly and not through the setters, so this block itself records no change
  // for them.
  if (const auto* s = dynamic_cast<const TMyStoredObject*>(&source)) {
    FLanguage = s->FLanguage;
    FDeterministic = s->FDeterministic;
    FSQLSecurity = s->FSQLSecurity;
    FParameters->Assign(*s->FParameters);
    FBody = s->FBody;
    FParametersAsStr = s->FParametersAsStr;
  }
  TMyMetaItem::Assign(source);
}

// An empty name stands for the current one. The argument may already be quoted, as GetAlterSQL
// passes it, because QuoteMyName leaves a quoted name unchanged.
std::string TMyStoredObject::GetDropSQL(const std::string& name) const {
  return Format("DROP %s %s;", RoutineWord(), QuoteMyName(name.empty() ? FName : name, GetMyDatabase()));
}

std::string TMyStoredObject::GetDropIfExistsSQL(const std::string& name) const {
  return Format("DROP %s IF EXISTS %s;", RoutineWord(), QuoteMyName(name.empty() ? FName : name, GetMyDatabase()));
}

std::string TMyStoredObject::Characteristics() const {
  std::vector<std::string> lines;
  lines.push_back(FDeterministic ? "DETERMINISTIC" : "NOT DETERMINISTIC");
  lines.push_back(FSQLSecurity == TMyProcSQLSecurity::mypssInvoker ? "SQL SECURITY INVOKER" : "SQL SECURITY DEFINER");
  lines.push_back("COMMENT '" + EscapeMyLiteral(FComment) + "'");
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n    " : "    ") + lines[i];
  return out;
}

// In CREATE FUNCTION the RETURNS clause has to come before the other characteristics, so it is put
// in front of the inherited text.
std::string TMyFunction::Characteristics() const {
  const std::string rest = TMyStoredObject::Characteristics();
  return FReturns.empty() ? rest : "    RETURNS " + FReturns + "\r\n" + rest;
}

std::string TMyStoredObject::GetCreateSQL() const {
  const std::string params = !FParametersAsStr.empty() ? FParametersAsStr : FParameters->GetParametersText();
  const std::string text = Format("CREATE %s %s%s%s\r\n%s", RoutineWord(), QuoteMyName(FName, GetMyDatabase()),
                                  "(" + params + ")", "\r\n" + Characteristics(), FBody);
  // The end is trimmed before the semicolon is added, since the body may bring one of its own.
  return TrimStatementEnd(text) + ";";
}

// Picks the statements by precedence: dropped, created, changed definition, then rename and
// altered properties. Although const, it updates the change list, first removing restore
// statements of an earlier call. That loop runs backwards so that deleting does not shift the
// indexes still to be visited.
std::string TMyStoredObject::GetAlterSQL() const {
  TModifyList& list = ChangeList();
  for (int i = list.Count() - 1; i >= 0; --i)
    if (list[i]->Kind == mk::RestoreStatement) list.Delete(i);
  TMyDatabase* db = GetMyDatabase();
  const std::string oldName = GetOldName();
  const std::string qOld = QuoteMyName(oldName, db);
  const std::string qNew = QuoteMyName(FName, db);
  auto replaceName = [&](const std::string& text, const std::string& to) {
    return ReplaceNameInDefinition(text, oldName, to, RoutineWord());
  };
  // Uses the old name, since the server still knows the routine by that one even if it was renamed
  // here.
  if (list.HasKind(mk::Dropped)) return GetDropSQL(oldName);
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  if (FParameters->GetModified() || list.HasKind(mk::DefinitionChanged)) {
    // Gives 100 to 199, so the suffix has three digits and a clash with an existing name is
    // unlikely.
    const int n = 100 + RandomBelow100();
    if (OldServer(db)) {
      const std::string bak = QuoteMyName(oldName + "_bak_" + std::to_string(n), db);
      const std::string rename = Format("ALTER %s %s NAME %s", RoutineWord(), qOld, bak);
      // Old servers move the routine to a backup name, create the new one and then drop the
      // backup. The recorded statement gives the backup its old name again if the change has to be
      // undone.
      list.Add(mk::RestoreStatement, Format("ALTER %s %s NAME %s;", RoutineWord(), bak, qOld));
      return rename + ";\r\n" + GetCreateSQL() + "\r\n" + GetDropSQL(bak);
    }
    // a test copy under a temporary name fails before anything is dropped
    const std::string temp = QuoteMyName(FName + "_compile" + std::to_string(n), db);
    const std::string create = GetCreateSQL();
    // With suffix 137 a routine p is created as p_compile137 and dropped again, then the old p is
    // dropped and the new one created. A syntax error shows in the first statement, while the old
    // routine still exists.
    return replaceName(create, temp) + "\r\n" + GetDropSQL(temp) + "\r\n" + GetDropSQL(oldName) + "\r\n" +
           replaceName(create, qNew);
  }
  std::string out;
  if (list.HasKind(mk::Rename) || list.HasKind(mk::Altered)) {
    // Newer servers have no statement to rename a routine, so it is created under the new name
    // before the old one is dropped.
    if (oldName != FName) {
      if (OldServer(db))
        out = Format("ALTER %s %s\r\n    NAME%s;", RoutineWord(), qOld, qNew);
      else
        out = replaceName(GetCreateSQL(), qNew) + "\r\n" + GetDropSQL(oldName);
    }
    if (list.HasKind(mk::Altered)) {
      if (!out.empty()) out += "\r\n";
      // Runs after the rename, if there is one, and therefore uses the new name.
      out += Format("ALTER %s %s\r\n    %s\r\n    COMMENT '%s';", RoutineWord(), qNew,
                    FSQLSecurity == TMyProcSQLSecurity::mypssDefiner ? "SQL SECURITY DEFINER" : "SQL SECURITY INVOKER",
                    EscapeMyLiteral(FComment));
    }
  }
  return out;
}

void TMyStoredObject::RefreshCreateDefinition() {
  TMyDatabase* db = GetMyDatabase();
  if (!db || !db->GetConnected() || !Supported(*db)) return;
  const std::string sql =
      Format("SHOW CREATE %s %s.%s", RoutineWord(), QuoteMyName(db->CurrentDatabase(), db), QuoteMyName(FName, db));
  // Field 2 of SHOW CREATE PROCEDURE or FUNCTION holds the statement text, after the name and the
  // SQL mode. No row means the routine is gone, which is reported as a failed refresh.
  const int rows = RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) { FCreateDefinition = q.Fields(2).AsString(); });
  if (rows == 0) throw EMySQLMetaRefreshFail(FName, db->CurrentDatabase());
}

// Fills the object from one row of either query; the indexes follow the column order of
// kProcQuery.
void TMyStoredObject::ReadRow(TMyQuery& q) {
  FName = q.Fields(1).AsString();
  FLanguage = TMyProcLanguage::myplSQL;
  FDeterministic = q.Fields(6).AsString() == "YES";
  FSQLSecurity =
      q.Fields(7).AsString() == "INVOKER" ? TMyProcSQLSecurity::mypssInvoker : TMyProcSQLSecurity::mypssDefiner;
  if (auto* f = dynamic_cast<TMyFunction*>(this)) f->SetReturns(q.Fields(9).AsString());
  FBody = q.Fields(10).AsString();
  FComment = q.Fields(15).AsString();
  // Has to run before the parameters are read, because without access to mysql.proc they are cut
  // out of FCreateDefinition.
  RefreshDefinition();
  TMyDatabase* db = GetMyDatabase();
  const std::string params =
      db && db->ProcTableDenied ? ExtractRoutineParameters(FCreateDefinition) : q.Fields(8).AsString();
  FParametersAsStr = params;
  ParseMyParameters(params, *FParameters, db);
  // Parsing adds parameters, which must not count as an edit, so the mark is cleared at the end.
  FParameters->SetModified(false);
  // The lowest bit is set so that the stored tick is never 0.
  FParameters->RefreshTickFull = MetaTickCount() | 1u;
}

// Reloads this one routine by name. If mysql.proc is denied and the server has no routine
// catalogue, sql stays empty, and the refresh fails just as it does for a missing routine.
void TMyStoredObject::DoRefresh() {
  TMyMetaItem::DoRefresh();
  TMyDatabase* db = GetMyDatabase();
  if (!db || !db->GetConnected() || !Supported(*db)) return;
  std::string sql;
  if (!db->ProcTableDenied)
    sql = ProcQuery(RoutineWord(), *db) + " and p.`name`='" + EscapeMyLiteral(FName) + "'";
  else if (db->SupportsRoutineCatalog())
    sql = RoutinesQuery(RoutineWord(), *db, " and routine_name='" + EscapeMyLiteral(FName) + "'");
  const int rows = sql.empty() ? 0 : RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) { ReadRow(q); });
  if (rows == 0) throw EMySQLMetaRefreshFail(FName, db->CurrentDatabase());
}

// The return type is part of the CREATE text, so changing it means a rebuild.
void TMyFunction::SetReturns(const std::string& value) {
  if (value == FReturns) return;
  FReturns = value;
  AddModification(mk::DefinitionChanged);
}

void TMyFunction::Assign(const TPersistent& source) {
  if (const auto* f = dynamic_cast<const TMyFunction*>(&source)) FReturns = f->FReturns;
  TMyStoredObject::Assign(source);
}

// Fills uses from the procedure's own definition and usedBy with the triggers that call it. An
// object without a database or parent adds nothing. With refreshFirst the definition is reloaded
// before it is parsed.
void TMyProcedure::GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) {
  TMyDatabase* db = GetMyDatabase();
  if (!db || !GetParentObject()) return;
  if (refreshFirst) Refresh();
  // every object the definition uses, each once (procedures it calls included)
  GetDefinitionDependencies(&uses, this, db, 9);
  if (auto* catalog = dynamic_cast<TMyCatalogDatabase*>(db)) {
    // triggers that call the procedure
    db->MyTables().RefreshNamesIfNeeded();
    for (int i = 0; i < db->MyTables().Count(); ++i) {
      const std::string table = db->MyTables().GetItem(i)->Name();
      TMyTriggers* triggers = catalog->GetTableTriggers(table, false);
      if (!triggers) continue;
      triggers->RefreshIfNeeded();
      for (int t = 0; t < triggers->Count(); ++t) {
        TMyDepList own;
        // Filter 1 leaves nothing out here, since that function assigns no dependency the kind 1.
        GetDefinitionDependencies(&own, triggers->GetItem(t), db, 1);
        for (const auto& d : own) {
          if (d->Kind != 3 || !SameText(d->ObjectName, FName)) continue;
          auto rec = std::make_unique<TMyDepInfo>();
          rec->Kind = 1;
          rec->ObjectName = triggers->GetItem(t)->Name();
          rec->TableName = table;
          rec->DatabaseName = db->GetName();
          usedBy.push_back(std::move(rec));
          // One match is enough: a trigger that calls the procedure twice is listed once.
          break;
        }
      }
    }
  }
}

void TMyFunction::GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) {
  TMyDatabase* db = GetMyDatabase();
  if (!db || !GetParentObject()) return;
  if (refreshFirst) Refresh();
  // every object the definition uses, each once
  GetDefinitionDependencies(&uses, this, db, 9);
  // Callers of a function are searched among the procedures only; the final 5 says that the wanted
  // name is a function.
  if (IMyObjectCatalog* catalog = CatalogOf(db)) {
    InstallMyDependencyFinder();
    FindMyDependents(usedBy, catalog->Procedures(), db, 3, 3, FName, 5);
  }
}

// ---- collections ----

void TMyStoredObjects::Read(bool namesOnly) {
  // Does nothing without a connection or on a server that lacks this kind of routine; the
  // collection then stays as it was.
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected() || !Supported(*db)) return;
  TMyRowReader reader = [](TMetaObject* item, TMyQuery& q) {
    if (auto* r = dynamic_cast<TMyStoredObject*>(item)) r->ReadRow(q);
  };
  // Once access was denied, later reads on this database go straight to the catalogue and do not
  // repeat the failing query.
  if (!db->ProcTableDenied) {
    try {
      // The 1 is the index of the name column, which is the same in both queries.
      RefreshMyCollection(db, *this, ProcQuery(RoutineWord(), *db), namesOnly, 1, nullptr, reader);
      return;
    } catch (const Exception& e) {
      // Only a denied access leads on to the catalogue. Other errors, such as a lost connection,
      // go to the caller.
      if (!IsAccessDeniedError(db, e.what(), "proc")) throw;
    }
  }
  // Must be set before the second read, because ReadRow checks it to take the parameters from the
  // CREATE text and not from the param_list column.
  db->ProcTableDenied = true;
  if (db->SupportsRoutineCatalog())
    RefreshMyCollection(db, *this, RoutinesQuery(RoutineWord(), *db, ""), namesOnly, 1, nullptr, reader);
}
