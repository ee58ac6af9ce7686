#pragma once
// The six catalogue providers of an OLE DB source, reading the schema rowsets of its
// connection: tables, views, and the fields, indexes (primary key included) and foreign
// keys of a table or view. Stateless.
#include "CoreMeta.h"

TV_REFRESH_PROVIDER(TOleDBRefreshTablesProvider)
TV_REFRESH_PROVIDER(TOleDBRefreshViewsProvider)
TV_REFRESH_PROVIDER(TOleDBRefreshTableFieldsProvider)
TV_REFRESH_PROVIDER(TOleDBRefreshViewFieldsProvider)
TV_REFRESH_PROVIDER(TOleDBRefreshTableIndexesProvider)
TV_REFRESH_PROVIDER(TOleDBRefreshTableFKProvider)
