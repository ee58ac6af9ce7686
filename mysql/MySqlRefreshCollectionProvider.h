#pragma once
// The refresh providers of TMySqlDatabase: tables and views by name, and the columns of a
// table or view with their portable types. Index and foreign-key refreshes yield nothing.
// Stateless; one instance each.
#include "CoreMeta.h"
#include "MySQLFields.h"

// The portable type of a MySQL column type.
TSQLFieldType MyTypeToSQLFieldType(TMyFieldType type);

class TMySqlRefreshTablesProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
               TCoreNamedItemCollection& collection) const override;
};
class TMySqlRefreshViewsProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
               TCoreNamedItemCollection& collection) const override;
};
class TMySqlRefreshTableFieldsProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
               TCoreNamedItemCollection& collection) const override;
};
class TMySqlRefreshViewFieldsProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,
               TCoreNamedItemCollection& collection) const override;
};
class TMySqlRefreshTableIndexesProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase&, TCoreNamedItem*, bool, TCoreNamedItemCollection&) const override {}
};
class TMySqlRefreshTableFKProvider : public TRefreshCollectionProvider {
 public:
  void Refresh(TCoreDatabase&, TCoreNamedItem*, bool, TCoreNamedItemCollection&) const override {}
};

const TMySqlRefreshTablesProvider& MySqlTablesProvider();
const TMySqlRefreshViewsProvider& MySqlViewsProvider();
const TMySqlRefreshTableFieldsProvider& MySqlTableFieldsProvider();
const TMySqlRefreshViewFieldsProvider& MySqlViewFieldsProvider();
const TMySqlRefreshTableIndexesProvider& MySqlTableIndexesProvider();
const TMySqlRefreshTableFKProvider& MySqlTableFKProvider();
