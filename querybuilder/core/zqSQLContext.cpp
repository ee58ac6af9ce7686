/*
 * Keeps two unowned pointers, the metadata provider and the metadata container, and signals a
 * change when either is replaced. Loading of query columns goes from the context through
 * CatalogueOf to a TzqCatalogueDialect, whose base list and load methods hand the work to the
 * provider returned by RequireMetadataProvider, which throws when none is set. LoadObjectFields
 * has logic of its own: it runs the dialect's catalogue query and then the provider's query over
 * the same object, and turns their failures into log lines.
 */
#include "zqSQLContext.h"

#include "zqDebugLog.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

TzqSQLContext::TzqSQLContext(TzqUpdatablePersistent* owner) : TzqBaseSQLContext(owner) {}

TzqSQLContext::~TzqSQLContext() {
  // Both pointers are cleared through the setters, not just abandoned: SetMetadataProvider also
  // removes the destroy subscription, whose callback captures this and would otherwise outlive the
  // context.
  SetMetadataContainer(nullptr);
  SetMetadataProvider(nullptr);
}

void TzqSQLContext::AssignMetadataProvider(const TzqBaseSQLContext& source) {
  if (auto* s = dynamic_cast<const TzqSQLContext*>(&source)) SetMetadataProvider(s->MetadataProvider());
}

void TzqSQLContext::SetMetadataProvider(TzqBaseMetadataProvider* provider) {
  // Setting the same provider again must do nothing, or it would be signalled as a change without
  // being one.
  if (provider == FMetadataProvider) return;
  if (FMetadataProvider) FMetadataProvider->DestroyNotification.Remove(this);
  FMetadataProvider = provider;
  if (provider)
    provider->DestroyNotification.Add(this, [this](void*) {
      // The field is cleared directly because SetMetadataProvider(nullptr) would call Remove on
      // the very provider that is being destroyed and is sending this notification.
      FMetadataProvider = nullptr;
      SignalChange();
    });
  SignalChange();
}

void TzqSQLContext::SetMetadataContainer(TzqMetadataContainer* container) {
  if (container == FMetadataContainer) return;
  // No destroy notification is taken from the container, so whoever frees it while the context
  // lives must set another one or nullptr first.
  FMetadataContainer = container;
  SignalChange();
}

const TSQLQualifiedName* TzqSQLContext::GetDefaultDatabase() const {
  return FMetadataContainer ? &FMetadataContainer->DefaultDatabase() : nullptr;
}

const TSQLIdentifiersCollection* TzqSQLContext::GetDefaultSchemas() const {
  return FMetadataContainer ? &FMetadataContainer->DefaultSchemas() : nullptr;
}

bool TzqSQLContext::CanSelectFrom(const std::string& objectName) {
  if (!FMetadataProvider || !FMetadataProvider->CanExecuteSQL()) return false;
  try {
    // The condition is false for every row, so the server checks the name and the right to read
    // without returning data. The name enters the text as given and must already be spelled as SQL
    // needs it.
    FMetadataProvider->OpenQuery("select 1 as dummy_value from " + objectName + " where 0<>0");
    return true;
  } catch (const Exception&) {
    // The server refusing the SELECT is the answer asked for: the object cannot be read.
    return false;
  }
}

TzqBaseMetadataProvider& TzqSQLContext::RequireMetadataProvider() const {
  if (!FMetadataProvider) throw Exception(zqMsgNoMetadataProvider());
  return *FMetadataProvider;
}

void TzqSQLContext::LoadQueryFields(const std::string& sql, TzqMetadataFieldsList& fields) {
  // Checked here because CatalogueOf would quietly answer with the base dialect when there is no
  // syntax provider.
  if (!SyntaxProvider()) throw Exception(zqMsgNoSyntaxProvider());
  CatalogueOf(*this).LoadQueryFields(*this, sql, fields);
}

void LogSwallowed(const std::string& where, const std::string& message) {
  zqWriteDebugLog(where + ": " + message);
}

// --- TzqCatalogueDialect ---

TzqCatalogueDialect& CatalogueOf(const TzqSQLContext& ctx) {
  // One shared instance serves all contexts; it has no fields, and the context is passed into each
  // call.
  static TzqCatalogueDialect base;
  auto* d = dynamic_cast<TzqCatalogueDialect*>(ctx.SyntaxProvider());
  return d ? *d : base;
}

int TzqCatalogueDialect::IsSupportConnectedServer(TzqSQLContext&) {
  return 3;
}

