/*
 * Reads the DDL triggers of a database and of its server from the catalogue views and writes the
 * T-SQL that creates, alters, renames and drops them. A refresh fills a trigger from a row, adds
 * its events from a second query and then cuts the stored definition into prefix and body; the
 * statements are put together again from these parts and the properties. The collection does the
 * last two steps once for all its triggers, while a single trigger does them itself. Scope and
 * enabled state are also kept as read, so that scripts can address the trigger as it stands on the
 * server.
 */
#include "MSDDLTriggers.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Takes the place of the body in FSQL when the definition column is NULL. SplitDefinition returns
// early in that case and leaves it there.
const char* const kEncrypted = "/* encrypted */";

// Must list the same columns in the same order as kServerBranch, since the two are joined by UNION
// ALL. It ends inside a WHERE, so further conditions are added with AND. %CMT% is replaced in
// GetRefreshSQL by the comment expression for the server version.
const char* const kDatabaseBranch =
    "SELECT o.object_id AS id, o.name COLLATE database_default AS name, o.type, o.is_disabled, "
    "o.is_not_for_replication, CAST(0 AS bit) AS onserver, c.definition COLLATE database_default AS definition, "
    "c.execute_as_principal_id, ue.name COLLATE database_default AS execas, %CMT% AS cmt, a.name COLLATE "
    "database_default AS assembly, am.assembly_class COLLATE database_default AS assembly_class, am.assembly_method "
    "COLLATE database_default AS assembly_method, am.execute_as_principal_id AS aexecasid, ue2.name COLLATE "
    "database_default AS aexecas FROM sys.triggers o LEFT OUTER JOIN sys.sql_modules c ON o.type = 'TR' AND "
    "o.object_id = c.object_id LEFT OUTER JOIN sys.database_principals ue ON ue.principal_id = "
    "c.execute_as_principal_id LEFT OUTER JOIN sys.assembly_modules am ON o.type = 'TA' AND o.object_id = "
    "am.object_id LEFT OUTER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
    "sys.database_principals ue2 ON ue2.principal_id = am.execute_as_principal_id LEFT OUTER JOIN "
    "sys.extended_properties p ON p.major_id = o.object_id AND p.name = 'MS_Description' WHERE o.parent_class = 0";

// Has no WHERE of its own, so a name filter starts with WHERE here. The replication flag and the
// comment are constants that fill the columns of the database branch. The COLLATE clauses bring
// names from the server's views and from the database to one collation, without which the union
// could fail with a collation conflict.
const char* const kServerBranch =
    "SELECT o.object_id AS id, o.name COLLATE database_default AS name, o.type, o.is_disabled, CAST(0 AS bit) AS "
    "is_not_for_replication, CAST(1 AS bit) AS onserver, c.definition COLLATE database_default AS definition, "
    "c.execute_as_principal_id, ue.name COLLATE database_default AS execas, '' AS cmt, a.name COLLATE "
    "database_default AS assembly, am.assembly_class COLLATE database_default AS assembly_class, am.assembly_method "
    "COLLATE database_default AS assembly_method, am.execute_as_principal_id AS aexecasid, ue2.name COLLATE "
    "database_default AS aexecas FROM sys.server_triggers o LEFT OUTER JOIN sys.server_sql_modules c ON o.type = "
    "'TR' AND o.object_id = c.object_id LEFT OUTER JOIN sys.server_principals ue ON ue.principal_id = "
    "c.execute_as_principal_id LEFT OUTER JOIN sys.server_assembly_modules am ON o.type = 'TA' AND o.object_id = "
    "am.object_id LEFT OUTER JOIN master.sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
    "sys.server_principals ue2 ON ue2.principal_id = am.execute_as_principal_id";

// In both event queries the text " AS name FROM" must stay as it is: GetEventsSQL finds it by
// replacement to add the scope column.
const char* const kDatabaseEvents =
    "SELECT e.type, e.type_desc, t.name COLLATE database_default AS name FROM sys.events e INNER JOIN sys.triggers t "
    "ON t.object_id = e.object_id WHERE t.parent_class = 0";
