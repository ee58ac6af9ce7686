#pragma once
// XML schema collections of a SQL Server 2005 or later database. The server keeps a
// collection only as schema components in catalogue views, so reading one rebuilds an XML
// Schema document from them (one schema element per target namespace); that text is what
// CREATE and ALTER XML SCHEMA COLLECTION write. The database's collection reads them only
// from SQL Server 2005 on. Same thread rules as the database.
#include <string>

#include "DateTime.h"
#include "MSBase.h"

class TMSDatabase;

// The catalogue queries of the schema components, by server build: the first builds of
// SQL Server 2005 (below 9.00.1117) named the views differently.
struct TMSXMLCatalogNames {
  const char* ComponentById;
  const char* Components;
  const char* ModelGroup;
  const char* Element;
  const char* Attribute;
  const char* Type;
  const char* Placements;
  const char* PlacementsOfPlaced;
  const char* Facets;
  const char* WildcardNamespaces;
  const char* Wildcard;
  const char* Namespace;  // collection id, namespace id
};
// The names for a server's product text ("Microsoft SQL Server  9.00.1116").
const TMSXMLCatalogNames& XMLCatalogNames(const std::string& serverProductText);

class TMSXMLSchemaColl : public TMSBaseItem {
 public:
  std::string ClassName() const override { return "TMSXMLSchemaColl"; }

  const std::string& SchemaText() const { return FSchemaText; }
  // A different text marks aspect 1.
  void SetSchemaText(const std::string& value);
  TDateTime Created = 0, Modified = 0;

  // Rebuilds the schema text from the components of the collection with that id.
  void BuildSchemaText(int32_t collectionId);

  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL(const std::string& name) const override;
  std::string GetExtPropArgs(const std::string& name) const override;
  // The columns and parameters typed with the collection.
  void GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) override;
  void LoadFromDataSet(TDataSet& row, bool namesOnly) override;
  void Assign(const TPersistent& source) override;

 private:
  std::string FSchemaText;
};

class TMSXMLSchemaColls : public TMSBaseObjCollection {
 public:
  explicit TMSXMLSchemaColls(TMSDatabase* database);
  std::string ClassName() const override { return "TMSXMLSchemaColls"; }
  TMSXMLSchemaColl* GetItem(int index) const { return static_cast<TMSXMLSchemaColl*>(TCollection::GetItem(index)); }
  // The built-in collection "sys" is left out.
  std::string GetRefreshSQL(const std::string& name, const std::string& schema) const override;
};
