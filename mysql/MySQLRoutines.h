#pragma once
// MySQL stored procedures and functions (TMyProcedure, TMyFunction) with their
// parameters, read from mysql.proc or information_schema.routines, and the
// dependency analysis of definitions (views, routines, triggers, events) that
// runs the definition parser over an object's CREATE text. One thread at a
// time, like the database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MySQLFields.h"
#include "MySQLViews.h"

class TMyProcedures;
class TMyFunctions;
class TMyEvents;

// The server-object collections of a database's catalogue side; the dependency
// analysis looks names up in them. A database without them knows no objects.
class IMyObjectCatalog {
 public:
  virtual ~IMyObjectCatalog() = default;
  virtual TMyProcedures& Procedures() = 0;
  virtual TMyFunctions& Functions() = 0;
  virtual TMyViews& Views() = 0;
};

enum class TMyProcLanguage : uint8_t { myplSQL };
enum class TMyProcSQLSecurity : uint8_t { mypssUnknown, mypssDefiner, mypssInvoker };
enum class TMyParamType : uint8_t { myptIn, myptOut, myptInOut };

class TMyParameter : public TMetaObject {
 public:
  std::string ClassName() const override { return "TMyParameter"; }
  TMyParamType ParamType = TMyParamType::myptIn;
  TMyFieldType DataType = TMyFieldType::myftUnknown;
  int32_t DataSize = 0;  // length, or precision of a decimal type
  int32_t DataPrec = 0;  // decimals
  std::string DataEnum;  // ENUM and SET values as written between the brackets

  void SetNameText(const std::string& name) { FName = name; }
  TMyDatabase* GetMyDatabase() const;
  // The parameter's type text.
  std::string GetCreateSQL() const override;
  void Assign(const TPersistent& source) override;
};

class TMyParameters : public TMetaCollection {
 public:
  explicit TMyParameters(TPersistent* owner) : TMetaCollection(owner, TMetaItemClass::Of<TMyParameter>()) {}
  std::string ClassName() const override { return "TMyParameters"; }
  TMyParameter* Add() { return static_cast<TMyParameter*>(AddNew()); }
  TMyParameter* GetItem(int index) const { return static_cast<TMyParameter*>(TCollection::GetItem(index)); }
  std::string GetParametersText() const;

 protected:
  void DoRefresh() override {}
  void DoRefreshNames() override {}
};

// Common base of procedures and functions.
class TMyStoredObject : public TMyMetaItem {
 public:
  TMyStoredObject();
  ~TMyStoredObject() override;
  std::string ClassName() const override { return "TMyStoredObject"; }

  TMyProcLanguage Language() const { return FLanguage; }
  void SetLanguage(TMyProcLanguage value);
  bool Deterministic() const { return FDeterministic; }
  void SetDeterministic(bool value);
  TMyProcSQLSecurity SQLSecurity() const { return FSQLSecurity; }
  void SetSQLSecurity(TMyProcSQLSecurity value);
  TMyParameters& Parameters() { return *FParameters; }
  const TMyParameters& Parameters() const { return *FParameters; }
  void SetParameters(const TMyParameters& value);
  const std::string& ParametersAsStr() const { return FParametersAsStr; }
  void SetParametersAsStr(const std::string& value);
  const std::string& Body() const { return FBody; }
  void SetBody(const std::string& value);
  // Refreshed, and the server hid the body from this account.
  bool IsGetDefinitionAccessDenied() const { return IsRefreshed() && FBody.empty(); }

  bool GetModified() const override;
  void SetModified(bool value) override;
  void Assign(const TPersistent& source) override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetDropIfExistsSQL(const std::string& name = "") const override;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  void DoRefresh() override;
  void RefreshCreateDefinition() override;

  // One catalogue row (mysql.proc or information_schema.routines columns).
  void ReadRow(TMyQuery& query);

 protected:
  // "PROCEDURE" or "FUNCTION".
  virtual const char* RoutineWord() const = 0;
  virtual bool Supported(const TMyDatabase& db) const = 0;
  virtual std::string Characteristics() const;

  TMyProcLanguage FLanguage = TMyProcLanguage::myplSQL;
  bool FDeterministic = false;
  TMyProcSQLSecurity FSQLSecurity = TMyProcSQLSecurity::mypssUnknown;
  std::unique_ptr<TMyParameters> FParameters;
  std::string FParametersAsStr;
  std::string FBody;
};

class TMyProcedure : public TMyStoredObject {
 public:
  std::string ClassName() const override { return "TMyProcedure"; }
  void GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) override;

 protected:
  const char* RoutineWord() const override { return "PROCEDURE"; }
  bool Supported(const TMyDatabase& db) const override { return db.SupportsStoredProcedures(); }
};

