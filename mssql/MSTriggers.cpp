/*
 * Scripts the triggers of a table or view on SQL Server and reads them back from the system
 * tables. GetRefreshSQL builds the query whose rows LoadFromDataSet reads, and ParseDefinition
 * then splits the raw text into the prefix before CREATE and the body after AS. Servers before
 * 2005 hand out that text in numbered pieces, so the pieces after the second must be fetched and
 * appended before parsing. In the other direction Spec gathers the fields into a plain structure
 * that BuildTriggerDDL turns into a script. Setters record changes by aspect, and GetAlterSQL uses
 * the aspects to choose which statements to write.
 */
#include "MSTriggers.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSProps.h"
#include "MSTables.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// A missing column and a null both give an empty string, so callers that must recognise a null ask
// IsNullField. The value itself is passed on as read, because a piece of trigger text can end in
// blanks that belong to the code.
std::string RawText(const TDataSet& row, const std::string& field) {
  const TField* f = row.FindField(field);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

bool IsNullField(const TDataSet& row, const std::string& field) {
  const TField* f = row.FindField(field);
  return !f || f->IsNull();
}

// The body after AS: blank lines before it and white space behind it go, and so do the
// blanks between AS and a body that begins on the same line.
std::string BodyText(const std::string& afterAs) {
  size_t i = 0;
  while (i < afterAs.size() && (afterAs[i] == ' ' || afterAs[i] == '\t')) ++i;
  // For " SELECT 1" the loop stops at S and the leading blank is cut. For "\r\n  SELECT 1" it
  // stops at the line break, so the whole string goes to TrimBlankLines and the indent of the
  // first code line is not cut here.
  const bool sameLine = i < afterAs.size() && afterAs[i] != '\r' && afterAs[i] != '\n';
  return TrimBlankLines(sameLine ? afterAs.substr(i) : afterAs);
}

// True while the list that holds the owner is read as a whole.
bool OwnerListRefreshing(const TMSBaseSubObjCollection& triggers) {
  return triggers.IsOwnerListRefreshing();
}

}  // namespace

