/*
 * Fills a metadata container with objects and relations, and lists with databases, schemas and
 * fields, from the rows of a data set. The base object and relation fetchers own the loop and the
 * rules for defaults, system marks, filtering and duplicates, while the derived ones supply the
 * cursor and read the columns. Those two run Prepare, First, the rows up to Eof, then Close.
 * Prepare turns column names into field pointers that are valid only while that data set lives.
 * The query variants own their rows through FOwned, with DataSet pointing at them, and drop both
 * after a run. Objects must be fetched before relations, because a relation is attached to a
 * master already in the container.
 */
#include "zqMetadataFetchers.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

namespace {
const char* kNoSQL = "Executing SQL queries is not supported by this metadata provider.";

// The result becomes the case-sensitive mark of identifiers read from the database. It is false
// without a syntax provider and for dialects that ignore case.
bool DialectCaseFlag(TzqSQLContext& ctx) {
  auto* p = ctx.SyntaxProvider();
  return p && p->GetIdentCaseSens() != icsNonSensitive;
}
// Without a syntax provider databases count as supported, and so do schemas below, so that no name
// part is dropped for want of a dialect.
bool SupportsDatabases(TzqSQLContext& ctx) {
  return !ctx.GetSyntaxProvider() || ctx.GetSyntaxProvider()->SupportsDatabases();
}
bool SupportsSchemas(TzqSQLContext& ctx) {
  return !ctx.GetSyntaxProvider() || ctx.GetSyntaxProvider()->SupportsSchemas();
}

// A column that was not found and a NULL value both read as empty text, so callers need only one
// test.
std::string FieldText(TField* f) {
  return f && !f->IsNull() ? f->AsString() : "";
}
Variant FieldValue(TField* f) {
  return f ? f->Value() : Variant();
}
// For optional columns: an unset name, an absent column or no data set gives null, which the
// readers take as no value.
TField* Find(TDataSet* ds, const std::string& name) {
  return ds && !name.empty() ? ds->FindField(name) : nullptr;
}
// For required columns. An unset name or no data set still gives null, but FieldByName returns a
// reference, so a configured column that is absent cannot come back as null the way it does from
// Find.
TField* ByName(TDataSet* ds, const std::string& name) {
  return ds && !name.empty() ? &ds->FieldByName(name) : nullptr;
}
void ResetId(TastTokenIdentifier& id, bool cs) {
  id.SetText("");
  id.SetCaseSensitive(cs);
}
void SetId(TastTokenIdentifier& id, const std::string& text, bool cs) {
  id.SetText(text);
  id.SetCaseSensitive(cs);
}
// Drops the fetcher's open rows, then opens the text sqlText() gives into owned and points ds
// at it; with skipEmpty an empty text opens nothing (once the provider is known to run SQL).
template <class Text>
void OpenOwnedQuery(TzqSQLContext& ctx, std::unique_ptr<TDataSet>& owned, TDataSet*& ds, Text sqlText,
                    bool skipEmpty = false) {
  // Both are cleared before anything below can throw, so a failed open leaves no pointer to freed
  // rows.
  owned.reset();
  ds = nullptr;
  const std::string sql = sqlText();
  TzqBaseMetadataProvider& m = ctx.RequireMetadataProvider();
  if (!m.CanExecuteSQL()) throw Exception(kNoSQL);
  if (skipEmpty && sql.empty()) return;
  owned = m.OpenQuery(sql);
  ds = owned.get();
}
}  // namespace

// --- objects ---

TzqBaseMetadataObjectsFetcher::TzqBaseMetadataObjectsFetcher(TzqSQLContext& ctx)
    : SQLContext(ctx), FSystemSchemas(NewNode<TSQLIdentifiersCollection>(&ctx)) {}
TzqBaseMetadataObjectsFetcher::~TzqBaseMetadataObjectsFetcher() = default;

void TzqBaseMetadataObjectsFetcher::AddSystemSchema(const std::string& text) {
  FSystemSchemas->AddIdentifier(text);
}
std::string TzqBaseMetadataObjectsFetcher::TrimValue(const std::string& s) const {
  return TrimValues ? Trim(s) : s;
}
bool TzqBaseMetadataObjectsFetcher::CaseFlag() const {
  return DialectCaseFlag(SQLContext);
}

// The default leaves the name empty, and Fetch passes over rows with an empty name.
void TzqBaseMetadataObjectsFetcher::ReadObjectName(TastTokenIdentifier& schema, TastTokenIdentifier& name) {
  schema.SetText("");
  name.SetText("");
}
void TzqBaseMetadataObjectsFetcher::ReadSynonymTarget(TSQLQualifiedName& database, TastTokenIdentifier& schema,
                                                      TastTokenIdentifier& name) {
  database.Clear();
  schema.SetText("");
  name.SetText("");
}