const char* const kServerEvents =
    "SELECT e.type, e.type_desc, t.name COLLATE database_default AS name FROM sys.server_events e INNER JOIN "
    "sys.server_triggers t ON t.object_id = e.object_id";

// The objects a database trigger references. A reference to an XML schema collection
// joins the collection by its own id and names its schema.
const char* const kDependencies =
    "SELECT o.name, '' AS usrname, o.type, CASE d.class WHEN 0 THEN ro.name WHEN 1 THEN ro.name WHEN 2 THEN t.name "
    "WHEN 3 THEN x.name WHEN 4 THEN f.name END AS depname, CASE d.class WHEN 0 THEN ros.name WHEN 1 THEN ros.name "
    "WHEN 2 THEN ts.name WHEN 3 THEN xs.name WHEN 4 THEN '' END AS depusrname, CASE d.class WHEN 0 THEN ro.type WHEN "
    "1 THEN ro.type WHEN 2 THEN 'T' WHEN 3 THEN 'XC' WHEN 4 THEN 'PF' END AS deptype, NULL AS parname, NULL AS "
    "partype, pod.name AS depparname, pod.type AS deppartype, NULL AS colname, NULL AS depcolname, d.is_selected AS "
    "readobj, is_updated AS resultobj, is_select_all AS selall FROM sys.sql_dependencies d INNER JOIN sys.triggers o "
    "ON o.object_id = d.object_id LEFT OUTER JOIN sys.objects ro ON ro.object_id = d.referenced_major_id AND d.class "
    "IN (0, 1) LEFT OUTER JOIN sys.schemas ros ON ros.schema_id = ro.schema_id LEFT OUTER JOIN sys.types t ON "
    "t.user_type_id = d.referenced_major_id AND d.class = 2 LEFT OUTER JOIN sys.schemas ts ON ts.schema_id = "
    "t.schema_id LEFT OUTER JOIN sys.xml_schema_collections x ON x.xml_collection_id = d.referenced_major_id AND "
    "d.class = 3 LEFT OUTER JOIN sys.schemas xs ON xs.schema_id = x.schema_id LEFT OUTER JOIN sys.partition_functions "
    "f ON f.function_id = d.referenced_major_id AND d.class = 4 LEFT OUTER JOIN sys.objects pod ON pod.object_id = "
    "ro.parent_object_id WHERE o.parent_class = 0 AND o.name = ";

