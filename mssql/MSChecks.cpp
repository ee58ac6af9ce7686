/*
 * Reads a table's check constraints from the catalogue and writes the DDL that creates them.
 * TMSChecks builds the query and receives its rows; a long condition spans several rows, which
 * must arrive in colid order so that later pieces can be added to the item made from the first.
 * TMSCheck keeps the joined raw text beside the condition derived from it, and the DDL puts back
 * the outer brackets that loading removed.
 */
#include "MSChecks.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSProps.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// The condition of a catalogue text: "(cond)" without its outer pair.
std::string ConditionOfText(const std::string& text) {
  std::string t = TrimRight(text);
  // Removes one pair only: "((a)>(0))" becomes "(a)>(0)". The size test leaves a bare "()" as it
  // is.
  if (t.size() >= 3 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  return t;
}

// A field's text as it stands: the pieces of a long text join without losing blanks.
std::string RawText(const TDataSet& row, const std::string& field) {
  // A field that is absent and one that is NULL both give an empty text.
  const TField* f = row.FindField(field);
  return f && !f->IsNull() ? f->AsString() : std::string();
}

}  // namespace

std::string BuildAddCheckDDL(const std::string& name, const std::string& schema, const std::string& table,
                             const std::string& condition, bool notForRepl, bool withCheck, bool disabled) {
  const std::string target = BracketName(schema) + "." + BracketName(table);
  // WITH NOCHECK makes the server accept the constraint without testing the rows already in the
  // table.
  std::string clause = withCheck ? "" : "WITH NOCHECK ";
  clause += "ADD ";
  // Without a name the server picks one itself.
  if (!name.empty()) clause += "CONSTRAINT " + BracketName(name) + " ";
  clause += std::string("CHECK") + (notForRepl ? " NOT FOR REPLICATION" : "") + " (" + condition + ")";
  std::string text = AlterTableStatement(target, clause);
  // ADD has no way to create a check switched off, so a second statement disables it afterwards.
  if (disabled) text += "\r\n\r\n" + AlterTableStatement(target, "NOCHECK CONSTRAINT " + BracketName(name));
  return text;
}

// ---------------------------------------------------------------------------------------
// TMSCheck

void TMSCheck::SetCondition(const std::string& value) {
  // Setting the same text again must not mark a change, or it would lead to a needless script.
  if (value == FCondition) return;
  FCondition = value;
  SetChanged(1);
}

std::string TMSCheck::GetConstraintClause() const {
  const std::string name = ChosenName();
  std::string text = name.empty() ? "" : "CONSTRAINT " + BracketName(name) + " ";
  return text + "CHECK" + (FNotForRepl ? " NOT FOR REPLICATION" : "") + " (" + FCondition + ")";
}

void TMSCheck::AppendConditionPiece(const std::string& piece) {
  FText += piece;
  // Derived again from the whole text, since the outer pair spans the pieces: "(a > " and "0)"
  // give "a > 0" only once joined. FText keeps the blank at the seam, which the trimmed condition
  // has lost.
  FCondition = ConditionOfText(FText);
}

std::string TMSCheck::GetCreateSQL() const {
  std::string text =
      BuildAddCheckDDL(ChosenName(), TableSchema(), TableName(), FCondition, FNotForRepl, FWithCheck, FDisabled);
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty()) text += "\r\n\r\n" + GetCommentSQL(FName, true);
  return text;
}

void TMSCheck::LoadFromDataSet(TDataSet& row, bool) {
  // A continuation row adds only text; the other fields were set by the row with colid 1.
  if (RowInt(row, "colid") > 1) {
    AppendConditionPiece(RawText(row, "text"));
    return;
  }
  // A check has no schema of its own in the row and takes that of its table.
  if (TMSBaseItem* parent = Parent()) FSchema = parent->Schema();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  // The query selects cmt under the same version test, so the two have to change together.
  if (IsSQL2000OrLater(ServerVersion())) FComment = RowText(row, "cmt");
  // Assigned, not appended, so that a repeated refresh starts the text afresh.
  FText = RawText(row, "text");
  FCondition = ConditionOfText(FText);
  FDisabled = RowInt(row, "dsbl") == 1;
  FNotForRepl = RowInt(row, "nrepl") == 1;
}