// Adds one object per accepted row. The defaults are completed before Prepare, and the cursor is
// closed on success and on failure alike once the loop has started.
void TzqBaseMetadataObjectsFetcher::Fetch(TzqMetadataContainer& container, TzqMetadataFilter* filter,
                                          const TSQLQualifiedName* database) {
  TzqSQLContext& ctx = SQLContext;
  // Stored before Prepare because building the query text reads Filter.
  Filter = filter;
  Container = &container;
  TzqUpdateScope update(container);
  const TSQLQualifiedName* db = database;
  // A null database and one without parts both mean the container's default. If that is empty too,
  // the dialect's catalogue is asked and the answer kept in the container, so a later fetch does
  // not ask again. For a dialect without databases, db stays as the caller passed it and may be
  // null.
  if (SupportsDatabases(ctx) && (!db || db->PartCount() == 0)) {
    if (container.DefaultDatabase().PartCount() == 0) {
      auto def = CatalogueOf(ctx).GetDefaultDatabaseName(ctx);
      container.SetDefaultDatabase(def.get());
    }
    db = &container.DefaultDatabase();
  }
  // Asked only while the list is empty, so schemas that were already configured are kept.
  if (SupportsSchemas(ctx) && container.DefaultSchemas().GetCount() == 0)
    CatalogueOf(ctx).GetDefaultSchemaNames(ctx, container.DefaultSchemas());
  Prepare();
  try {
    First();
    auto schema = NewNode<TastTokenIdentifier>(&ctx), name = NewNode<TastTokenIdentifier>(&ctx);
    auto publicSchema = CatalogueOf(ctx).GetPublicSchemaName(ctx);
    const bool cs = CaseFlag();
    for (; !Eof(); Next()) {
      const TzqObjectKind kind = GetObjectClass();
      // Object stands for a row of no usable kind; it is passed over before its name is read.
      if (kind == TzqObjectKind::Object) continue;
      bool system = IsSystemObject();
      // The two identifiers are reused for all rows, and a reader may leave the schema untouched.
      // Without the reset, a row hr.emp followed by a row dual with a NULL schema would give
      // hr.dual.
      ResetId(*schema, cs);
      ResetId(*name, cs);
      ReadObjectName(*schema, *name);
      if (name->IsEmpty()) continue;
      auto object = NewMetadataObject(kind, &container, &ctx);
      // The schema list can only add the system mark, never remove it. The test has to run before
      // the public schema is blanked below, or a public schema on the list would go unnoticed.
      if (!system && SupportsSchemas(ctx) && !schema->IsEmpty() && FSystemSchemas->GetCount() > 0)
        system = FSystemSchemas->ContainsIdentifier(*schema);
      // Objects of the public schema are stored without a schema.
      if (publicSchema && !schema->IsEmpty() && ctx.SameIdentifiers(schema.get(), publicSchema.get()))
        ResetId(*schema, false);
      object->SetDatabase(db);
      object->SetSchema(schema.get());
      object->SetName(name.get());
      object->System = system;
      object->ShortDescription = GetDescription();
      object->LongDescription = GetLongDescription();
      // The filter judges the finished object, so all its properties are set first. A rejected
      // object is freed here, as the container does not own it yet.
      if (filter && !MetadataFilterAccepts(filter, *object)) continue;
      // Taken before the move, after which object is null.
      TzqMetadataObject* o = object.get();
      container.AddObject(std::move(object));
      // The target comes from the same row, so it must be read before Next.
      if (auto* syn = dynamic_cast<TzqMetadataSynonym*>(o)) {
        auto rdb = NewNode<TSQLQualifiedName>(&ctx);
        auto rs = NewNode<TastTokenIdentifier>(&ctx), rn = NewNode<TastTokenIdentifier>(&ctx);
        ResetId(*rs, cs);
        ResetId(*rn, cs);
        ReadSynonymTarget(*rdb, *rs, *rn);
        // A target that names no database is taken to lie in the database being fetched.
        if (rdb->PartCount() == 0 && db) rdb->Assign(db);
        if (publicSchema && !rs->IsEmpty() && ctx.SameIdentifiers(rs.get(), publicSchema.get())) ResetId(*rs, false);
        syn->SetRefDatabase(rdb.get());
        syn->SetRefSchema(rs.get());
        syn->SetRefName(rn.get());
        // A synonym that points into a system schema counts as a system object itself.
        if (!syn->System && SupportsSchemas(ctx) && !rs->IsEmpty() && FSystemSchemas->GetCount() > 0)
          syn->System = FSystemSchemas->ContainsIdentifier(*rs);
      }
      // A failing visibility check is logged and costs neither the object nor the rest of the
      // fetch.
      try {
        o->Visible = container.IsObjectVisible(o);
      } catch (const std::exception& e) {
        LogSwallowed("Visibility of " + o->GetNameStr(), e.what());
      }
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
  // Offline, fields are loaded right away. This comes after Close, so the object rows are no
  // longer held open, and a failure is logged while the fetched objects stay.
  if (container.WorkOffline()) {
    try {
      container.LoadAllFields();
    } catch (const std::exception& e) {
      LogSwallowed("Loading the fields of the fetched objects", e.what());
    }
  }
}

// The lists are tried in a fixed order, so a value listed under two kinds gets the earlier one. An
// empty or unlisted value gets DefaultObjectClass; if that is Object, Fetch passes over the row.
TzqObjectKind TzqBaseMetadataObjectsFetcherVariants::GetObjectClass() {
  const Variant v = GetObjectTypeValue();
  if (v.IsEmpty()) return DefaultObjectClass;
  if (VarIsOneOf(v, TableTypeValue) || VarIsOneOf(v, SystemTableTypeValue)) return TzqObjectKind::Table;
  if (VarIsOneOf(v, ViewTypeValue) || VarIsOneOf(v, SystemViewTypeValue)) return TzqObjectKind::View;
  if (VarIsOneOf(v, ProcedureTypeValue) || VarIsOneOf(v, SystemProcedureTypeValue)) return TzqObjectKind::Procedure;
  if (VarIsOneOf(v, SynonymTypeValue) || VarIsOneOf(v, SystemSynonymTypeValue)) return TzqObjectKind::Synonym;
  return DefaultObjectClass;
}

// The first source with a value decides: user flag, system flag, then object type. The user flag
// works in reverse: with "U" as its only listed value, "S" means system. A row with none of the
// three is not a system object.
bool TzqBaseMetadataObjectsFetcherVariants::IsSystemObject() {
  const Variant user = GetUserFlagValue();
  if (!user.IsEmpty()) return !VarIsOneOf(user, UserFlagValue);
  const Variant sys = GetSystemFlagValue();
  if (!sys.IsEmpty()) return VarIsOneOf(sys, SystemFlagValue);
  const Variant type = GetObjectTypeValue();
  if (type.IsEmpty()) return false;
  return VarIsOneOf(type, SystemTableTypeValue) || VarIsOneOf(type, SystemViewTypeValue) ||
         VarIsOneOf(type, SystemProcedureTypeValue) || VarIsOneOf(type, SystemSynonymTypeValue);
}

// Each column is optional here: one that is not found stays null and reads as empty. The lookup
// must be repeated for every new data set, since the pointers belong to it.
void TzqMetadataObjectFetcherFromDataset::Prepare() {
  FSchema = Find(DataSet, SchemaFieldName);
  FName = Find(DataSet, NameFieldName);
  FType = Find(DataSet, TypeFieldName);
  FSystemFlag = Find(DataSet, SystemFlagFieldName);
  FUserFlag = Find(DataSet, UserFlagFieldName);
  FDescription = Find(DataSet, DescriptionFieldName);
  FLongDescription = Find(DataSet, LongDescriptionFieldName);
  FRefFullName = Find(DataSet, RefFullNameFieldName);
  FRefDatabase = Find(DataSet, RefDatabaseFieldName);
  FRefSchema = Find(DataSet, RefSchemaFieldName);
  FRefName = Find(DataSet, RefNameFieldName);
}
void TzqMetadataObjectFetcherFromDataset::First() {
  if (DataSet) DataSet->First();
}
// No data set counts as the end, so the loop in Fetch runs zero times.
bool TzqMetadataObjectFetcherFromDataset::Eof() {
  return !DataSet || DataSet->Eof();
}
void TzqMetadataObjectFetcherFromDataset::Next() {
  if (DataSet) DataSet->Next();
}

void TzqMetadataObjectFetcherFromDataset::ReadObjectName(TastTokenIdentifier& schema, TastTokenIdentifier& name) {
  if (!FName) return;
  name.SetText(TrimValue(FieldText(FName)));
  if (FSchema) {
    const std::string s = TrimValue(FieldText(FSchema));
    // An empty schema is not written, so the identifier keeps the empty text that Fetch gave it.
    if (!s.empty()) schema.SetText(s);
  }
}

// Takes the target from separate columns or from one full name. If the separate name column exists
// it decides alone, even when its value is NULL, and the full name is not looked at.
void TzqMetadataObjectFetcherFromDataset::ReadSynonymTarget(TSQLQualifiedName& database, TastTokenIdentifier& schema,
                                                            TastTokenIdentifier& name) {
  const bool cs = CaseFlag();
  if (FRefName) {
    name.SetText(TrimValue(FieldText(FRefName)));
    const std::string s = TrimValue(FieldText(FRefSchema));
    if (!s.empty()) schema.SetText(s);
    const std::string d = TrimValue(FieldText(FRefDatabase));
    if (!d.empty()) database.AppendIdentifier(d, cs);
    return;
  }
  if (!FRefFullName) return;
  auto parsed = SQLContext.ParseQualifiedNameAutoQuote(TrimValue(FieldText(FRefFullName)));
  if (!parsed || parsed->PartCount() == 0) return;
  auto take = [&](TastTokenIdentifier& target) {
    auto part = parsed->ExtractLastPart();
    // An identifier is taken over whole, with its own case mark. Another token gives just its
    // text, so the target keeps the mark set by the caller.
    if (auto* id = dynamic_cast<TastTokenIdentifier*>(part.get()))
      target.Assign(id);
    else if (auto* tok = dynamic_cast<TastToken*>(part.get()))
      target.SetText(tok->Text());
  };
  // Parts are cut off from the end, so the name must go first: db.s.t gives name t, then schema s,
  // and db is left for the database. Without schema support, db.t gives name t and database db.
  take(name);
  if (SupportsSchemas(SQLContext) && parsed->PartCount() > 0) take(schema);
  database.Assign(parsed.get());
}

std::string TzqMetadataObjectFetcherFromDataset::GetDescription() {
  return FieldText(FDescription);
}
std::string TzqMetadataObjectFetcherFromDataset::GetLongDescription() {
  return FieldText(FLongDescription);
}
Variant TzqMetadataObjectFetcherFromDataset::GetObjectTypeValue() {
  return FieldValue(FType);
}
Variant TzqMetadataObjectFetcherFromDataset::GetSystemFlagValue() {
  return FieldValue(FSystemFlag);
}
Variant TzqMetadataObjectFetcherFromDataset::GetUserFlagValue() {
  return FieldValue(FUserFlag);
}

// A query text carries these markers where the filter condition for one kind of object belongs;
// PreparedSQL puts the condition in. The default branch serves synonyms.
const char* MetadataFilterMarker(TzqMetadataFilterApplyFor kind) {
  switch (kind) {
    case mfTables:
      return "{6DA601CF-C5C8-4EC1-B0A3-BF871A5E4A6E}";
    case mfViews:
      return "{48E58127-6C1A-4D39-88F7-C7B4918188F2}";
    case mfProcedures:
      return "{DFBD5075-67BA-44CC-9E7C-D7C7F865643F}";
    default:
      return "{52547710-7646-4F89-A02C-FCAC890EB19D}";
  }
}

// Replaces each marker present in SQL with the filter's condition for that kind. An empty
// condition becomes (0=0), which is true for each row, so that "where <marker> and x=1" remains
// valid SQL. The member SQL itself stays unchanged, which lets the next run use another filter.
std::string TzqMetadataObjectFetcherFromQuery::PreparedSQL() const {
  std::string sql = SQL;
  for (auto kind : {mfTables, mfViews, mfProcedures, mfSynonyms}) {
    const std::string marker = MetadataFilterMarker(kind);
    if (sql.find(marker) == std::string::npos) continue;
    std::string cond = MetadataFilterToSQL(Filter, SQLContext, SchemaFieldName, NameFieldName, kind, "%", "_");
    sql = WideReplaceStr(sql, marker, cond.empty() ? "(0=0)" : cond, false);
  }
  return sql;
}

void TzqMetadataObjectFetcherFromQuery::ExecuteQuery() {
  OpenOwnedQuery(SQLContext, FOwned, DataSet, [this] { return PreparedSQL(); });
}

void TzqMetadataObjectFetcherFromQuery::Prepare() {
  // A query that is already open is read as it is. The columns can be looked up only after this
  // step, because they come from the opened data set.
  if (!IsOpen()) ExecuteQuery();
  TzqMetadataObjectFetcherFromDataset::Prepare();
}

// Also invalidates the field pointers found by Prepare; they may be used again only after the next
// Prepare.
void TzqMetadataObjectFetcherFromQuery::Close() {
  FOwned.reset();
  DataSet = nullptr;
}

// --- relations ---

std::string TzqBaseMetadataRelationsFetcher::TrimValue(const std::string& s) const {
  return TrimValues ? Trim(s) : s;
}
bool TzqBaseMetadataRelationsFetcher::CaseFlag() const {
  return DialectCaseFlag(SQLContext);
}

// Moves past a relation whose master is not in the container or whose child has no name. The null
// arguments tell the hooks that there is nothing to store. The loop steps before it tests, so a
// source with one row per field moves on by at least one row and Fetch cannot stay on the same
// one.
void TzqBaseMetadataRelationsFetcher::SkipRelation() {
  BeginRelationFields(nullptr, nullptr);
  try {
    do NextRelationField(nullptr, nullptr);
    while (!IsRelationFieldsEnd(nullptr, nullptr));
  } catch (...) {
    EndRelationFields(nullptr, nullptr);
    throw;
  }
  EndRelationFields(nullptr, nullptr);
}

// Reads one relation per turn and attaches it to its master. The master must be in the container
// already, whereas the child needs only a name and may be unknown there.
void TzqBaseMetadataRelationsFetcher::Fetch(TzqMetadataContainer& container, TzqMetadataFilter* filter,
                                            const TSQLQualifiedName* database) {
  TzqSQLContext& ctx = SQLContext;
  Filter = filter;
  Container = &container;
  TzqUpdateScope update(container);
  const bool dbs = SupportsDatabases(ctx);
  std::unique_ptr<TSQLQualifiedName> defaultDb;
  if (dbs && (!database || database->PartCount() == 0)) defaultDb = container.DefaultDatabase().Clone(&ctx);
  Prepare();
  const bool cs = CaseFlag();
  auto masterDb = NewNode<TSQLQualifiedName>(&ctx), childDb = NewNode<TSQLQualifiedName>(&ctx);
  auto masterSchema = NewNode<TastTokenIdentifier>(&ctx), masterName = NewNode<TastTokenIdentifier>(&ctx);
  auto childSchema = NewNode<TastTokenIdentifier>(&ctx), childName = NewNode<TastTokenIdentifier>(&ctx);
  // An empty database is filled from the caller's database first and from the container's default
  // second; one given by the row is kept.
  auto completeDb = [&](TSQLQualifiedName& n) {
    if (!dbs || n.PartCount() > 0) return;
    if (database && database->PartCount() > 0)
      n.Assign(database);
    else if (defaultDb && defaultDb->PartCount() > 0)
      n.Assign(defaultDb.get());
  };
  TzqMetadataRelation* last = nullptr;
  TzqMetadataObject* lastObject = nullptr;
  try {
    First();
    while (!Eof()) {
      ResetId(*masterName, cs);
      ResetId(*masterSchema, cs);
      masterDb->Clear();
      childDb->Clear();
      ReadMasterName(*masterDb, *masterSchema, *masterName);
      completeDb(*masterDb);
      TzqMetadataObject* master = nullptr;
      // For a dialect without databases null is passed, so the lookup gets no database to compare.
      if (!masterName->IsEmpty())
        master = container.FindObjectByParts(*masterName, masterSchema.get(), dbs ? masterDb.get() : nullptr);
      bool skipped = true;
      if (master) {
        ResetId(*childName, cs);
        ResetId(*childSchema, cs);
        // The child must be read now: with one row per field, the loop below moves the cursor away
        // from this row.
        ReadChildName(*childDb, *childSchema, *childName);
        completeDb(*childDb);
        if (!childName->IsEmpty()) {
          skipped = false;
          TzqMetadataRelation* r = master->GetRelations().Add();
          r->SetChildSchema(childSchema.get());
          r->SetChildName(childName.get());
          r->SetChildDatabase(childDb.get());
          // BeginRelation comes first because it sets the field index to its low start, which
          // BeginRelationFields then replaces by 0 for list columns. In the reverse order no
          // listed name would be read.
          BeginRelation(master, r);
          BeginRelationFields(master, r);
          try {
            auto key = NewNode<TSQLQualifiedName>(&ctx), child = NewNode<TSQLQualifiedName>(&ctx);
            // With one row per field this loop moves the cursor too and stops on the first row of
            // the next relation.
            while (!IsRelationFieldsEnd(master, r)) {
              key->Clear();
              child->Clear();
              ReadFieldPair(master, r, *child, *key);
              r->KeyFields().Add(*key);
              r->ChildFields().Add(*child);
              NextRelationField(master, r);
            }
          } catch (...) {
            EndRelationFields(master, r);
            EndRelation(master, r);
            throw;
          }
          EndRelationFields(master, r);
          EndRelation(master, r);
          last = r;
          lastObject = master;
        }
      }
      if (skipped) SkipRelation();
      // Compared only now, since equality needs the complete field lists. An equal relation at a
      // lower index is deleted and the newest kept: an equal pair at 1 and 3 loses the one at 1.
      // If the search finds the relation itself, nothing is deleted.
      if (last) {
        TzqMetadataRelationsList& list = lastObject->GetRelations();
        const int own = list.IndexOf(last);
        const int same = list.IndexOfRelation(last->KeyFields(), last->ChildDatabase(), last->ChildSchema(),
                                              last->ChildName(), last->ChildFields());
        if (same >= 0 && own >= 0 && same < own) list.Delete(same);
      }
      NextRow();
    }
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

// The master name, child name and both field columns use the strict lookup; databases, schemas,
// ordinal and relation id are optional.
void TzqMetadataRelationsFetcherFromDataset::Prepare() {
  FMasterDb = Find(DataSet, MasterDatabaseFieldName);
  FMasterSchema = Find(DataSet, MasterSchemaFieldName);
  FMasterName = ByName(DataSet, MasterNameFieldName);
  FKeyFields = ByName(DataSet, KeyFieldsFieldName);
  FChildDb = Find(DataSet, ChildDatabaseFieldName);
  FChildSchema = Find(DataSet, ChildSchemaFieldName);
  FChildName = ByName(DataSet, ChildNameFieldName);
  FChildFields = ByName(DataSet, ChildFieldsFieldName);
  FOrdinal = Find(DataSet, OrdinalFieldName);
  FRelationId = Find(DataSet, RelationIdFieldName);
}

void TzqMetadataRelationsFetcherFromDataset::First() {
  if (DataSet) DataSet->First();
  // No relation has begun yet. This value is not below any ordinal, so a relation skipped at the
  // very start ends at the next row that has an ordinal.
  FFieldIndex = INT32_MAX;
}

bool TzqMetadataRelationsFetcherFromDataset::Eof() {
  return !DataSet || DataSet->Eof();
}

void TzqMetadataRelationsFetcherFromDataset::ReadName(TField* db, TField* schema, TField* name, TSQLQualifiedName& d,
                                                      TastTokenIdentifier& s, TastTokenIdentifier& n) {
  const bool cs = CaseFlag();
  if (name) SetId(n, TrimValue(FieldText(name)), cs);
  if (schema) SetId(s, TrimValue(FieldText(schema)), cs);
  // The database is appended only when there is text. An empty one leaves zero parts, which is how
  // Fetch sees that it must fill in the default. The caller has to clear d beforehand.
  if (db) {
    const std::string t = TrimValue(FieldText(db));
    if (!t.empty()) d.AppendIdentifier(t, cs);
  }
}

void TzqMetadataRelationsFetcherFromDataset::ReadMasterName(TSQLQualifiedName& db, TastTokenIdentifier& schema,
                                                            TastTokenIdentifier& name) {
  ReadName(FMasterDb, FMasterSchema, FMasterName, db, schema, name);
}
void TzqMetadataRelationsFetcherFromDataset::ReadChildName(TSQLQualifiedName& db, TastTokenIdentifier& schema,
                                                           TastTokenIdentifier& name) {
  ReadName(FChildDb, FChildSchema, FChildName, db, schema, name);
}

void TzqMetadataRelationsFetcherFromDataset::BeginRelation(TzqMetadataObject*, TzqMetadataRelation*) {
  // Starts below the usual ordinals, so that the first row, say with ordinal 1, is not taken for
  // the end of the relation.
  FFieldIndex = -2147483647;
  // The id of the first row stands for the whole relation. NULL counts as 0, just as in
  // IsRelationFieldsEnd, so rows without an id belong together.
  if (FRelationId && !Eof()) FRelationIdValue = FRelationId->IsNull() ? 0 : FRelationId->AsInteger();
}

// For list columns one row holds the whole relation: "a; b" becomes the names a and b. When a
// relation is skipped the arguments are null, the lists stay empty and the end is reached at once.
void TzqMetadataRelationsFetcherFromDataset::BeginRelationFields(TzqMetadataObject* o, TzqMetadataRelation* r) {
  if (!Lists()) return;
  FKeyNames.clear();
  FChildNames.clear();
  FFieldIndex = 0;
  if (!o || !r || !FKeyFields || !FChildFields) return;
  auto split = [&](TField* f, std::vector<std::string>& out) {
    const std::string text = FieldText(f);
    // Keeps the list empty for empty text, whatever splitting it would give.
    if (text.empty()) return;
    for (const std::string& piece : SplitString(text, ';')) out.push_back(Trim(piece));
  };
  split(FKeyFields, FKeyNames);
  split(FChildFields, FChildNames);
}

void TzqMetadataRelationsFetcherFromDataset::ReadFieldPair(TzqMetadataObject*, TzqMetadataRelation*,
                                                           TSQLQualifiedName& child, TSQLQualifiedName& key) {
  const bool cs = CaseFlag();
  if (Lists()) {
    if (FFieldIndex >= 0 && size_t(FFieldIndex) < FKeyNames.size() && size_t(FFieldIndex) < FChildNames.size()) {
      key.AppendIdentifier(FKeyNames[FFieldIndex], cs);
      child.AppendIdentifier(FChildNames[FFieldIndex], cs);
    }
    return;
  }
  key.AppendIdentifier(TrimValue(FieldText(FKeyFields)), cs);
  child.AppendIdentifier(TrimValue(FieldText(FChildFields)), cs);
  // Remembers the ordinal of the row just read, which IsRelationFieldsEnd compares with the row
  // the cursor moves to next.
  if (FOrdinal && !FOrdinal->IsNull()) FFieldIndex = FOrdinal->AsInteger();
}

// With one row per field, a relation ends where the ordinal stops rising or the id changes. For
// ordinals 1, 2, 1 the index is 2 when the third row is reached, and 2 >= 1 ends the relation.
// List columns end with the shorter list: three keys and two child names give two pairs. Eof is
// tested first because the other tests read the current row.
bool TzqMetadataRelationsFetcherFromDataset::IsRelationFieldsEnd(TzqMetadataObject*, TzqMetadataRelation*) {
  if (Eof()) return true;
  if (FOrdinal && !FOrdinal->IsNull() && !Lists() && FFieldIndex >= FOrdinal->AsInteger()) return true;
  if (FRelationId && (FRelationId->IsNull() ? 0 : FRelationId->AsInteger()) != FRelationIdValue) return true;
  if (Lists()) return FFieldIndex >= int64_t(FKeyNames.size()) || FFieldIndex >= int64_t(FChildNames.size());
  return false;
}

// One row per field moves the data set itself; list columns move just the index and stay on the
// row.
void TzqMetadataRelationsFetcherFromDataset::NextRelationField(TzqMetadataObject*, TzqMetadataRelation*) {
  if (!Lists()) {
    if (DataSet && !DataSet->Eof()) DataSet->Next();
    return;
  }
  if (FFieldIndex < int64_t(FKeyNames.size()) && FFieldIndex < int64_t(FChildNames.size()))
    ++FFieldIndex;
  else
    FFieldIndex = INT32_MAX;
}

// Only list columns still need to leave their row. With one row per field the cursor already
// stands on the next relation, and another step would lose its first field.
void TzqMetadataRelationsFetcherFromDataset::NextRow() {
  if (Lists() && DataSet && !DataSet->Eof()) DataSet->Next();
}

void TzqMetadataRelationsFetcherFromQuery::ExecuteQuery() {
  OpenOwnedQuery(SQLContext, FOwned, DataSet, [this] { return SQL; });
}
void TzqMetadataRelationsFetcherFromQuery::Prepare() {
  if (!IsOpen()) ExecuteQuery();
  TzqMetadataRelationsFetcherFromDataset::Prepare();
}
void TzqMetadataRelationsFetcherFromQuery::Close() {
  FOwned.reset();
  DataSet = nullptr;
}

// --- databases and schemas ---

void TzqMetadataDatabasesFetcherFromQuery::ExecuteQuery() {
  // The final true allows an empty SQL text: no data set is opened, and Fetch then leaves the list
  // as it is.
  OpenOwnedQuery(
      SQLContext, FOwned, DataSet, [this] { return SQL; }, true);
}

void TzqMetadataDatabasesFetcherFromQuery::Fetch(TSQLQualifiedNamesList& list) {
  if (!DataSet) ExecuteQuery();
  TField* name = ByName(DataSet, NameFieldName);
  const bool cs = DialectCaseFlag(SQLContext);
  if (DataSet) DataSet->First();
  for (; DataSet && !DataSet->Eof(); DataSet->Next()) {
    auto n = NewNode<TSQLQualifiedName>(&SQLContext);
    if (name) {
      const std::string t = TrimValues ? Trim(FieldText(name)) : FieldText(name);
      if (!t.empty()) n->AppendIdentifier(t, cs);
    }
    // A NULL or blank name gives no part, and the row is dropped.
    if (n->PartCount() > 0) list.Add(std::move(n));
  }
  // The rows are released at the end, so the next Fetch runs the query again.
  FOwned.reset();
  DataSet = nullptr;
}

void TzqMetadataSchemasFetcherFromQuery::ExecuteQuery() {
  OpenOwnedQuery(
      SQLContext, FOwned, DataSet, [this] { return SQL; }, true);
}

void TzqMetadataSchemasFetcherFromQuery::Fetch(TSQLIdentifiersCollection& list) {
  if (!DataSet) ExecuteQuery();
  TField* name = ByName(DataSet, NameFieldName);
  const bool cs = DialectCaseFlag(SQLContext);
  if (DataSet) DataSet->First();
  for (; DataSet && !DataSet->Eof(); DataSet->Next()) {
    const std::string t = name ? (TrimValues ? Trim(FieldText(name)) : FieldText(name)) : "";
    // Tested before AddNew, which puts the entry into the list at once; a later test would leave
    // an empty schema behind.
    if (t.empty()) continue;
    auto* id = static_cast<TastTokenIdentifier*>(list.AddNew());
    SetId(*id, t, cs);
  }
  FOwned.reset();
  DataSet = nullptr;
}

// --- fields ---

bool DecideFlag(const Variant& value, const TzqVariantValues& trueValues, const TzqVariantValues& falseValues,
                bool base) {
  // The first rule that applies decides. No value gives base, and a real boolean is taken as it is
  // without looking at the lists. If there are true values, anything outside them is false, and
  // the false values are ignored. With only false values, say "N", anything else is true, so "X"
  // gives true. With neither list the value is converted.
  if (value.IsEmpty()) return base;
  if (value.GetKind() == Variant::Kind::Boolean) return value.AsBoolean();
  if (!trueValues.empty()) return VarIsOneOf(value, trueValues);
  if (!falseValues.empty()) return !VarIsOneOf(value, falseValues);
  try {
    return value.AsBoolean();
  } catch (const EConvertError&) {
    // A value that reads as no truth value leaves the flag as it was.
    return base;
  }
}

void TzqMetadataFieldsFetcherFromQuery::ExecuteQuery() {
  OpenOwnedQuery(SQLContext, FOwned, DataSet, [this] { return SQL; });
}

// Merges the rows into the list: a field already there under the same name is updated and a new
// one is added otherwise, so a repeated fetch does not double the fields.
void TzqMetadataFieldsFetcherFromQuery::Fetch(TzqMetadataFieldsList& fields) {
  if (!DataSet) ExecuteQuery();
  TDataSet* ds = DataSet;
  TField *name = Find(ds, NameFieldName), *pk = Find(ds, PrimaryKeyFieldName), *nullable = Find(ds, NullableFieldName),
         *ro = Find(ds, ReadOnlyFieldName), *type = Find(ds, TypeNameFieldName), *size = Find(ds, SizeFieldName),
         *prec = Find(ds, PrecisionFieldName), *scale = Find(ds, ScaleFieldName),
         *descr = Find(ds, DescriptionFieldName), *longDescr = Find(ds, LongDescriptionFieldName);
  // A missing column, NULL and empty text all count as 0, so an empty text value is never
  // converted to a number.
  auto intOf = [](TField* f) { return f && !f->IsNull() && !f->AsString().empty() ? int(f->AsInteger()) : 0; };
  const bool cs = DialectCaseFlag(SQLContext);
  try {
    TzqUpdateScope update(fields);
    if (ds) ds->First();
    auto n = NewNode<TSQLQualifiedName>(&SQLContext);
    for (; ds && !ds->Eof(); ds->Next()) {
      n->Clear();
      if (name) {
        const std::string t = TrimValues ? Trim(FieldText(name)) : FieldText(name);
        if (!t.empty()) n->AppendIdentifier(t, cs);
      }
      if (n->PartCount() == 0) continue;
      const int i = fields.IndexOfQualifiedName(*n);
      const bool isNew = i < 0;
      TzqMetadataField* f = isNew ? fields.Add() : fields.GetField(i);
      // Groups the setters below into one update of this field, ending with each turn of the loop.
      TzqUpdateScope fieldUpdate(*f);
      if (isNew) f->SetName(n.get());
      // Descriptions already present are kept, while the type, sizes and flags below are
      // overwritten by the row.
      if (f->ShortDescription().empty() && descr) f->SetShortDescription(FieldText(descr));
      if (f->LongDescription().empty() && longDescr) f->SetLongDescription(FieldText(longDescr));
      if (type) {
        std::string t = Trim(FieldText(type));
        // Cuts the type at the first bracket: "numeric (10,2)" becomes "numeric". Size, precision
        // and scale are taken only from their own columns.
        const size_t br = t.find('(');
        if (br != std::string::npos) t = Trim(t.substr(0, br));
        f->SetFieldTypeName(t);
      }
      // An absent column leaves the field's value alone, whereas a NULL in a present one sets it
      // to 0. The same holds for precision and scale.
      if (size) f->SetSize(intOf(size));
      if (prec) f->SetPrecision(intOf(prec));
      if (scale) f->SetScale(intOf(scale));
      // The last argument is the result for an undecided value. It equals the default of a new
      // field: not a primary key, nullable, not read-only. A NULL therefore sets these values on
      // an existing field as well.
      if (pk) f->SetPrimaryKey(DecideFlag(pk->Value(), PrimaryKeyTrueValue, PrimaryKeyFalseValue, false));
      if (nullable) f->SetNullable(DecideFlag(nullable->Value(), NullableTrueValue, NullableFalseValue, true));
      if (ro) f->SetReadOnly(DecideFlag(ro->Value(), ReadOnlyTrueValue, ReadOnlyFalseValue, false));
    }
  } catch (...) {
    // Dropped on failure too, so that the next Fetch runs the query again and does not go on with
    // half-read rows.
    FOwned.reset();
    DataSet = nullptr;
    throw;
  }
  FOwned.reset();
  DataSet = nullptr;
}
