#pragma once
// The views of a SQL Server database: the stored definition, the comment and the three
// collections a view shares with tables (its columns, its indexes of an indexed view and
// its INSTEAD OF triggers). A view writes its creation script (definition, comments of the
// view and its columns, triggers, indexes), its alter and drop scripts, and lists the user
// types of its columns as dependencies. The database's collection reads the columns,
// indexes and triggers of all views at once and falls back to one view at a time when the
// column query for all of them fails. Same thread rules as the database.
#include <functional>
#include <memory>
#include <string>

#include "MSBase.h"
#include "MSFields.h"
#include "MSIndices.h"
#include "MSLists.h"
#include "MSTriggers.h"

class TMSDatabase;

class TMSView : public TMSItemWDef, public IMSGrants {
 public:
  TMSView();
  ~TMSView() override;
  std::string ClassName() const override { return "TMSView"; }

  TMSFields& Fields() const { return *FFields; }
  TMSIndices& Indices() const { return *FIndices; }
  TMSTriggers& Triggers() const { return *FTriggers; }
  bool IsEncrypted() const { return FEncrypted; }
  // A new definition is a change of the view's attributes: the alter script is built from it.
  void SetDef(const std::string& value) override;
  void AppendPiece(const std::string& text);

  // The definition with its GO line.
  std::string GetCreateStatement() const;
  TMSBaseSubObjCollection* SubCollection(TMSSubObjectKind kind) const override;
  void GetGrantsSQL(std::string& text) override;

  std::string GetCreateSQL() const override;
  // ALTER VIEW, then the view's indexes again (the server drops them with the old
  // definition); the comment change.
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // The general dependencies, then the user types of its columns.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  bool GetModified() const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 protected:
  void GetDependencyConditions(std::string& e1, std::string& e2) const override { ParentDependencyConditions(e1, e2); }

 private:
  std::unique_ptr<TMSFields> FFields;
  std::unique_ptr<TMSIndices> FIndices;
  std::unique_ptr<TMSTriggers> FTriggers;
  std::unique_ptr<TMSItemWithGrants> FGrants;
  bool FEncrypted = false, FMorePieces = false;
};

class TMSViews : public TMSBaseObjCollection, public IMSColumnsOneByOne {
 public:
  explicit TMSViews(TMSDatabase* database);
  std::string ClassName() const override { return "TMSViews"; }
  TMSView* GetItem(int index) const { return static_cast<TMSView*>(TCollection::GetItem(index)); }
  TMSView* Find(const std::string& name, const std::string& schema = "") const {
    return static_cast<TMSView*>(FindItem(name, schema, false));
  }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
  // The pieces of the stored texts after the first two.
  std::string GetPiecesSQL(const std::string& name, const std::string& schema) const;
  // True while a refresh reads the columns one view at a time.
  bool ReadsColumnsOneByOne() const override { return FOneByOne; }
  // Told the views whose columns could not be read, after a refresh that read the others;
  // without it the refresh ends with that text as its error.
  std::function<void(const std::string& errors)> OnRefreshErrors;
  void Assign(const TPersistent& source) override;

 protected:
  void DoRefresh() override;

 private:
  bool FOneByOne = false;
};