// The body as written after AS: blank lines and the blanks before its first word go.
std::string BodyText(const std::string& text) {
  // Only the first line loses its indent; the later lines of the body keep theirs.
  std::string s = TrimBlankLines(text);
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// Removes every "COLLATE database_default " (any case).
std::string RemoveCollate(const std::string& sql) {
  // The blank at the end belongs to the word: "o.name COLLATE database_default AS name" becomes
  // "o.name AS name" with a single blank. A clause followed directly by a comma or bracket would
  // not be matched.
  const std::string word = "collate database_default ";
  // Positions found in the lower-case copy are used to cut the original, so literals and names
  // keep their case.
  const std::string lower = LowerCase(sql);
  std::string out;
  size_t from = 0;
  for (size_t p = lower.find(word); p != std::string::npos; p = lower.find(word, from)) {
    out += sql.substr(from, p - from);
    from = p + word.size();
  }
  return out + sql.substr(from);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The trigger

const TPropTable* TMSDDLTrigger::Published() const {
  using T = TMSDDLTrigger;
  // Built once and shared by all triggers, since the accessors take the object as an argument.
  // Writing goes through the public setters, so a property that really changes marks the
  // definition as changed.
  static const TPropTable table(
      TMSBaseItem::Published(),
      {
          Prop::Boolean<T>(
              "IsOnServer", [](const T& t) { return t.IsOnServer(); }, [](T& t, bool v) { t.SetIsOnServer(v); }),
          Prop::Boolean<T>(
              "IsCLR", [](const T& t) { return t.IsCLR(); }, [](T& t, bool v) { t.SetIsCLR(v); }),
          Prop::String<T>(
              "SQL", [](const T& t) { return t.SQL(); }, [](T& t, const std::string& v) { t.SetSQL(v); }),
          Prop::Boolean<T>(
              "WithEncryption", [](const T& t) { return t.WithEncryption(); },
              [](T& t, bool v) { t.SetWithEncryption(v); }),
          Prop::Enum<T>(
              "ExecAs", {"msecCaller", "msecSelf", "msecOwner", "msecUser"},
              [](const T& t) { return static_cast<int64_t>(t.ExecAs()); },
              [](T& t, int64_t v) { t.SetExecAs(static_cast<TMSExecContext>(v)); }),
          Prop::String<T>(
              "ExecAsUser", [](const T& t) { return t.ExecAsUser(); },
              [](T& t, const std::string& v) { t.SetExecAsUser(v); }),
          Prop::Boolean<T>(
              "Disabled", [](const T& t) { return t.Disabled(); }, [](T& t, bool v) { t.SetDisabled(v); }),
          Prop::Boolean<T>(
              "NotForRepl", [](const T& t) { return t.NotForRepl(); }, [](T& t, bool v) { t.SetNotForRepl(v); }),
      });
  return &table;
}

void TMSDDLTrigger::SetIsOnServer(bool value) {
  // Aspect 1 stands for everything but the comment, which is aspect 0. The setters below follow
  // the same pattern, the one for the disabled state included, so GetAlterSQL reacts to any of
  // them with a full ALTER TRIGGER.
  if (StoreChanged(FIsOnServer, value)) SetChanged(1);
}
void TMSDDLTrigger::SetIsCLR(bool value) {
  if (StoreChanged(FIsCLR, value)) SetChanged(1);
}
void TMSDDLTrigger::SetSQL(const std::string& value) {
  if (StoreChanged(FSQL, value)) SetChanged(1);
}
void TMSDDLTrigger::SetWithEncryption(bool value) {
  if (StoreChanged(FWithEncryption, value)) SetChanged(1);
}
void TMSDDLTrigger::SetExecAs(TMSExecContext value) {
  if (StoreChanged(FExecAs, value)) SetChanged(1);
}
void TMSDDLTrigger::SetExecAsUser(const std::string& value) {
  if (StoreChanged(FExecAsUser, value)) SetChanged(1);
}
void TMSDDLTrigger::SetDisabled(bool value) {
  if (StoreChanged(FDisabled, value)) SetChanged(1);
}
void TMSDDLTrigger::SetNotForRepl(bool value) {
  if (StoreChanged(FNotForRepl, value)) SetChanged(1);
}
void TMSDDLTrigger::SetEvents(const std::vector<std::string>& events) {
  if (StoreChanged(FEvents, events)) SetChanged(1);
}
void TMSDDLTrigger::AddEvent(const std::string& event) {
  // Marks a change even if the event is already in the list; duplicates are not filtered. Loading
  // code appends to FEvents directly, so that reading does not count as a change.
  FEvents.push_back(event);
  SetChanged(1);
}

std::string TMSDDLTrigger::GetEventsText() const {
  return JoinStrings(FEvents, ", ");
}

void TMSDDLTrigger::SplitDefinition() {
  // For a CLR trigger FSQL holds the path of the assembly method, and for an encrypted one the
  // placeholder; neither has a definition to cut up.
  if (FIsCLR || FWithEncryption) return;
  FSQL.clear();
  // The search runs on an upper-case copy while the cuts are made in FDefinition, so the two must
  // have the same positions.
  const std::string upper = UpperCase(FDefinition);
  const int create = FindSQLWord(upper, "CREATE", true, false);
  // FindSQLWord counts from 1 and gives 0 or less for no match. What stands before CREATE, such as
  // a leading comment, is kept as the prefix and written again in front of CREATE or ALTER.
  FPrefix = create > 0 ? DeleteLeadingBlankLines(FDefinition.substr(0, static_cast<size_t>(create - 1))) : "";
  const int as = FindSQLWord(upper, "AS", true, false);
  if (as <= 0) return;
  // Going back over blanks from before AS: "EXECUTE AS" is an option, not the body's AS.
  int k = as - 1;  // 1-based position of the character before AS
  while (k >= 1 && static_cast<unsigned char>(FDefinition[static_cast<size_t>(k - 1)]) <= ' ') --k;
  // The text behind the two letters of the first AS. It is the body, unless that AS belongs to
  // EXECUTE AS.
  const std::string afterFirst = FDefinition.substr(static_cast<size_t>(as - 1) + 2);
  // k is now the 1-based position of the last non-blank character before AS, so the seven
  // characters ending there are compared. In "CREATE TRIGGER t ON DATABASE WITH EXECUTE AS SELF
  // FOR CREATE_TABLE AS PRINT 1" the first AS is at 43, k goes from 42 to 41, and characters 35 to
  // 41 are EXECUTE. The body is then taken after the second AS: "PRINT 1".
  if (k >= 7 && SameText(FDefinition.substr(static_cast<size_t>(k - 7), 7), "EXECUTE")) {
    const int second = FindSQLWord(UpperCase(afterFirst), "AS", true, false);
    if (second > 0) FSQL = BodyText(afterFirst.substr(static_cast<size_t>(second - 1) + 2));
  }
  if (FSQL.empty()) FSQL = BodyText(afterFirst);
}

// Starts with the scope because the callers have already written " ON ". EXECUTE AS is always
// written, so the WITH clause is never empty and ENCRYPTION only has to be put before it with a
// comma.
std::string TMSDDLTrigger::OnText() const {
  std::string s = FIsOnServer ? "ALL SERVER" : "DATABASE";
  s += FWithEncryption ? "\r\nWITH ENCRYPTION, " : "\r\nWITH ";
  s += "EXECUTE AS " + ExecuteAsText(FExecAs, FExecAsUser) + "\r\nFOR " + GetEventsText();
  return s;
}

std::string TMSDDLTrigger::Body() const {
  return FIsCLR ? "EXTERNAL NAME " + FSQL : FSQL;
}

std::string TMSDDLTrigger::CreateStatement() const {
  std::string text =
      FPrefix + "CREATE TRIGGER " + BracketName(GetName()) + " ON " + OnText() + "\r\nAS\r\n" + Body() + "\r\nGO";
  // CREATE TRIGGER leaves a trigger enabled, so a disabled one needs a second statement after it.
  if (FDisabled)
    AppendStatement(text, "DISABLE TRIGGER " + BracketName(GetName()) + " ON " +
                              (FIsOnServer ? "ALL SERVER" : "DATABASE") + "\r\nGO");
  return text;
}

std::string TMSDDLTrigger::GetAlterStatement(const std::string& name) const {
  // The name is a parameter rather than GetName(), so the caller decides which trigger on the
  // server is addressed.
  return FPrefix + "ALTER TRIGGER " + BracketName(name) + " ON " + OnText() + "\r\nAS\r\n" + Body() + "\r\nGO";
}

std::string TMSDDLTrigger::GetCreateSQL() const {
  std::string text = CreateStatement();
  // Comments are written for database triggers only, in line with kServerBranch, which reads an
  // empty comment for server triggers.
  if (!FIsOnServer && !Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

// The scope is passed in because a drop may have to address the scope as read, not the one now
// set.
std::string TMSDDLTrigger::DropText(const std::string& name, bool onServer) const {
  return "DROP TRIGGER " + BracketName(name) + (onServer ? " ON ALL SERVER" : " ON DATABASE") + "\r\nGO";
}

std::string TMSDDLTrigger::GetDropSQL(const std::string& name) const {
  return DropText(name.empty() ? GetName() : name, FIsOnServer);
}

std::string TMSDDLTrigger::GetExtPropArgs(const std::string& name) const {
  return ExtPropArgs("trigger", name);
}

std::string TMSDDLTrigger::GetAlterSQL(const std::string& name) const {
  // A rename is scripted by GetRenameSQL, which drops the trigger and creates it from the current
  // properties. That already carries the other changes, so nothing is written here.
  if (ChangeList().HasKind(mk::Rename)) return {};
  // ALTER TRIGGER cannot move a trigger between database and server. It is dropped in the scope it
  // was read from and created in the new one; the return skips the rest because GetCreateSQL
  // covers the disabled state and the comment too.
  if (FRead && FIsOnServer != FOnServerAsRead) return DropText(name, FOnServerAsRead) + "\r\n\r\n" + GetCreateSQL();
  std::string text;
  if (AspectChanged(1)) {
    text = GetAlterStatement(name);
    // Written only when the state differs from the server's. A trigger read as enabled and now
    // disabled gets ALTER followed by DISABLE; changing just the body gives ALTER alone. Without a
    // read there is no state to compare with.
    if (FRead && FDisabled != FDisabledAsRead)
      AppendStatement(text, std::string(FDisabled ? "DISABLE" : "ENABLE") + " TRIGGER " + BracketName(name) + " ON " +
                                (FIsOnServer ? "ALL SERVER" : "DATABASE") + "\r\nGO");
  }
  if (AspectChanged(0) && !FIsOnServer) AppendStatement(text, GetCommentSQL(name, false));
  return text;
}

std::string TMSDDLTrigger::GetRenameSQL(const std::string& oldName) const {
  // The drop has to use the scope on the server, which may differ from FIsOnServer if that was
  // changed as well. A trigger never read has only its current scope.
  return DropText(oldName, FRead ? FOnServerAsRead : FIsOnServer) + "\r\n\r\n" + GetCreateSQL();
}

// Fills only uses; usedBy is always returned empty. Both lists are cleared before the first test,
// so an early return does not leave entries from a former call.
void TMSDDLTrigger::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  usedBy.clear();
  uses.clear();
  // kDependencies reads sys.triggers of the database, where a server trigger is not found; a
  // database trigger of the same name would be reported in its place.
  if (!HasDependencies() || FIsOnServer) return;
  TMSDatabase* db = Database();
  if (!db) return;
  try {
    db->RunQuery(kDependencies + NQuoted(GetName()), [&](TDataSet& row) {
      auto info = std::make_unique<TMSDependencyInfo>();
      FillDependencyInfo(*info, RowText(row, "depname"), RowText(row, "depparname"), RowBool(row, "readobj"),
                         RowBool(row, "resultobj"), RowBool(row, "selall"), 0, RowText(row, "deppartype"),
                         RowText(row, "deptype"), RowText(row, "colname"), RowText(row, "depusrname"),
                         RowText(row, "depcolname"));
      uses.push_back(std::move(info));
    });
  } catch (...) {
    // Rows may already have been added when the query fails, so the lists are emptied before the
    // exception goes on and the caller never sees half a result.
    usedBy.clear();
    uses.clear();
    throw;
  }
}

// Appends to FEvents without clearing it, so the caller must have emptied the list. A trigger
// outside a TMSDDLTriggers collection or without a database is left without events.
void TMSDDLTrigger::ReadEvents() {
  TMSDatabase* db = Database();
  auto* coll = dynamic_cast<TMSDDLTriggers*>(GetCollection());
  if (!db || !coll) return;
  db->RunQuery(coll->GetEventsSQL(GetName(), FIsOnServer),
               [this](TDataSet& row) { FEvents.push_back(RowText(row, "type_desc")); });
}

// Writes the fields directly instead of through the setters, which would mark the definition as
// changed. Outside bulk loading it also runs the events query, so RunQuery is entered again from
// within the callback that delivers this row.
void TMSDDLTrigger::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  SetIsSystem(false);
  FDisabled = FDisabledAsRead = RowBool(row, "is_disabled");
  FNotForRepl = RowBool(row, "is_not_for_replication");
  FDefinition = StripLeadingCRLF(RowText(row, "definition"));
  FIsOnServer = FOnServerAsRead = RowBool(row, "onserver");
  FPrefix.clear();
  int64_t principal = 0;
  // Type TA is a CLR trigger, whose text is a path of assembly, class and method. The execution
  // context comes from a different column for each kind, as the query joins separate module views.
  if (RowText(row, "type") != "TA") {
    FIsCLR = false;
    FAssembly.clear();
    FAssemblyClass.clear();
    FAssemblyMethod.clear();
    principal = RowInt(row, "execute_as_principal_id");
    const TField* def = row.FindField("definition");
    // The catalogue gives no definition for an encrypted module, so NULL is taken as encryption.
    // For a readable trigger FSQL stays empty until SplitDefinition fills it.
    FWithEncryption = !def || def->IsNull();
    FSQL = FWithEncryption ? kEncrypted : "";
  } else {
    FIsCLR = true;
    FAssembly = RowText(row, "assembly");
    FAssemblyClass = RowText(row, "assembly_class");
    FAssemblyMethod = RowText(row, "assembly_method");
    principal = RowInt(row, "aexecasid");
    FWithEncryption = false;
    FSQL = BracketPath(FAssembly, FAssemblyClass, FAssemblyMethod);
  }
  FExecAsUser.clear();
  FExecAs = ExecContextOfPrincipal(principal);
  // The user name is needed only for EXECUTE AS a named user; in the other contexts it stays empty
  // as cleared above.
  if (FExecAs == TMSExecContext::msecUser) FExecAsUser = RowText(row, FIsCLR ? "aexecas" : "execas");
  FEvents.clear();
  FRead = true;
  // During a bulk load the collection's DoRefresh reads the events with one query and then splits
  // the definitions, which saves a query per trigger.
  if (IsBulkLoading()) return;
  ReadEvents();
  SplitDefinition();
}

void TMSDDLTrigger::DoRefresh() {
  TMetaItem::DoRefresh();
  auto* coll = dynamic_cast<TMSDDLTriggers*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) throw Exception("The DDL trigger " + GetName() + " belongs to no SQL Server database");
  // Both values are copied before the query because LoadFromDataSet overwrites the fields while
  // rows still arrive. Up to two rows can come, one per scope. A trigger already read takes only
  // the row of its own scope; one never read takes whatever comes, and the last row stays.
  const bool known = FRead;
  const bool scope = FOnServerAsRead;
  int rows = 0;
  db->RunQuery(coll->GetRefreshSQL(GetName(), ""), [&](TDataSet& row) {
    // A trigger of the same name in the other scope is another trigger.
    if (known && RowBool(row, "onserver") != scope) return;
    ++rows;
    LoadFromDataSet(row, false);
  });
  if (rows == 0) throw ENoItem(Format("Item '%s' is not found in collection.", GetName()));
  // Comes after the load, so that the state just read from the server counts as unchanged.
  ResetChangeFlags();
}

void TMSDDLTrigger::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  auto* src = dynamic_cast<const TMSDDLTrigger*>(&source);
  // A source of another type has been handled by the base class as far as possible and adds
  // nothing here.
  if (!src) return;
  FIsOnServer = src->FIsOnServer;
  FIsCLR = src->FIsCLR;
  FWithEncryption = src->FWithEncryption;
  FDisabled = src->FDisabled;
  FNotForRepl = src->FNotForRepl;
  // The as-read values go along with the current ones, so a copy scripts the same differences from
  // the server as its source would.
  FOnServerAsRead = src->FOnServerAsRead;
  FDisabledAsRead = src->FDisabledAsRead;
  FRead = src->FRead;
  FSQL = src->FSQL;
  FExecAsUser = src->FExecAsUser;
  FExecAs = src->FExecAs;
  FDefinition = src->FDefinition;
  FPrefix = src->FPrefix;
  FAssembly = src->FAssembly;
  FAssemblyClass = src->FAssemblyClass;
  FAssemblyMethod = src->FAssemblyMethod;
  FEvents = src->FEvents;
}

