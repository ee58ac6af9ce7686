/*
 * Connects on demand, turns SQL text into datasets and fills field lists from the column
 * descriptions of their results. OpenQuery and PrepareQuery share the same start, BeforeExecute
 * and then Connect if needed, but PrepareQuery leaves Open to its caller. The field loaders of
 * each object kind pass to their ByQuery methods when SQL can be executed, and by default these
 * end in LoadObjectFieldsByQuery. Errors while reading fields from an opened probe are logged, not
 * raised.
 */
#include "zqMetadataProvider.h"

#include "zqMetadataContainer.h"

TzqBaseMetadataProvider::~TzqBaseMetadataProvider() {
  // The derived part is already destroyed here, so a virtual call from a subscriber reaches only
  // this base class.
  DestroyNotification.Notify(this);
}

void TzqBaseMetadataProvider::Connect() {
  if (GetConnected()) return;
  if (OnBeforeConnect) OnBeforeConnect(this);
  // If this throws, OnAfterConnect is not called.
  DoConnect();
  if (OnAfterConnect) OnAfterConnect(this);
}

void TzqBaseMetadataProvider::ExecSQL(const std::string& sql) {
  // The dataset lives only until return, so any rows are dropped; errors leave here without the
  // SQL text that OpenQuery adds.
  auto ds = CreateSQLDataSet(sql);
  ds->Open();
}

namespace {
// The noreturn mark lets PrepareQuery end in its catch block without returning a value.
[[noreturn]] void RaiseQueryError(const std::string& sql, const std::string& message) {
  throw EzqQueryBuilderError("Error executing query:\r" + sql + "\rMessage:\r" + message);
}
}  // namespace

std::unique_ptr<TDataSet> TzqBaseMetadataProvider::OpenQuery(const std::string& sql) {
  BeforeExecute();
  // Outside the try block, so a failed connection keeps its own error and is not reported as a
  // query error.
  if (!GetConnected()) Connect();
  std::unique_ptr<TDataSet> ds;
  try {
    ds = CreateSQLDataSet(sql);
    ds->Open();
  } catch (const Exception& e) {
    RaiseQueryError(sql, e.Message());
  }
  return ds;
}

std::unique_ptr<TDataSet> TzqBaseMetadataProvider::PrepareQuery(const std::string& sql) {
  BeforeExecute();
  if (!GetConnected()) Connect();
  try {
    // Only creation is covered by the catch; an error from a later Open reaches the caller
    // unwrapped.
    return CreateSQLDataSet(sql);
  } catch (const Exception& e) {
    RaiseQueryError(sql, e.Message());
  }
}

void TzqBaseMetadataProvider::GetDatabasesList(TzqSQLContext&, TSQLQualifiedNamesList& list) {
  list.Clear();
}
void TzqBaseMetadataProvider::GetSchemasList(TzqSQLContext&, TSQLIdentifiersCollection& list, TSQLQualifiedName*) {
  list.Clear();
}
void TzqBaseMetadataProvider::GetDefaultSchemaNames(TzqSQLContext&, TSQLIdentifiersCollection& list) {
  list.Clear();
}

void TzqBaseMetadataProvider::LoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer&, TzqMetadataFilter*,
                                                  TSQLQualifiedName* database) {
  if (!database || database->PartCount() == 0)
    throw Exception("Automatic loading of metadata is not supported by this metadata provider");
  throw Exception("Automatic loading of metadata is not supported for database " +
                  TastNode::BuildSQLText(database, ctx.SQLBuilder()) + " by this metadata provider");
}

void TzqBaseMetadataProvider::LoadTableFields(TzqSQLContext& ctx, TzqMetadataObject& o) {
  if (CanExecuteSQL()) LoadTableFieldsByQuery(ctx, o);
}
void TzqBaseMetadataProvider::LoadViewFields(TzqSQLContext& ctx, TzqMetadataObject& o) {
  if (CanExecuteSQL()) LoadViewFieldsByQuery(ctx, o);
}
void TzqBaseMetadataProvider::LoadProcedureFields(TzqSQLContext& ctx, TzqMetadataObject& o) {
  if (!CanExecuteSQL()) return;
  // One update scope spans both loads, parameters first and then result fields.
  TzqUpdateScope update(o);
  LoadProcedureParametersByQuery(ctx, o);
  LoadProcedureFieldsByQuery(ctx, o);
}
void TzqBaseMetadataProvider::LoadSynonymFields(TzqSQLContext& ctx, TzqMetadataObject& o) {
  if (CanExecuteSQL()) LoadSynonymFieldsByQuery(ctx, o);
}