void TMSCheck::Assign(const TPersistent& source) {
  TMSTableConstraint::Assign(source);
  if (auto* src = dynamic_cast<const TMSCheck*>(&source)) {
    FCondition = src->FCondition;
    FText = src->FText;
    FWithCheck = src->FWithCheck;
    FDisabled = src->FDisabled;
    FNotForRepl = src->FNotForRepl;
  }
}

// ---------------------------------------------------------------------------------------
// TMSChecks

void TMSChecks::SetItems(int index, const TMSCheck& check) {
  TMSCheck* target = GetItems(index);
  if (target != &check) target->Assign(check);
}

std::string TMSChecks::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  // In bulk mode one query reads the checks of all tables; the table and owner names are then
  // selected too, and lead the sort order.
  const bool bulk = IsOwnerListRefreshing();
  // A condition longer than one syscomments row arrives in several rows, in colid order.
  std::string sql =
      "SELECT o.id, o.name, c.text, c.colid, ObjectProperty(o.id, 'CnstIsDisabled') AS dsbl, ObjectProperty(o.id, "
      "'CnstIsNotRepl') AS nrepl";
  if (IsSQL2000OrLater(v)) sql += ", " + CommentValueText(v) + " AS cmt";
  if (bulk) sql += ", t.name AS tblname, u.name AS uname";
  sql += " FROM sysobjects o INNER JOIN syscomments c ON o.id = c.id";
  // The join helpers return text that starts with " JOIN", hence the bare " INNER" in front.
  sql += " INNER" + ObjectJoinText(v, "t", "o.parent_obj");
  sql += " INNER" + SchemaJoinText(v, "u", "t");
  // This is an outer join, so checks without a comment stay in the result.
  if (IsSQL2000OrLater(v)) sql += CommentJoinText(v, "o.id", "", 0);
  if (bulk) {
    sql += " WHERE o.xtype = 'C' ORDER BY t.name, u.name, o.name, c.colid";
  } else {
    TMSBaseItem* owner = ParentItem();
    sql += " WHERE t.name = " + NQuoted(owner ? owner->GetName() : std::string()) +
           " AND u.name = " + NQuoted(owner ? owner->Schema() : std::string());
    if (!name.empty())
      sql += " AND o.name = " + NQuoted(name) + " ORDER BY c.colid";
    else
      sql += " AND o.xtype = 'C' ORDER BY o.name, c.colid";
  }
  return sql + " OPTION (ROBUST PLAN)";
}

TMSBaseObject* TMSChecks::LoadItemFromDataSet(TDataSet& row, bool namesOnly) {
  // A further piece of the item just read. With names only its text is skipped, but the item is
  // still returned, so the row does not create a second one.
  if (RowInt(row, "colid") > 1 && LastMerged && LastMerged->Name() == RowText(row, "Name")) {
    if (!namesOnly) static_cast<TMSCheck*>(LastMerged)->AppendConditionPiece(RawText(row, "text"));
    return LastMerged;
  }
  return TMSBaseSubObjCollection::LoadItemFromDataSet(row, namesOnly);
}

void TMSChecks::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSChecks*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseSubObjCollection::Assign(source);
}

const TPropTable* TMSCheck::Published() const {
  using C = TMSCheck;
  using namespace msprops;
  // Built once, on the first call, and shared by all instances, so it must not depend on the state
  // of one object.
  static const TPropTable table(TMSTableConstraint::Published(),
                                {
                                    Comment<C>(),
                                    Str<C>("Condition", &C::Condition, &C::SetCondition),
                                    Bool<C>("Disabled", &C::Disabled, &C::SetDisabled),
                                    Bool<C>("NotForRepl", &C::NotForRepl, &C::SetNotForRepl),
                                    Bool<C>("WithCheck", &C::WithCheck, &C::SetWithCheck),
                                });
  return &table;
}
