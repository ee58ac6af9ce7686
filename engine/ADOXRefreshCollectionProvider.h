#pragma once
// The six catalogue providers of an ADOX source, reading the catalogue its database built
// at connect: tables, views, and the fields, indexes and keys of a table or view. A value a
// catalogue does not have is left at its default. Stateless.
#include "CoreMeta.h"

#define TV_ADOX_PROVIDER(Name)                                                                   \
  class Name : public TRefreshCollectionProvider {                                               \
  public:                                                                                        \
    static const Name& Instance();                                                               \
    void Refresh(TCoreDatabase& database, TCoreNamedItem* owner, bool namesOnly,                 \
                 TCoreNamedItemCollection& collection) const override;                           \
  };
TV_ADOX_PROVIDER(TADOXRefreshTablesProvider)
TV_ADOX_PROVIDER(TADOXRefreshViewsProvider)
TV_ADOX_PROVIDER(TADOXRefreshTableFieldsProvider)
TV_ADOX_PROVIDER(TADOXRefreshViewFieldsProvider)
TV_ADOX_PROVIDER(TADOXRefreshTableIndexesProvider)
TV_ADOX_PROVIDER(TADOXRefreshTableFKProvider)
#undef TV_ADOX_PROVIDER

// The portable type of an ADO data type.
TSQLFieldType AdoxTypeToFieldType(int adoType);