std::string TriggerEventsText(TMSTriggerEvents events) {
  std::string text;
  if (events & TriggerEvent(TMSTriggerEvent::msteInsert)) text += "INSERT, ";
  if (events & TriggerEvent(TMSTriggerEvent::msteUpdate)) text += "UPDATE, ";
  if (events & TriggerEvent(TMSTriggerEvent::msteDelete)) text += "DELETE, ";
  // Each event adds a trailing comma and blank, so two characters go: "INSERT, DELETE, " becomes
  // "INSERT, DELETE". With no event set the text stays empty, and the check keeps the size from
  // wrapping below zero.
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

std::string TriggerEnableSQL(int version, const std::string& schema, const std::string& triggerName,
                             const std::string& ownerName, bool onView, bool disable) {
  const std::string owner = BracketName(schema) + "." + BracketName(ownerName);
  const char* verb = disable ? "DISABLE TRIGGER " : "ENABLE TRIGGER ";
  // ALTER TABLE works for tables on old and new servers alike, so the version matters for views
  // alone. In this form the trigger name carries no schema, since the table already fixes it.
  if (!onView) return "ALTER TABLE " + owner + "\r\n" + verb + BracketName(triggerName) + "\r\nGO";
  if (!IsSQL2005OrLater(version))
    throw Exception("The trigger " + BracketName(triggerName) + " of the view " + owner + " cannot be " +
                    (disable ? "disabled" : "enabled") + ": SQL Server before 2005 has no statement for it");
  return verb + BracketName(schema) + "." + BracketName(triggerName) + " ON " + owner + "\r\nGO";
}

// Clauses are added in the order T-SQL demands: WITH options, FOR or INSTEAD OF with the events,
// WITH APPEND, NOT FOR REPLICATION, then AS and the body. Moving one of them makes the statement
// invalid.
std::string BuildTriggerDDL(const TMSDatabase* database, const TMSTriggerSpec& s) {
  // Without a database the version checks below work on 0.
  const int version = database ? database->GetServerVersion() : 0;
  std::string options;
  if (s.WithEncryption) options = "WITH ENCRYPTION";
  // EXECUTE AS shares one WITH list with ENCRYPTION: both give "WITH ENCRYPTION, EXECUTE AS ...",
  // and without encryption it starts the list itself as "WITH EXECUTE AS ...".
  if (IsSQL2005OrLater(version))
    options += (options.empty() ? "WITH " : ", ") + std::string("EXECUTE AS ") + ExecuteAsText(s.ExecAs, s.ExecAsUser);
  if (!options.empty()) options += "\r\n";
  options += (s.InsteadOf ? "INSTEAD OF " : "FOR ") + s.EventsText;
  if (s.WithAppend) options += "\r\nWITH APPEND";
  if (s.NotForRepl) options += "\r\nNOT FOR REPLICATION";
  // A CLR trigger has no T-SQL body: its Body holds the bracketed assembly, class and method path,
  // which becomes valid after AS through EXTERNAL NAME.
  const std::string body = (s.IsCLR && IsSQL2005OrLater(version) ? "EXTERNAL NAME " : "") + s.Body;
  std::string text = s.Prefix + "CREATE TRIGGER " + BracketName(s.Schema) + "." + BracketName(s.Name) + " ON " +
                     BracketName(s.Schema) + "." + BracketName(s.TableName) + "\r\n" + options + "\r\nAS\r\n" + body +
                     "\r\nGO";
  // The disabling statement goes in its own batch after GO, because a trigger's body runs to the
  // end of its batch. For a view on a server before 2005 this call throws, so no script is
  // returned at all.
  if (s.Disabled) text += "\r\n\r\n" + TriggerEnableSQL(version, s.Schema, s.Name, s.TableName, s.OnView, true);
  return text;
}

std::string GetDefinitionChunksSQL(const TMSTriggers& triggers, const std::string& name, const std::string& schema) {
  // From 2005 on the definition arrives whole in one column, so there are no pieces to ask for.
  // Both callers test the version first and do not run this empty string.
  if (IsSQL2005OrLater(triggers.ServerVersion())) return {};
  const bool bulk = OwnerListRefreshing(triggers);
  std::string sql = "SELECT c.text";
  // The extra columns tell the caller which trigger a row belongs to. A load of one trigger needs
  // none, as its query is limited to that name.
  if (bulk)
    sql += ", o.name, po.name AS tbl, u.name AS owner";
  else if (triggers.Refreshing)
    sql += ", o.name";
  // Pieces 1 and 2 already come with the main row as sql and sql2, so this starts at colid 3.
  // Changing either side alone would lose or double a piece of the text.
  sql +=
      " FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysobjects po ON po.id = o.parent_obj "
      "INNER JOIN sysusers u ON u.uid = po.uid WHERE c.colid > 2";
  if (!bulk) {
    TMSBaseItem* owner = triggers.ParentItem();
    // The schema argument counts just when there is no parent item; otherwise the parent's own
    // schema is used.
    sql += " AND po.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : schema);
  }
  if (!name.empty())
    sql += " AND o.name = " + NQuoted(name) + " ORDER BY c.colid";
  else
    sql += " AND o.type = 'TR' ORDER BY c.colid";
  return sql + " OPTION (ROBUST PLAN)";
}

// ---------------------------------------------------------------------------------------
// TMSTrigger

#define TV_TRIGGER_SETTER(Name, Type, Member, Aspect) \
  void TMSTrigger::Set##Name(Type value) {            \
    if (value == Member) return;                      \
    Member = value;                                   \
    SetChanged(Aspect);                               \
  }