// ---------------------------------------------------------------------------------------
// The collection

TMSDDLTriggers::TMSDDLTriggers(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSDDLTrigger>()) {}

// Removes the COLLATE clauses where the compatibility level is too old for them. Level 70 removes
// them; 80 and 90 keep them. Any other level, such as 100, is decided by the server version.
std::string TMSDDLTriggers::Collated(const std::string& sql) const {
  TMSDatabase* db = Database();
  const int level = db ? db->CompatibilityLevel() : 0;
  const bool known = level == 60 || level == 65 || level == 70 || level == 80 || level == 90;
  // A level not read yet (0) counts as a new one.
  if ((level > 0 && level <= 70) || (level != 0 && !known && !IsSQL2000OrLater(ServerVersion())))
    return RemoveCollate(sql);
  return sql;
}

std::string TMSDDLTriggers::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  // The sys views used here exist from SQL Server 2005 on; older servers get an empty query.
  if (!IsSQL2005OrLater(v)) return {};
  std::string db = StringReplace(kDatabaseBranch, "%CMT%", CommentValueText(v));
  if (name.empty()) return Collated(db + " UNION ALL " + kServerBranch);
  // The name filter has to go into both branches, as a WHERE at the end would apply to the server
  // branch alone. The result can hold a database trigger and a server trigger of the same name.
  return Collated(db + " AND o.name = " + NQuoted(name) + " UNION ALL " + kServerBranch +
                  " WHERE o.name = " + NQuoted(name));
}

