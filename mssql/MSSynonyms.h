#pragma once
// Synonyms of a SQL Server 2005 or later database: schema-bound names that stand for
// another object, given by its base object name. The database's collection reads them
// only from SQL Server 2005 on (its query is empty before, so nothing is sent). Same
// thread rules as the database.
#include <string>

#include "MSBase.h"

class TMSDatabase;

// A name of one to four parts ("[db].[dbo].[t]", "dbo.t", "[a]]b]") with every part in
// brackets; raises when the text is no such name.
std::string BracketObjectName(const std::string& text);

class TMSSynonym : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSSynonym"; }
  const TPropTable* Published() const override;

  // The base object as the server stores it (already bracketed).
  const std::string& ObjectName() const { return FObjectName; }
  // A different name marks aspect 1; raises for a text that names no object.
  void SetObjectName(const std::string& value);

  // CREATE SYNONYM for the current name, then its comment.
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // A new base object: DROP and CREATE (with the comment); else the comment change,
  // unless a rename is pending.
  std::string GetAlterSQL(const std::string& name) const override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string FObjectName;
};

class TMSSynonyms : public TMSBaseObjCollection {
 public:
  explicit TMSSynonyms(TMSDatabase* database);
  std::string ClassName() const override { return "TMSSynonyms"; }
  TMSSynonym* GetItem(int index) const { return static_cast<TMSSynonym*>(TCollection::GetItem(index)); }
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
};