// Each generated setter returns early on an equal value, so writing the same value again marks
// nothing as changed. Aspect 1 makes GetAlterSQL write a full ALTER TRIGGER, while aspect 2, used
// for Disabled, needs no more than an enable or disable statement.
TV_TRIGGER_SETTER(TrigType, TMSTriggerType, FTrigType, 1)
TV_TRIGGER_SETTER(Events, TMSTriggerEvents, FEvents, 1)
TV_TRIGGER_SETTER(SQL, const std::string&, FSQL, 1)
TV_TRIGGER_SETTER(NotForRepl, bool, FNotForRepl, 1)
TV_TRIGGER_SETTER(WithEncryption, bool, FWithEncryption, 1)
TV_TRIGGER_SETTER(IsCLR, bool, FIsCLR, 1)
TV_TRIGGER_SETTER(ExecAs, TMSExecContext, FExecAs, 1)
TV_TRIGGER_SETTER(ExecAsUser, const std::string&, FExecAsUser, 1)
TV_TRIGGER_SETTER(Disabled, bool, FDisabled, 2)
#undef TV_TRIGGER_SETTER

bool TMSTrigger::OwnerIsView() const {
  // A parent that is not a TMSTable counts as a view, and a trigger without a parent is treated as
  // one on a table. The answer decides the enable syntax and the level name in GetExtPropArgs.
  TMSBaseItem* parent = Parent();
  return parent && !dynamic_cast<TMSTable*>(parent);
}

std::string TMSTrigger::OwnerName() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->GetName() : std::string();
}

TMSTriggerSpec TMSTrigger::Spec(bool forAlter) const {
  TMSTriggerSpec s;
  s.Name = FName;
  s.Schema = FSchema;
  s.TableName = OwnerName();
  s.EventsText = GetEventsText();
  s.Body = FSQL;
  s.ExecAsUser = FExecAsUser;
  // The prefix is left out for ALTER so that the built text begins exactly with CREATE, which
  // GetAlterTriggerSQL relies on; it puts the prefix back itself.
  s.Prefix = forAlter ? std::string() : FPrefix;
  s.InsteadOf = SupportsInsteadOfTriggers(ServerVersion()) && FTrigType == TMSTriggerType::msttInsteadOf;
  s.WithEncryption = FWithEncryption;
  s.Disabled = FDisabled;
  // ALTER TRIGGER has no WITH APPEND clause, so the option goes into a CREATE script alone.
  s.WithAppend = forAlter ? false : FWithAppend;
  s.NotForRepl = FNotForRepl;
  s.IsCLR = FIsCLR;
  s.ExecAs = FExecAs;
  s.OnView = OwnerIsView();
  return s;
}

std::string TMSTrigger::GetCreateSQL() const {
  // The server keeps no readable text of an encrypted trigger: a script cannot make it again.
  if (IsUnreadable())
    return "/* The trigger " + BracketName(FSchema) + "." + BracketName(FName) +
           " is encrypted: its text cannot be read and it is not scripted. */\r\nGO";
  std::string text = BuildTriggerDDL(Database(), Spec(false));
  // Extended properties, which hold the comment, exist from SQL Server 2000 on. A comment of white
  // space alone counts as none.
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty()) text += "\r\n\r\n" + GetCommentSQL(FName, true);
  return text;
}

std::string TMSTrigger::GetAlterTriggerSQL() const {
  if (IsUnreadable())
    throw Exception("The trigger " + BracketName(FSchema) + "." + BracketName(FName) +
                    " is encrypted: its text cannot be read, so it cannot be altered without a new text");
  std::string text = BuildTriggerDDL(Database(), Spec(true));
  // Replaces the seven characters of "CREATE " at the start, so "CREATE TRIGGER" becomes "ALTER
  // TRIGGER". Text before CREATE would be overwritten instead, which is why the prefix is added
  // afterwards.
  text.replace(0, 7, "ALTER ");
  return FPrefix + text;
}

std::string TMSTrigger::GetAlterSQL(const std::string& name) const {
  std::string text;
  // A full ALTER needs the readable text and throws for an encrypted trigger. Switching such a
  // trigger on or off does not need the text, so a change of aspect 2 alone still gives a
  // statement.
  if (AspectChanged(1))
    text = GetAlterTriggerSQL();
  else if (AspectChanged(2))
    text = TriggerEnableSQL(ServerVersion(), FSchema, name, OwnerName(), OwnerIsView(), FDisabled);
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) {
    const std::string comment = GetCommentSQL(name, false);
    if (!comment.empty()) text += (text.empty() ? "" : "\r\n\r\n") + comment;
  }
  return text;
}