class TMyFunction : public TMyStoredObject {
 public:
  std::string ClassName() const override { return "TMyFunction"; }
  const std::string& Returns() const { return FReturns; }
  void SetReturns(const std::string& value);
  void Assign(const TPersistent& source) override;
  void GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) override;

 protected:
  const char* RoutineWord() const override { return "FUNCTION"; }
  bool Supported(const TMyDatabase& db) const override { return db.SupportsStoredFunctions(); }
  std::string Characteristics() const override;

 private:
  std::string FReturns;
};

class TMyStoredObjects : public TMyMetaItemsCollection {
 public:
  using TMyMetaItemsCollection::TMyMetaItemsCollection;
  std::string ClassName() const override { return "TMyStoredObjects"; }
  TMyStoredObject* GetItem(int index) const { return static_cast<TMyStoredObject*>(TCollection::GetItem(index)); }

 protected:
  void DoRefresh() override { Read(false); }
  void DoRefreshNames() override { Read(true); }
  virtual const char* RoutineWord() const = 0;
  virtual bool Supported(const TMyDatabase& db) const = 0;

 private:
  void Read(bool namesOnly);
};

class TMyProcedures : public TMyStoredObjects {
 public:
  explicit TMyProcedures(TPersistent* owner) : TMyStoredObjects(owner, TMetaItemClass::Of<TMyProcedure>()) {}
  std::string ClassName() const override { return "TMyProcedures"; }
  uint8_t GetObjectKind() const override { return 3; }
  TMyProcedure* GetItem(int index) const { return static_cast<TMyProcedure*>(TCollection::GetItem(index)); }
  TMyProcedure* FindByName(const std::string& name) const {
    return dynamic_cast<TMyProcedure*>(TMetaItemsCollection::FindByName(name));
  }

 protected:
  const char* RoutineWord() const override { return "PROCEDURE"; }
  bool Supported(const TMyDatabase& db) const override { return db.SupportsStoredProcedures(); }
};

class TMyFunctions : public TMyStoredObjects {
 public:
  explicit TMyFunctions(TPersistent* owner) : TMyStoredObjects(owner, TMetaItemClass::Of<TMyFunction>()) {}
  std::string ClassName() const override { return "TMyFunctions"; }
  uint8_t GetObjectKind() const override { return 5; }
  TMyFunction* GetItem(int index) const { return static_cast<TMyFunction*>(TCollection::GetItem(index)); }
  TMyFunction* FindByName(const std::string& name) const {
    return dynamic_cast<TMyFunction*>(TMetaItemsCollection::FindByName(name));
  }

 protected:
  const char* RoutineWord() const override { return "FUNCTION"; }
  bool Supported(const TMyDatabase& db) const override { return db.SupportsStoredFunctions(); }
};

bool IsAccessDeniedError(const TMyDatabase* database, const std::string& message, const std::string& tableName);
// The parameter list text of a CREATE PROCEDURE/FUNCTION statement: its tokens
// each after one blank, comments dropped; empty without a complete bracket.
std::string ExtractRoutineParameters(const std::string& createText);
// Fills the collection from a parameter list text; false at a bracketed size
// after a type that takes none (the parameters read so far stay).
bool ParseMyParameters(const std::string& text, TMyParameters& parameters, const TMyDatabase* database);

// Raised when a definition text cannot be parsed: its dependencies are unknown.
class EMyDefinitionParseError : public Exception {
 public:
  EMyDefinitionParseError(const std::string& object, const std::string& message, int position)
      : Exception("Cannot read the definition of " + object + ": " + message + " at position " +
                  std::to_string(position)),
        Position(position) {}
  int Position;
};

// Adds a record for every object the item's CREATE text uses (kinds other than
// excludeKind; 9 excludes none). Raises EMyDefinitionParseError when the text
// cannot be parsed.
void GetDefinitionDependencies(TMyDepList* list, TMetaObject* item, TMyDatabase* database, uint8_t excludeKind);

// Makes GetDefinitionDependencies the dependency finder of FindMyDependents.
void InstallMyDependencyFinder();
// The users of an object among the catalogue's views, functions and procedures.
void FindDefinitionUsers(TMyDepList& usedBy, TMyDatabase* database, const std::string& objectName, uint8_t objectKind);

// The items in an order in which they can be created: each after the items of
// the list its definition uses. Items caught in a cycle come last, in list order.
std::vector<TMyMetaItem*> OrderByDefinitionDependencies(const std::vector<TMyMetaItem*>& items, TMyDatabase* database);