void TzqBaseMetadataProvider::FillFieldFromFieldDef(TzqSQLContext& ctx, const TFieldDef& def, TzqMetadataField& field,
                                                    bool isNew) {
  TzqBaseSyntaxProvider* p = ctx.SyntaxProvider();
  if (isNew) field.SetNameStr(p ? p->GetQuoteBegin() + def.Name + p->GetQuoteEnd() : def.Name);
  field.SetFieldType(def.DataType);
  // For a known field the column description only fills gaps or tightens: a size of 0 is replaced
  // but 20 is kept, and a field already marked not nullable stays so even if the column is not
  // required. The type is always overwritten.
  if (field.Size() == 0) field.SetSize(def.Size);
  if (field.Precision() == 0) field.SetPrecision(def.Precision);
  if (isNew || field.Nullable()) field.SetNullable(!def.Required);
  if (isNew || !field.ReadOnly()) field.SetReadOnly(false);
}

void TzqBaseMetadataProvider::LoadObjectFieldsByQuery(TzqSQLContext& ctx, TzqMetadataObject& object) {
  TzqMetadataFieldsList& fields = object.GetFields();
  TzqBaseSyntaxProvider* p = ctx.SyntaxProvider();
  const std::string qb = p ? p->GetQuoteBegin() : "", qe = p ? p->GetQuoteEnd() : "";
  const std::string sql = object.GetEmptyResultSQL("");
  if (!sql.empty()) {
    auto ds = ctx.RequireMetadataProvider().PrepareQuery(sql);
    try {
      ds->Open();
      for (const TFieldDef& def : ds->FieldDefs()) {
        // Fields are looked up by the quoted name, the same form FillFieldFromFieldDef gives to
        // new ones.
        const int i = fields.IndexOfName(qb + def.Name + qe);
        if (i < 0)
          FillFieldFromFieldDef(ctx, def, *fields.Add(), true);
        else
          FillFieldFromFieldDef(ctx, def, *fields.GetField(i), false);
      }
      fields.Loaded = true;
      return;
    } catch (const std::exception& e) {
      LogSwallowed("Fields of " + object.GetNameStr() + " from " + sql, e.what());
    }
  }
  // Reached when the query for the whole object was empty or failed. The fallback probes one field
  // at a time, so it needs a list that is already loaded.
  if (!fields.Loaded || fields.GetCount() == 0) return;
  for (int i = 0; i < fields.GetCount(); ++i) {
    TzqMetadataField* f = fields.GetField(i);
    const std::string one = object.GetEmptyResultSQL(TastNode::BuildSQLText(&f->Name(), ctx.SQLBuilderRealNames()));
    if (one.empty()) continue;
    auto ds = ctx.RequireMetadataProvider().PrepareQuery(one);
    try {
      ds->Open();
      auto defs = ds->FieldDefs();
      // The probe selects a single field, so the first column describes it; the name is left alone
      // because isNew is false.
      if (!defs.empty()) FillFieldFromFieldDef(ctx, defs[0], *f, false);
    } catch (const std::exception& e) {
      // A failed probe leaves its field as it was, and the loop goes on with the next.
      LogSwallowed("Field probe " + one, e.what());
    }
  }
}

void TzqBaseMetadataProvider::LoadQueryFields(TzqSQLContext& ctx, const std::string& sql,
                                              TzqMetadataFieldsList& fields) {
  TzqUpdateScope update(fields);
  // Cleared before the checks, so without SQL to run the caller gets an empty list, not old
  // fields.
  fields.Clear();
  if (!CanExecuteSQL() || sql.empty()) return;
  auto ds = PrepareQuery(sql);
  try {
    ds->Open();
    for (const TFieldDef& def : ds->FieldDefs()) fields.AddFromFieldDef(def);
    // Set only after Open and all columns succeeded; a query that returns no rows still counts as
    // loaded.
    fields.Loaded = true;
  } catch (const std::exception& e) {
    LogSwallowed("Fields of query " + sql, e.what());
  }
  (void)ctx;
}

TzqMetadataProvidersList& TzqMetadataProvidersList::Instance() {
  // Created on the first call and shared by all callers until the program ends.
  static TzqMetadataProvidersList list;
  return list;
}
