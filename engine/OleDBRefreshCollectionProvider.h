#pragma once
// The six catalogue providers of an OLE DB source, reading the schema rowsets of its
// connection: tables, views, and the fields, indexes (primary key included) and foreign
// keys of a table or view. Stateless.
#include "CoreMeta.h"

#define TV_OLEDB_PROVIDER(Name)                                                                  \
  class Name : public TRefreshCollectionProvider {                                               \
  public:                                                                                        \
    static const Name& Instance();                                                               \
    void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,                 \
                 TCoreNamedItemCollection& collection) const override;                           \
  };
TV_OLEDB_PROVIDER(TOleDBRefreshTablesProvider)
TV_OLEDB_PROVIDER(TOleDBRefreshViewsProvider)
TV_OLEDB_PROVIDER(TOleDBRefreshTableFieldsProvider)
TV_OLEDB_PROVIDER(TOleDBRefreshViewFieldsProvider)
TV_OLEDB_PROVIDER(TOleDBRefreshTableIndexesProvider)
TV_OLEDB_PROVIDER(TOleDBRefreshTableFKProvider)
#undef TV_OLEDB_PROVIDER