std::string TMSTrigger::GetDropSQL(const std::string& name) const {
  return "DROP TRIGGER " + BracketName(FSchema) + "." + BracketName(name.empty() ? FName : name) + "\r\nGO";
}

std::string TMSTrigger::GetAfterCreateSQL() const {
  // An unreadable trigger is not created by GetCreateSQL, so there would be nothing to disable.
  if (!FDisabled || IsUnreadable()) return {};
  return TriggerEnableSQL(ServerVersion(), FSchema, FName, OwnerName(), OwnerIsView(), true);
}

std::string TMSTrigger::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  // Builds three pairs of level type and name from the outside in: schema, then table or view,
  // then trigger. The server finds the object by this whole path, so the middle type must match
  // the real owner.
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(FSchema) + ", " +
         (OwnerIsView() ? "'view'" : "'table'") + ", " + NQuoted(OwnerName()) + ", 'trigger', " + NQuoted(name);
}

void TMSTrigger::AppendDefinitionChunk(TDataSet& row) {
  // Pieces are joined with nothing between them, so they must arrive in colid order, which the
  // ORDER BY of the chunk query provides.
  if (!FWithEncryption) FDefinition += RawText(row, "text");
}

void TMSTrigger::ParseDefinition() {
  // Leaves before FSQL is cleared, so the external name of a CLR trigger and the placeholder body
  // of an encrypted one survive the call.
  if (FIsCLR || FWithEncryption) return;
  FSQL.clear();
  // Words are searched in the upper-case copy but cut from the original, so both must have the
  // same length. FindSQLWord gives 1-based positions, with 0 or less for not found.
  const std::string upper = UpperCase(FDefinition);
  const int create = FindSQLWord(upper, "CREATE", true, false);
  // Keeps what stands before CREATE, such as a comment. With "-- x\r\nCREATE" the word is at 7, so
  // the first 6 characters, line break included, become the prefix.
  FPrefix = create > 0 ? DeleteLeadingBlankLines(FDefinition.substr(0, static_cast<size_t>(create - 1))) : "";
  const int as = FindSQLWord(upper, "AS", true, false);
  if (as <= 0) return;
  if (IsSQL2005OrLater(ServerVersion())) {
    // The AS of EXECUTE AS is not the one before the body.
    int last = as - 1;  // 1-based position of the last visible character before AS
    while (last > 0 && static_cast<unsigned char>(FDefinition[static_cast<size_t>(last - 1)]) <= 32) --last;
    // For "EXECUTE AS OWNER AS ..." the first AS is at 9 and the last visible character before it
    // at 7, so characters 0 to 6 are compared with EXECUTE. A match means the search goes on
    // behind this AS, from offset 10.
    if (last >= 7 && SameText(FDefinition.substr(static_cast<size_t>(last - 7), 7), "EXECUTE")) {
      const size_t after = static_cast<size_t>(as - 1 + 2);
      const int next = FindSQLWord(upper.substr(after), "AS", true, false);
      if (next > 0) FSQL = BodyText(FDefinition.substr(after + static_cast<size_t>(next - 1) + 2));
    }
  }
  if (FSQL.empty()) FSQL = BodyText(FDefinition.substr(static_cast<size_t>(as - 1 + 2)));
}