void TzqCatalogueDialect::GetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  ctx.RequireMetadataProvider().GetDatabasesList(ctx, list);
}
void TzqCatalogueDialect::GetSchemasList(TzqSQLContext& ctx, TSQLIdentifiersCollection& list,
                                         TSQLQualifiedName* database) {
  ctx.RequireMetadataProvider().GetSchemasList(ctx, list, database);
}
void TzqCatalogueDialect::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                              TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  ctx.RequireMetadataProvider().LoadMetadataObjects(ctx, container, filter, database);
}
void TzqCatalogueDialect::LoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& container,
                                                TzqMetadataFilter* filter, TSQLQualifiedName* database) {
  ctx.RequireMetadataProvider().LoadMetadataRelations(ctx, container, filter, database);
}
std::unique_ptr<TSQLQualifiedName> TzqCatalogueDialect::GetDefaultDatabaseName(TzqSQLContext& ctx) {
  TastDialect* d = ctx.GetSyntaxProvider();
  // Without a syntax provider the check is skipped and the metadata provider decides.
  if (d && !d->SupportsDatabases())
    throw Exception("The server doesn't support queries with objects from different databases.");
  return ctx.RequireMetadataProvider().GetDefaultDatabaseName(ctx);
}
void TzqCatalogueDialect::GetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  TastDialect* d = ctx.GetSyntaxProvider();
  if (d && !d->SupportsSchemas()) throw Exception("The server doesn't support schemas.");
  ctx.RequireMetadataProvider().GetDefaultSchemaNames(ctx, list);
}

void TzqCatalogueDialect::LoadObjectFields(TzqSQLContext& ctx, TzqMetadataObject& object) {
  TzqBaseMetadataProvider& m = ctx.RequireMetadataProvider();
  const TzqObjectKind kind = object.Kind();
  // A provider that cannot run SQL loads by its own means; the Loaded flags are not consulted on
  // this path.
  if (!m.CanExecuteSQL()) {
    switch (kind) {
      case TzqObjectKind::View:
        m.LoadViewFields(ctx, object);
        break;
      case TzqObjectKind::Procedure:
        m.LoadProcedureFields(ctx, object);
        break;
      case TzqObjectKind::Synonym:
        m.LoadSynonymFields(ctx, object);
        break;
      default:
        m.LoadTableFields(ctx, object);
        break;
    }
    return;
  }
  TzqUpdateScope update(object);
  // Parameters have a Loaded flag of their own and come before the test on the fields, so a
  // procedure whose fields are loaded can still get its parameters.
  if (kind == TzqObjectKind::Procedure) {
    auto& params = static_cast<TzqMetadataProcedure&>(object).Parameters();
    if (!params.Loaded) {
      TzqUpdateScope listUpdate(params);
      params.Clear();
      try {
        LoadProcedureParametersBySQL(ctx, object);
      } catch (const std::exception& e) {
        LogSwallowed("Parameters of " + object.GetNameStr() + " by the catalogue", e.what());
      }
      try {
        m.LoadProcedureParametersByQuery(ctx, object);
      } catch (const std::exception& e) {
        LogSwallowed("Parameters of " + object.GetNameStr() + " by query", e.what());
      }
    }
  }
  TzqMetadataFieldsList& fields = object.GetFields();
  if (fields.Loaded) return;
  TzqUpdateScope listUpdate(fields);
  fields.Clear();
  try {
    LoadFieldsBySQL(ctx, object);
  } catch (const std::exception& e) {
    LogSwallowed("Fields of " + object.GetNameStr() + " by the catalogue", e.what());
  }
  // This runs even when the catalogue query succeeded, so the provider's loader meets a list that
  // may already hold fields.
  try {
    switch (kind) {
      case TzqObjectKind::View:
        m.LoadViewFieldsByQuery(ctx, object);
        break;
      case TzqObjectKind::Procedure:
        m.LoadProcedureFieldsByQuery(ctx, object);
        break;
      case TzqObjectKind::Synonym:
        m.LoadSynonymFieldsByQuery(ctx, object);
        break;
      default:
        m.LoadTableFieldsByQuery(ctx, object);
        break;
    }
  } catch (const std::exception& e) {
    LogSwallowed("Fields of " + object.GetNameStr() + " by query", e.what());
  }
}

void TzqCatalogueDialect::LoadQueryFields(TzqSQLContext& ctx, const std::string& sql, TzqMetadataFieldsList& fields) {
  ctx.RequireMetadataProvider().LoadQueryFields(ctx, sql, fields);
}
