#pragma once
// Fetchers turn the rows of a catalogue query into metadata: objects into a container,
// foreign keys into the relation lists of its objects, database names, schema names and
// fields. Each family has a fixed Fetch loop over virtual row accessors; the FromDataset
// classes read named columns of a dataset, the FromQuery classes first run their SQL
// through the context's metadata provider. Single use; one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "zqMetadata.h"
#include "zqMetadataFilter.h"
#include "zqQBTextHelpers.h"

// --- objects ---

class TzqBaseMetadataObjectsFetcher {
 public:
  explicit TzqBaseMetadataObjectsFetcher(TzqSQLContext& ctx);
  virtual ~TzqBaseMetadataObjectsFetcher();
  TzqSQLContext& SQLContext;
  TzqMetadataFilter* Filter = nullptr;
  TzqMetadataContainer* Container = nullptr;
  // The kind of a row that names none; Object means such a row is skipped.
  TzqObjectKind DefaultObjectClass = TzqObjectKind::Object;
  bool TrimValues = false;
  TSQLIdentifiersCollection& SystemSchemas() const { return *FSystemSchemas; }
  // Each text parsed as an identifier of the dialect ("[sys]" is sys).
  void AddSystemSchema(const std::string& text);

  void Fetch(TzqMetadataContainer& container, TzqMetadataFilter* filter, const TSQLQualifiedName* database);

 protected:
  virtual void Prepare() {}
  virtual void First() {}
  virtual bool Eof() { return true; }
  virtual TzqObjectKind GetObjectClass() { return DefaultObjectClass; }
  virtual bool IsSystemObject() { return false; }
  virtual void ReadObjectName(TastTokenIdentifier& schema, TastTokenIdentifier& name);
  virtual void ReadSynonymTarget(TSQLQualifiedName& database, TastTokenIdentifier& schema, TastTokenIdentifier& name);
  virtual std::string GetDescription() { return ""; }
  virtual std::string GetLongDescription() { return ""; }
  virtual void Next() {}
  virtual void Close() {}
  std::string TrimValue(const std::string& s) const;
  bool CaseFlag() const;

 private:
  std::unique_ptr<TSQLIdentifiersCollection> FSystemSchemas;
};

// A fetcher that tells object kinds and system objects by the values of its rows' columns.
class TzqBaseMetadataObjectsFetcherVariants : public TzqBaseMetadataObjectsFetcher {
 public:
  using TzqBaseMetadataObjectsFetcher::TzqBaseMetadataObjectsFetcher;
  TzqVariantValues TableTypeValue, SystemTableTypeValue, ViewTypeValue, SystemViewTypeValue, ProcedureTypeValue,
      SystemProcedureTypeValue, SynonymTypeValue, SystemSynonymTypeValue, SystemFlagValue, UserFlagValue;

 protected:
  TzqObjectKind GetObjectClass() override;
  bool IsSystemObject() override;
  virtual Variant GetObjectTypeValue() { return Variant(); }
  virtual Variant GetSystemFlagValue() { return Variant(); }
  virtual Variant GetUserFlagValue() { return Variant(); }
};

// Reads catalogue objects from the rows of an open data set.
class TzqMetadataObjectFetcherFromDataset : public TzqBaseMetadataObjectsFetcherVariants {
 public:
  using TzqBaseMetadataObjectsFetcherVariants::TzqBaseMetadataObjectsFetcherVariants;
  TDataSet* DataSet = nullptr;
  std::string SchemaFieldName, NameFieldName, TypeFieldName, SystemFlagFieldName, UserFlagFieldName,
      DescriptionFieldName, LongDescriptionFieldName, RefFullNameFieldName, RefDatabaseFieldName, RefSchemaFieldName,
      RefNameFieldName;

