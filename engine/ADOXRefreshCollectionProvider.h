#pragma once
// The six catalogue providers of an ADOX source, reading the catalogue its database built
// at connect: tables, views, and the fields, indexes and keys of a table or view. A value a
// catalogue does not have is left at its default. Stateless.
#include "CoreMeta.h"

TV_REFRESH_PROVIDER(TADOXRefreshTablesProvider)
TV_REFRESH_PROVIDER(TADOXRefreshViewsProvider)
TV_REFRESH_PROVIDER(TADOXRefreshTableFieldsProvider)
TV_REFRESH_PROVIDER(TADOXRefreshViewFieldsProvider)
TV_REFRESH_PROVIDER(TADOXRefreshTableIndexesProvider)
TV_REFRESH_PROVIDER(TADOXRefreshTableFKProvider)
