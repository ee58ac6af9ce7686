#pragma once
// DDL triggers of SQL Server 2005 and later, on the database (ON DATABASE) or on the whole
// server (ON ALL SERVER), in T-SQL or bound to a CLR method: their events, options, body
// and the text that stood before CREATE in the stored definition, and the scripts that
// create, alter, drop and comment them. The database's collection reads the database's
// own triggers and the server's together, only from SQL Server 2005 on. Same thread rules
// as the database.
#include <string>
#include <vector>

#include "MSBase.h"
#include "MSSQLMeta.h"

class TMSDatabase;

class TMSDDLTrigger : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSDDLTrigger"; }
  const TPropTable* Published() const override;

  // Every setter stores a different value and marks aspect 1.
  bool IsOnServer() const { return FIsOnServer; }
  bool IsCLR() const { return FIsCLR; }
  // The body after AS; "[assembly].[class].[method]" of a CLR trigger; "/* encrypted */".
  const std::string& SQL() const { return FSQL; }
  bool WithEncryption() const { return FWithEncryption; }
  TMSExecContext ExecAs() const { return FExecAs; }
  const std::string& ExecAsUser() const { return FExecAsUser; }
  bool Disabled() const { return FDisabled; }
  bool NotForRepl() const { return FNotForRepl; }
  void SetIsOnServer(bool value);
  void SetIsCLR(bool value);
  void SetSQL(const std::string& value);
  void SetWithEncryption(bool value);
  void SetExecAs(TMSExecContext value);
  void SetExecAsUser(const std::string& value);
  void SetDisabled(bool value);
  void SetNotForRepl(bool value);

  // Event type names such as CREATE_TABLE; a changed list marks aspect 1.
  const std::vector<std::string>& Events() const { return FEvents; }
  void SetEvents(const std::vector<std::string>& events);
  void AddEvent(const std::string& event);
  const std::string& Definition() const { return FDefinition; }
  // The stored text before CREATE (comments, SET lines), put before generated statements.
  const std::string& Prefix() const { return FPrefix; }
  const std::string& AssemblyName() const { return FAssembly; }
  const std::string& AssemblyClass() const { return FAssemblyClass; }
  const std::string& AssemblyMethod() const { return FAssemblyMethod; }

  // The events joined by ", ".
  std::string GetEventsText() const;
  // Prefix and SQL from the stored definition (not for CLR or encrypted triggers).
  void SplitDefinition();
  std::string GetAlterStatement(const std::string& name) const;

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // Nothing while a rename is pending (the rename re-creates the trigger). In the scope
  // as read: the ALTER statement, a DISABLE or ENABLE statement when that state changed,
  // and the comment change; in another scope: DROP where it was, then CREATE.
  std::string GetAlterSQL(const std::string& name) const override;
  // DDL triggers are dropped and created anew under the new name.
  std::string GetRenameSQL(const std::string& oldName) const override;
  // The objects the trigger references (its own query).
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  // Reads the trigger again in its scope as read.
  void DoRefresh() override;
  void Assign(const TPersistent& source) override;

 private:
  friend class TMSDDLTriggers;
  std::string DropText(const std::string& name, bool onServer) const;
  std::string CreateStatement() const;
  std::string OnText() const;
  std::string Body() const;
  void ReadEvents();

  bool FIsOnServer = false, FIsCLR = false, FWithEncryption = false, FDisabled = false, FNotForRepl = false;
  bool FOnServerAsRead = false, FDisabledAsRead = false, FRead = false;
  std::string FSQL, FExecAsUser, FDefinition, FPrefix, FAssembly, FAssemblyClass, FAssemblyMethod;
  TMSExecContext FExecAs = TMSExecContext::msecCaller;
  std::vector<std::string> FEvents;
};

class TMSDDLTriggers : public TMSBaseObjCollection {
 public:
  explicit TMSDDLTriggers(TMSDatabase* database);
  std::string ClassName() const override { return "TMSDDLTriggers"; }
  TMSDDLTrigger* GetItem(int index) const { return static_cast<TMSDDLTrigger*>(TCollection::GetItem(index)); }
  // Both scopes; with a name the triggers of that name in either.
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // The events of one trigger in its scope; of all triggers with an empty name.
  std::string GetEventsSQL(const std::string& name, bool onServer) const;

 protected:
  void DoRefresh() override;

 private:
  // The text without its COLLATE clauses where the database's level does not know them.
  std::string Collated(const std::string& sql) const;
};
