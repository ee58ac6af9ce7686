#pragma once
// What the check constraints and the foreign keys of a SQL Server table share: whether
// the constraint is enforced (NOCHECK), NOT FOR REPLICATION and WITH NOCHECK on adding,
// the choice whether its name is written (a name the server made is left to it), and the
// ALTER TABLE statements that drop, disable and enable it.
//
// Threads: as the database that holds the table.
#include <string>

#include "MSBase.h"

// "ALTER TABLE <table>\r\n<clause>\r\nGO".
std::string AlterTableStatement(const std::string& table, const std::string& clause);

class TMSTableConstraint : public TMSBaseSubItem {
 public:
  std::string ClassName() const override { return "TMSTableConstraint"; }

  bool Disabled() const { return FDisabled; }
  bool NotForRepl() const { return FNotForRepl; }
  // Existing rows are tested when the constraint is added (not read from the catalogue).
  bool WithCheck() const { return FWithCheck; }
  void SetDisabled(bool value);
  void SetNotForRepl(bool value);
  void SetWithCheck(bool value) { FWithCheck = value; }

  // "<prefix><table>__...": a name the server made.
  bool HasSystemName() const;
  // [schema].[table] of the owning table.
  std::string TableTarget() const;
  std::string TableSchema() const;
  std::string TableName() const;

  // A definition change drops and adds the constraint; the enforcement alone is NOCHECK
  // or CHECK CONSTRAINT; the comment follows.
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  // NOCHECK CONSTRAINT for a disabled constraint.
  std::string GetAfterCreateSQL() const override;
  std::string GetExtPropArgs(const std::string& name) const override;

 protected:
  virtual const char* SystemNamePrefix() const = 0;
  // The name written: needed by a comment and by NOCHECK; a name the server made is left out.
  std::string ChosenName() const;
  bool FDisabled = false, FNotForRepl = false, FWithCheck = true;
};
