#pragma once
// TADOXDatabase: the source database of the portable catalogue that reads an ADOX-style
// catalogue (tables, views, columns with properties, indexes, keys) of an OLE DB
// connection string, and runs its queries on a connection of the provider layer. The base
// of the Access source (AccessMeta). The catalogue is built when connecting: from the
// Access file itself for Jet/ACE, from the schema rowsets for the other providers.
// It owns its connection, catalogue and shared query. One thread at a time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AdoTypeCodes.h"
#include "CoreMeta.h"
#include "OleDbMeta.h"
#include "OleDbProvider.h"

namespace AdoKey {
constexpr int Primary = 1, Foreign = 2, Unique = 3;
}
namespace AdoRule {
constexpr int None = 0, Cascade = 1, SetNull = 2, SetDefault = 3;
}

struct TAdoxColumn {
  std::string Name;
  int Type = 0;
  int64_t DefinedSize = 0;
  int Precision = 0;
  int NumericScale = 0;
  int Attributes = 0;  // adColNullable 2
  std::map<std::string, Variant>
      Properties;             // "Default", "Description", "Nullable", "Autoincrement", "Increment", "Seed"
  int SortOrder = 1;          // index columns: adSortDescending 2
  std::string RelatedColumn;  // key columns
};

struct TAdoxIndex {
  std::string Name;
  bool Clustered = false;
  bool PrimaryKey = false;
  bool Unique = false;
  std::vector<TAdoxColumn> Columns;
};

struct TAdoxKey {
  std::string Name;
  int Type = 0;
  std::string RelatedTable;
  int DeleteRule = 0;
  int UpdateRule = 0;
  std::vector<TAdoxColumn> Columns;
};

struct TAdoxTable {
  std::string Name;
  std::string Type;  // "TABLE", "VIEW", "SYSTEM TABLE", "ACCESS TABLE", "LINK", ...
  std::vector<TAdoxColumn> Columns;
  std::vector<TAdoxIndex> Indexes;
  std::vector<TAdoxKey> Keys;
};

struct TAdoxCatalog {
  std::vector<TAdoxTable> Tables;
  // The first entry of that name whose type is empty or starts with the letter; null when none.
  const TAdoxTable* Find(const std::string& name, char letter) const;
};

// The catalogue of an open connection.
std::unique_ptr<TAdoxCatalog> BuildAdoxCatalog(TOleDbConnection& connection);

class TADOXTable : public TCoreTable {
 public:
  std::string ClassName() const override { return "TADOXTable"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TADOXView : public TCoreView {
 public:
  std::string ClassName() const override { return "TADOXView"; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
};

class TADOXDatabase : public TOleDbConnectionDatabase {
 public:
  TADOXDatabase();
  ~TADOXDatabase() override;
  std::string ClassName() const override { return "TADOXDatabase"; }

  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection& collection) const override;
  TDataSet* OpenQuery(const std::string& sql, TCoreQueryOptions options) override;

  // The connection string DoConnect uses (it may hold a password: never log it).
  virtual std::string GetConnectionString() const { return FConnectionString; }
  // The catalogue read at connect (raises when not connected).
  const TAdoxCatalog& Catalog() const;
  const std::string& QueryName() const { return FQueryName; }

 protected:
  std::unique_ptr<TCoreTables> CreateTables() override;
  std::unique_ptr<TCoreViews> CreateViews() override;
  bool DoConnect() override;
  bool DoDisconnect() override;

 private:
  std::unique_ptr<TAdoxCatalog> FCatalog;
  std::string FQueryName;
};
