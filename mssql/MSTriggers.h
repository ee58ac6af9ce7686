#pragma once
// The DML triggers of a SQL Server table or view: TMSTrigger holds one with its events,
// its kind (AFTER or INSTEAD OF), its options and its body (the text after AS, or the
// external name of a CLR trigger); TMSTriggers reads those of one owner, or of every
// table while the table list is read as a whole. Before SQL Server 2005 a trigger's text
// arrives in pieces of 4000 characters that are put together before it is split into
// the text before CREATE and the body. A trigger writes CREATE TRIGGER, ALTER TRIGGER,
// DROP TRIGGER and the statements that enable and disable it.
//
// Threads: as the database that holds the owner.
#include <cstdint>
#include <string>

#include "MSBase.h"
#include "MSSQLMeta.h"

class TMSDatabase;
class TMSTriggers;

enum class TMSTriggerType : uint8_t { msttAfter, msttInsteadOf };
enum class TMSTriggerEvent : uint8_t { msteInsert, msteUpdate, msteDelete };
// Bit 0 insert, bit 1 update, bit 2 delete.
using TMSTriggerEvents = uint8_t;
constexpr TMSTriggerEvents TriggerEvent(TMSTriggerEvent e) {
  return static_cast<TMSTriggerEvents>(1u << static_cast<unsigned>(e));
}

// The body of a trigger whose text the server keeps encrypted.
inline constexpr const char* kEncryptedBody = "/* encrypted */";

// "INSERT, UPDATE, DELETE" for the events set; empty for none.
std::string TriggerEventsText(TMSTriggerEvents events);

struct TMSTriggerSpec {
  std::string Name, Schema, TableName, EventsText, Body, ExecAsUser, Prefix;
  bool InsteadOf = false, WithEncryption = false, Disabled = false, WithAppend = false, NotForRepl = false,
       IsCLR = false;
  TMSExecContext ExecAs = TMSExecContext::msecCaller;
  bool OnView = false;  // the owner is a view
};
// The CREATE TRIGGER statement, followed by the disabling statement when disabled.
std::string BuildTriggerDDL(const TMSDatabase* database, const TMSTriggerSpec& spec);
// The statement that enables or disables a trigger: ALTER TABLE for a table, ENABLE or
// DISABLE TRIGGER ... ON for a view (which ALTER TABLE does not reach); views have no
// such statement before SQL Server 2005, which raises an error.
std::string TriggerEnableSQL(int version, const std::string& schema, const std::string& triggerName,
                             const std::string& ownerName, bool onView, bool disable);
// The query of the further pieces of trigger texts (before SQL Server 2005; empty after).
std::string GetDefinitionChunksSQL(const TMSTriggers& triggers, const std::string& name, const std::string& schema);

class TMSTrigger : public TMSBaseSubItem {
 public:
  TMSTrigger() = default;
  std::string ClassName() const override { return "TMSTrigger"; }
  const TPropTable* Published() const override;

  TMSTriggerType TrigType() const { return FTrigType; }
  TMSTriggerEvents Events() const { return FEvents; }
  // The text after AS; the external name of a CLR trigger; kEncryptedBody when encrypted.
  const std::string& SQL() const { return FSQL; }
  bool Disabled() const { return FDisabled; }
  bool NotForRepl() const { return FNotForRepl; }
  bool WithAppend() const { return FWithAppend; }
  bool WithEncryption() const { return FWithEncryption; }
  bool IsCLR() const { return FIsCLR; }
  TMSExecContext ExecAs() const { return FExecAs; }
  const std::string& ExecAsUser() const { return FExecAsUser; }
  void SetTrigType(TMSTriggerType value);
  void SetEvents(TMSTriggerEvents value);
  void SetSQL(const std::string& value);
  void SetDisabled(bool value);
  void SetNotForRepl(bool value);
  void SetWithAppend(bool value) { FWithAppend = value; }
  void SetWithEncryption(bool value);
  void SetIsCLR(bool value);
  void SetExecAs(TMSExecContext value);
  void SetExecAsUser(const std::string& value);

  // The definition as read, and the text before its CREATE.
  const std::string& Definition() const { return FDefinition; }
  const std::string& Prefix() const { return FPrefix; }
  // Read encrypted and given no text of its own since: its text cannot be scripted.
  bool IsUnreadable() const { return FReadEncrypted && FSQL == kEncryptedBody; }
  bool MayHaveMorePieces() const { return FMorePieces; }
  std::string GetEventsText() const { return TriggerEventsText(FEvents); }
  bool OwnerIsView() const;

  void AppendDefinitionChunk(TDataSet& row);
  // Splits the definition into the text before CREATE and the body after AS.
  void ParseDefinition();
  // The ALTER TRIGGER statement.
  std::string GetAlterTriggerSQL() const;

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetAfterCreateSQL() const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  TMSTriggerSpec Spec(bool forAlter) const;
  std::string OwnerName() const;
  TMSTriggerType FTrigType = TMSTriggerType::msttAfter;
  TMSTriggerEvents FEvents = 0;
  std::string FSQL;
  bool FDisabled = false, FNotForRepl = false, FWithAppend = false, FWithEncryption = false, FIsCLR = false;
  TMSExecContext FExecAs = TMSExecContext::msecCaller;
  std::string FExecAsUser;
  std::string FDefinition, FPrefix, FAssembly, FClass, FMethod;
  bool FReadEncrypted = false, FMorePieces = false;
};

class TMSTriggers : public TMSBaseSubObjCollection {
 public:
  explicit TMSTriggers(TMSBaseItem* owner) : TMSBaseSubObjCollection(owner, TMetaItemClass::Of<TMSTrigger>()) {}
  std::string ClassName() const override { return "TMSTriggers"; }
  TMSTrigger* GetItem(int index) const { return static_cast<TMSTrigger*>(TCollection::GetItem(index)); }
  TMSTrigger* Add() { return static_cast<TMSTrigger*>(TMSBaseSubObjCollection::Add()); }
  TMSTrigger* FindByName(const std::string& name) const { return static_cast<TMSTrigger*>(FindItem(name, "", false)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;
};