 protected:
  void Prepare() override;
  void First() override;
  bool Eof() override;
  void Next() override;
  void ReadObjectName(TastTokenIdentifier& schema, TastTokenIdentifier& name) override;
  void ReadSynonymTarget(TSQLQualifiedName& database, TastTokenIdentifier& schema, TastTokenIdentifier& name) override;
  std::string GetDescription() override;
  std::string GetLongDescription() override;
  Variant GetObjectTypeValue() override;
  Variant GetSystemFlagValue() override;
  Variant GetUserFlagValue() override;
  TField *FSchema = nullptr, *FName = nullptr, *FType = nullptr, *FSystemFlag = nullptr, *FUserFlag = nullptr,
         *FDescription = nullptr, *FLongDescription = nullptr, *FRefFullName = nullptr, *FRefDatabase = nullptr,
         *FRefSchema = nullptr, *FRefName = nullptr;
};

// Reads catalogue objects from the rows of a catalogue query it runs.
class TzqMetadataObjectFetcherFromQuery : public TzqMetadataObjectFetcherFromDataset {
 public:
  using TzqMetadataObjectFetcherFromDataset::TzqMetadataObjectFetcherFromDataset;
  std::string SQL;
  // The SQL with its filter markers replaced, run through the metadata provider.
  void ExecuteQuery();
  bool IsOpen() const { return FOwned && FOwned->Active(); }
  // The text ExecuteQuery runs (exposed for tests and logs).
  std::string PreparedSQL() const;

 protected:
  void Prepare() override;
  void Close() override;

 private:
  std::unique_ptr<TDataSet> FOwned;
};

// The filter marker of each object kind.
const char* MetadataFilterMarker(TzqMetadataFilterApplyFor kind);

// --- relations ---

class TzqBaseMetadataRelationsFetcher {
 public:
  explicit TzqBaseMetadataRelationsFetcher(TzqSQLContext& ctx) : SQLContext(ctx) {}
  virtual ~TzqBaseMetadataRelationsFetcher() = default;
  TzqSQLContext& SQLContext;
  TzqMetadataFilter* Filter = nullptr;
  TzqMetadataContainer* Container = nullptr;
  bool TrimValues = false;
  void Fetch(TzqMetadataContainer& container, TzqMetadataFilter* filter, const TSQLQualifiedName* database);

 protected:
  virtual void Prepare() {}
  virtual void First() {}
  virtual void ReadMasterName(TSQLQualifiedName&, TastTokenIdentifier&, TastTokenIdentifier&) {}
  virtual void ReadChildName(TSQLQualifiedName&, TastTokenIdentifier&, TastTokenIdentifier&) {}
  virtual void BeginRelation(TzqMetadataObject*, TzqMetadataRelation*) {}
  virtual void BeginRelationFields(TzqMetadataObject*, TzqMetadataRelation*) {}
  virtual void ReadFieldPair(TzqMetadataObject*, TzqMetadataRelation*, TSQLQualifiedName&, TSQLQualifiedName&) {}
  virtual bool IsRelationFieldsEnd(TzqMetadataObject*, TzqMetadataRelation*) { return true; }
  virtual void NextRelationField(TzqMetadataObject*, TzqMetadataRelation*) {}
  virtual void EndRelationFields(TzqMetadataObject*, TzqMetadataRelation*) {}
  virtual void EndRelation(TzqMetadataObject*, TzqMetadataRelation*) {}
  virtual void NextRow() {}
  virtual bool Eof() { return true; }
  virtual void Close() {}
  std::string TrimValue(const std::string& s) const;
  bool CaseFlag() const;

 private:
  void SkipRelation();
};

// Reads relations from the rows of an open data set.
class TzqMetadataRelationsFetcherFromDataset : public TzqBaseMetadataRelationsFetcher {
 public:
  using TzqBaseMetadataRelationsFetcher::TzqBaseMetadataRelationsFetcher;
  TDataSet* DataSet = nullptr;
  std::string MasterDatabaseFieldName, MasterSchemaFieldName, MasterNameFieldName, KeyFieldsFieldName,
      ChildDatabaseFieldName, ChildSchemaFieldName, ChildNameFieldName, ChildFieldsFieldName, OrdinalFieldName,
      RelationIdFieldName, FieldListSeparator;

