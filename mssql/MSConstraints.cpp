/*
 * Builds the ALTER TABLE statements that drop, enable and disable a table constraint, addressed
 * through its parent table. The setters record a change under aspect 1 (definition) or 2
 * (enforcement), and GetAlterSQL turns these marks into a drop and create or into the smaller
 * statements. The derived class supplies the prefix of server-made names.
 */
#include "MSConstraints.h"

#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "TextUtils.h"

std::string AlterTableStatement(const std::string& table, const std::string& clause) {
  return "ALTER TABLE " + table + "\r\n" + clause + "\r\nGO";
}

void TMSTableConstraint::SetNotForRepl(bool value) {
  if (value == FNotForRepl) return;
  FNotForRepl = value;
  SetChanged(1);
}

void TMSTableConstraint::SetDisabled(bool value) {
  if (value == FDisabled) return;
  FDisabled = value;
  SetChanged(2);
}

std::string TMSTableConstraint::TableSchema() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->Schema() : Schema();
}

std::string TMSTableConstraint::TableName() const {
  TMSBaseItem* parent = Parent();
  return parent ? parent->GetName() : std::string();
}

std::string TMSTableConstraint::TableTarget() const {
  return BracketName(TableSchema()) + "." + BracketName(TableName());
}

// If SystemNamePrefix() gives "CK__" and the table is Orders, "CK__Orders__Qty" passes, while
// "CK__Orders__" alone fails because something must follow the prefix. The comparison is case
// sensitive.
bool TMSTableConstraint::HasSystemName() const {
  const std::string prefix = SystemNamePrefix() + TableName() + "__";
  return FName.size() > prefix.size() && FName.compare(0, prefix.size(), prefix) == 0;
}

std::string TMSTableConstraint::ChosenName() const {
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty()) return FName;
  // A disabled constraint keeps even a server-made name, because GetAfterCreateSQL refers to it by
  // FName.
  if (HasSystemName() && !FDisabled) return {};
  return FName;
}

std::string TMSTableConstraint::GetAlterSQL(const std::string& name) const {
  // This return comes first, so a pending enforcement or comment change adds no statement of its
  // own here.
  if (AspectChanged(1)) return GetDropSQL(name) + "\r\n\r\n" + GetCreateSQL();
  std::string text;
  if (AspectChanged(2))
    text = AlterTableStatement(TableTarget(),
                               (FDisabled ? "NOCHECK CONSTRAINT " : "CHECK CONSTRAINT ") + BracketName(FName));
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) {
    const std::string comment = GetCommentSQL(name, false);
    if (!comment.empty()) text += (text.empty() ? "" : "\r\n\r\n") + comment;
  }
  return text;
}

std::string TMSTableConstraint::GetDropSQL(const std::string& name) const {
  return AlterTableStatement(TableTarget(), "DROP CONSTRAINT " + BracketName(name.empty() ? FName : name));
}

std::string TMSTableConstraint::GetAfterCreateSQL() const {
  if (!FDisabled) return {};
  return AlterTableStatement(TableTarget(), "NOCHECK CONSTRAINT " + BracketName(FName));
}

std::string TMSTableConstraint::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return "'" + (db ? db->GetOwnerWord() : std::string("schema")) + "', " + NQuoted(TableSchema()) + ", 'table', " +
         NQuoted(TableName()) + ", 'constraint', " + NQuoted(name);
}