void TMSTrigger::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  // A trigger lives in the schema of its table or view, so the schema comes from the parent and
  // not from the row.
  if (TMSBaseItem* parent = Parent()) FSchema = parent->Schema();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) FComment = RowText(row, "cmt");
  FEvents = 0;
  FIsCLR = false;
  FExecAsUser.clear();
  FAssembly.clear();
  FClass.clear();
  FMethod.clear();
  // The same object can be loaded again, and the text pieces are appended to this field; without
  // clearing it a second load would double the text.
  FDefinition.clear();
  FSQL.clear();
  FPrefix.clear();
  FMorePieces = false;
  auto addEvent = [this](TMSTriggerEvent e) { FEvents = static_cast<TMSTriggerEvents>(FEvents | TriggerEvent(e)); };
  if (IsSQL2005OrLater(v)) {
    FDisabled = RowBool(row, "is_disabled");
    // The column is is_first of a joined event row, and it is 0 for most triggers that do handle
    // the event. What counts is whether the row exists, so the test is for null and not for the
    // value.
    if (!IsNullField(row, "ins")) addEvent(TMSTriggerEvent::msteInsert);
    if (!IsNullField(row, "upd")) addEvent(TMSTriggerEvent::msteUpdate);
    if (!IsNullField(row, "dlt")) addEvent(TMSTriggerEvent::msteDelete);
    FNotForRepl = RowBool(row, "is_not_for_replication");
    FDefinition = StripLeadingCRLF(TrimRight(RawText(row, "definition")));
    FTrigType = RowBool(row, "is_instead_of_trigger") ? TMSTriggerType::msttInsteadOf : TMSTriggerType::msttAfter;
    int64_t principal = 0;
    std::string userName;
    // The query joins the module text for type TR alone, so a CLR trigger (TA) has a null
    // definition too. It needs its own branch, or it would be taken for encrypted.
    if (RowText(row, "type") != "TA") {
      FWithEncryption = IsNullField(row, "definition");
      principal = RowInt(row, "execute_as_principal_id");
      userName = RowText(row, "execas");
    } else {
      FIsCLR = true;
      FAssembly = RowText(row, "assembly");
      FClass = RowText(row, "assembly_class");
      FMethod = RowText(row, "assembly_method");
      principal = RowInt(row, "aexecasid");
      userName = RowText(row, "aexecas");
      FWithEncryption = false;
      FSQL = BracketName(FAssembly);
      // The path grows from the left: assembly, then class, then method. A method is added only
      // below a class, since the name would otherwise have a gap.
      if (!FClass.empty()) {
        FSQL += "." + BracketName(FClass);
        if (!FMethod.empty()) FSQL += "." + BracketName(FMethod);
      }
    }
    // The catalog stores -2 for OWNER and null for CALLER; the test for 0 relies on RowInt reading
    // null as 0. Other ids name a user, and a trigger made with EXECUTE AS SELF also comes back
    // this way, because the server stores the id of that user.
    if (principal == -2) {
      FExecAs = TMSExecContext::msecOwner;
    } else if (principal == 0) {
      FExecAs = TMSExecContext::msecCaller;
    } else {
      FExecAs = TMSExecContext::msecUser;
      FExecAsUser = userName;
    }
  } else {
    FDisabled = RowInt(row, "dsbl") == 1;
    if (RowInt(row, "ins") == 1) addEvent(TMSTriggerEvent::msteInsert);
    if (RowInt(row, "upd") == 1) addEvent(TMSTriggerEvent::msteUpdate);
    if (RowInt(row, "dlt") == 1) addEvent(TMSTriggerEvent::msteDelete);
    FNotForRepl = RowInt(row, "nrpl") == 1;
    FWithEncryption = RowBool(row, "encrypted");
    // The first piece keeps its trailing blanks when more pieces follow: they are part
    // of the text.
    FMorePieces = !IsNullField(row, "sql2") && !FWithEncryption;
    const std::string first = RawText(row, "sql");
    FDefinition = StripLeadingCRLF(FMorePieces ? first : TrimRight(first));
    if (FMorePieces) FDefinition += RawText(row, "sql2");
    FTrigType =
        IsSQL2000OrLater(v) && RowInt(row, "instead") == 1 ? TMSTriggerType::msttInsteadOf : TMSTriggerType::msttAfter;
    FExecAs = TMSExecContext::msecCaller;
  }
  // The server rows carry nothing about WITH APPEND, so a loaded trigger starts without it.
  FWithAppend = false;
  FReadEncrypted = FWithEncryption;
  if (FWithEncryption) FSQL = kEncryptedBody;

  auto* triggers = dynamic_cast<TMSTriggers*>(GetCollection());
  const bool largerLoad = triggers && (triggers->Refreshing || OwnerListRefreshing(*triggers));
  // During a larger load the text may still lack pieces, so it is left raw here; DoRefresh parses
  // after appending them. An encrypted trigger has nothing to parse.
  if (largerLoad || FWithEncryption) return;
  // A single trigger fetches its remaining pieces with its own query, and just when a second piece
  // exists, since without one there can be no third.
  if (!IsSQL2005OrLater(v) && FMorePieces && triggers && Database())
    Database()->RunQuery(GetDefinitionChunksSQL(*triggers, FName, FSchema),
                         [this](TDataSet& r) { AppendDefinitionChunk(r); });
  ParseDefinition();
}