 protected:
  void Prepare() override;
  void First() override;
  void ReadMasterName(TSQLQualifiedName& db, TastTokenIdentifier& schema, TastTokenIdentifier& name) override;
  void ReadChildName(TSQLQualifiedName& db, TastTokenIdentifier& schema, TastTokenIdentifier& name) override;
  void BeginRelation(TzqMetadataObject*, TzqMetadataRelation*) override;
  void BeginRelationFields(TzqMetadataObject* o, TzqMetadataRelation* r) override;
  void ReadFieldPair(TzqMetadataObject*, TzqMetadataRelation*, TSQLQualifiedName& child,
                     TSQLQualifiedName& key) override;
  bool IsRelationFieldsEnd(TzqMetadataObject*, TzqMetadataRelation*) override;
  void NextRelationField(TzqMetadataObject*, TzqMetadataRelation*) override;
  void NextRow() override;
  bool Eof() override;

 private:
  bool Lists() const { return !FieldListSeparator.empty(); }
  void ReadName(TField* db, TField* schema, TField* name, TSQLQualifiedName& d, TastTokenIdentifier& s,
                TastTokenIdentifier& n);
  TField *FMasterDb = nullptr, *FMasterSchema = nullptr, *FMasterName = nullptr, *FKeyFields = nullptr,
         *FChildDb = nullptr, *FChildSchema = nullptr, *FChildName = nullptr, *FChildFields = nullptr,
         *FOrdinal = nullptr, *FRelationId = nullptr;
  int64_t FFieldIndex = 0, FRelationIdValue = 0;
  std::vector<std::string> FKeyNames, FChildNames;
};

// Reads relations from the rows of a catalogue query it runs.
class TzqMetadataRelationsFetcherFromQuery : public TzqMetadataRelationsFetcherFromDataset {
 public:
  using TzqMetadataRelationsFetcherFromDataset::TzqMetadataRelationsFetcherFromDataset;
  std::string SQL;
  void ExecuteQuery();
  bool IsOpen() const { return FOwned && FOwned->Active(); }

 protected:
  void Prepare() override;
  void Close() override;

 private:
  std::unique_ptr<TDataSet> FOwned;
};

// --- databases and schemas ---

class TzqMetadataDatabasesFetcherFromQuery {
 public:
  explicit TzqMetadataDatabasesFetcherFromQuery(TzqSQLContext& ctx) : SQLContext(ctx) {}
  TzqSQLContext& SQLContext;
  bool TrimValues = false;
  std::string SQL, NameFieldName;
  TDataSet* DataSet = nullptr;
  void ExecuteQuery();
  void Fetch(TSQLQualifiedNamesList& list);

 private:
  std::unique_ptr<TDataSet> FOwned;
};

// Reads schema names from the rows of a catalogue query it runs.
class TzqMetadataSchemasFetcherFromQuery {
 public:
  explicit TzqMetadataSchemasFetcherFromQuery(TzqSQLContext& ctx) : SQLContext(ctx) {}
  TzqSQLContext& SQLContext;
  bool TrimValues = false;
  std::string SQL, NameFieldName;
  TDataSet* DataSet = nullptr;
  void ExecuteQuery();
  void Fetch(TSQLIdentifiersCollection& list);

 private:
  std::unique_ptr<TDataSet> FOwned;
};

// --- fields ---

class TzqMetadataFieldsFetcherFromQuery {
 public:
  explicit TzqMetadataFieldsFetcherFromQuery(TzqSQLContext& ctx) : SQLContext(ctx) {}
  TzqSQLContext& SQLContext;
  bool TrimValues = false;
  std::string SQL;
  TDataSet* DataSet = nullptr;
  std::string NameFieldName, PrimaryKeyFieldName, NullableFieldName, ReadOnlyFieldName, TypeNameFieldName,
      SizeFieldName, PrecisionFieldName, ScaleFieldName, DefaultValueFieldName, DescriptionFieldName,
      LongDescriptionFieldName;
  TzqVariantValues PrimaryKeyTrueValue, PrimaryKeyFalseValue, NullableTrueValue, NullableFalseValue, ReadOnlyTrueValue,
      ReadOnlyFalseValue;
  void ExecuteQuery();
  void Fetch(TzqMetadataFieldsList& fields);

 private:
  std::unique_ptr<TDataSet> FOwned;
};

// A flag column value decided by the configured true and false values.
bool DecideFlag(const Variant& value, const TzqVariantValues& trueValues, const TzqVariantValues& falseValues,
                bool base);