std::string TMSDDLTriggers::GetEventsSQL(const std::string& name, bool onServer) const {
  // With a name the caller also gives the scope, so one branch is enough and no scope column is
  // needed. Without a name onServer is ignored and both scopes are read.
  if (!name.empty())
    return Collated(std::string(onServer ? kServerEvents : kDatabaseEvents) + (onServer ? " WHERE" : " AND") +
                    " t.name = " + NQuoted(name));
  // Every row names its scope, so that the events of a server trigger never go to a
  // database trigger of the same name.
  return Collated(
      StringReplace(kDatabaseEvents, " AS name FROM", " AS name, CAST(0 AS bit) AS onserver FROM") + " UNION ALL " +
      StringReplace(kServerEvents, " AS name FROM", " AS name, CAST(1 AS bit) AS onserver FROM") + " ORDER BY 3");
}

// The base class loads the triggers first; their events and bodies are completed here afterwards.
// LoadFromDataSet must have emptied the event lists, since the rows below are only appended.
void TMSDDLTriggers::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  TMSDatabase* db = Database();
  // Index of the trigger that took the last row. The query is ordered by name, so the events of
  // one trigger mostly follow each other and the full search is rarely needed. Where two scopes
  // share a name their rows may alternate, and the search then finds the other one.
  int hint = 0;
  db->RunQuery(GetEventsSQL("", false), [&](TDataSet& row) {
    const std::string name = RowText(row, "name");
    const bool onServer = RowBool(row, "onserver");
    auto matches = [&](int i) { return GetItem(i)->GetName() == name && GetItem(i)->IsOnServer() == onServer; };
    int found = -1;
    if (hint >= 0 && hint < Count() && matches(hint)) found = hint;
    for (int i = 0; found < 0 && i < Count(); ++i)
      if (matches(i)) found = i;
    // An event whose trigger is not in the collection is dropped, for instance if the trigger was
    // created between the two queries.
    if (found < 0) return;
    hint = found;
    GetItem(found)->FEvents.push_back(RowText(row, "type_desc"));
  });
  // Runs for triggers without events as well, and after the query has ended.
  for (int i = 0; i < Count(); ++i) GetItem(i)->SplitDefinition();
  // Filling in the events and bodies belongs to loading, so the collection must not end up marked
  // as modified by it.
  SetModified(false);
}