void TMSTrigger::Assign(const TPersistent& source) {
  TMSBaseSubItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSTrigger*>(&source)) {
    FDisabled = src->FDisabled;
    FEvents = src->FEvents;
    FTrigType = src->FTrigType;
    FNotForRepl = src->FNotForRepl;
    FSQL = src->FSQL;
    FWithAppend = src->FWithAppend;
    FWithEncryption = src->FWithEncryption;
    FReadEncrypted = src->FReadEncrypted;
  }
}

// ---------------------------------------------------------------------------------------
// TMSTriggers

std::string TMSTriggers::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  const bool bulk = IsOwnerListRefreshing();
  const std::string bulkColumns = bulk ? ", t.name AS tblname, u.name AS uname" : "";
  std::string sql;
  // Both branches use the same aliases for the events, but with different meaning: here null means
  // the event is absent, while the older query gives 1 or 0. LoadFromDataSet must branch on the
  // version in the same way. The inner join on parent_id drops database-level triggers, which have
  // no parent object.
  if (IsSQL2005OrLater(v)) {
    sql =
        "SELECT o.object_id AS id, o.name, o.type, o.is_disabled, o.is_not_for_replication, o.is_instead_of_trigger, "
        "c.definition, c.execute_as_principal_id, ue.name AS execas, ei.is_first AS ins, eu.is_first AS upd, "
        "ed.is_first AS dlt, " +
        CommentValueText(v) +
        " AS cmt, a.name AS assembly, am.assembly_class, am.assembly_method, am.execute_as_principal_id AS aexecasid, "
        "ue2.name AS aexecas" +
        bulkColumns +
        " FROM sys.triggers o INNER JOIN sys.objects t ON t.object_id = o.parent_id INNER JOIN sys.schemas u ON "
        "t.schema_id = u.schema_id LEFT OUTER JOIN sys.trigger_events ei ON ei.object_id = o.object_id AND ei.type = "
        "1 LEFT OUTER JOIN sys.trigger_events eu ON eu.object_id = o.object_id AND eu.type = 2 LEFT OUTER JOIN "
        "sys.trigger_events ed ON ed.object_id = o.object_id AND ed.type = 3 LEFT OUTER JOIN sys.sql_modules c ON "
        "o.type = 'TR' AND o.object_id = c.object_id LEFT OUTER JOIN sys.database_principals ue ON ue.principal_id = "
        "c.execute_as_principal_id LEFT OUTER JOIN sys.assembly_modules am ON o.type = 'TA' AND o.object_id = "
        "am.object_id LEFT OUTER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
        "sys.database_principals ue2 ON ue2.principal_id = am.execute_as_principal_id LEFT OUTER JOIN "
        "sys.extended_properties p ON p.major_id = o.object_id AND p.name = 'MS_Description'";
  } else {
    // An encrypted text is replaced with '' in both pieces, so sql2 is then not null.
    // LoadFromDataSet therefore also checks the encryption flag before it concludes that more
    // pieces follow.
    sql =
        "SELECT o.id, o.name, ObjectProperty(o.id, 'ExecIsUpdateTrigger') AS upd, ObjectProperty(o.id, "
        "'ExecIsDeleteTrigger') AS dlt, ObjectProperty(o.id, 'ExecIsInsertTrigger') AS ins, ObjectProperty(o.id, "
        "'ExecIsAfterTrigger') AS after, ObjectProperty(o.id, 'ExecIsTriggerDisabled') AS dsbl, c.encrypted, CASE "
        "WHEN (o.status & 4096) <> 0 THEN 1 ELSE 0 END AS nrpl, CASE WHEN c.encrypted = '1' THEN '' ELSE c.text END "
        "AS sql, CASE WHEN c.encrypted = '1' THEN '' ELSE c2.text END AS sql2";
    if (IsSQL2000OrLater(v))
      sql += ", " + CommentValueText(v) + " AS cmt, ObjectProperty(o.id, 'ExecIsInsteadOfTrigger') AS instead";
    sql += bulkColumns;
    sql +=
        " FROM sysobjects o LEFT OUTER JOIN syscomments c ON o.id = c.id AND c.colid = 1 LEFT OUTER JOIN syscomments "
        "c2 ON o.id = c2.id AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysobjects t ON t.id = o.parent_obj "
        "INNER JOIN sysusers u ON t.uid = u.uid";
    if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "o.id", "", 0);
  }
  if (bulk) {
    // sysobjects holds constraints and other objects with a parent too, so they must be filtered
    // out by type; sys.triggers in the newer query holds triggers alone.
    if (!IsSQL2005OrLater(v)) sql += " WHERE o.xtype = 'TR'";
    sql += " ORDER BY t.name, u.name, o.name";
  } else {
    TMSBaseItem* owner = ParentItem();
    sql += " WHERE t.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : std::string());
    if (!name.empty())
      sql += " AND o.name = " + NQuoted(name);
    else if (!IsSQL2005OrLater(v))
      sql += " AND o.xtype = 'TR'";
  }
  return sql + " OPTION (ROBUST PLAN)";
}

void TMSTriggers::DoRefresh() {
  // The items must be loaded first, then completed with their further pieces, and parsed last.
  // Parsing earlier would cut the body off at the end of the second piece.
  TMSBaseSubObjCollection::DoRefresh();
  if (Count() == 0) return;
  TMSDatabase* db = Database();
  if (db && !IsSQL2005OrLater(ServerVersion())) {
    int hint = 0;
    // Rows are ordered by colid and not by trigger, so piece 3 of each trigger comes before piece
    // 4 of the first one. Each row is therefore matched by name, starting near the last hit; the
    // name column is there only while one of the refresh flags is set. Rows without a matching
    // item are skipped.
    db->RunQuery(GetDefinitionChunksSQL(*this, "", ""), [&](TDataSet& row) {
      const int at = IndexOfMetaItemNear(*this, RowText(row, "name"), "", hint);
      if (at < 0) return;
      hint = at;
      GetItem(at)->AppendDefinitionChunk(row);
    });
  }
  for (int i = 0; i < Count(); ++i) GetItem(i)->ParseDefinition();
}

void TMSTriggers::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSTriggers*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseSubObjCollection::Assign(source);
}

const TPropTable* TMSTrigger::Published() const {
  using T = TMSTrigger;
  using namespace msprops;
  // Built once on the first call and shared by all triggers, so it holds accessors and no values.
  // Writing goes through the setters, so a property changed this way is marked as changed just
  // like one set in code.
  static const TPropTable table(
      TMSBaseSubItem::Published(),
      {
          Comment<T>(),
          Enum<TMSTriggerType, T>("TrigType", {"msttAfter", "msttInsteadOf"}, &T::TrigType, &T::SetTrigType),
          Set<TMSTriggerEvents, T>("Events", {"msteInsert", "msteUpdate", "msteDelete"}, &T::Events, &T::SetEvents),
          Str<T>("SQL", &T::SQL, &T::SetSQL),
          Bool<T>("Disabled", &T::Disabled, &T::SetDisabled),
          Bool<T>("NotForRepl", &T::NotForRepl, &T::SetNotForRepl),
          Bool<T>("WithAppend", &T::WithAppend, &T::SetWithAppend),
          Bool<T>("WithEncryption", &T::WithEncryption, &T::SetWithEncryption),
          Bool<T>("IsCLR", &T::IsCLR, &T::SetIsCLR),
          Enum<TMSExecContext, T>("ExecAs", {"msecCaller", "msecSelf", "msecOwner", "msecUser"}, &T::ExecAs,
                                  &T::SetExecAs),
          Str<T>("ExecAsUser", &T::ExecAsUser, &T::SetExecAsUser),
      });
  return &table;
}
