#pragma once
// TBaseEngine: the abstract engine object of a migration target. The target-neutral code
// (wizard, import engine, console and COM runners) gets every target-specific object and
// every target-dependent answer through it. The program holds exactly one, of the
// target's class, created at start-up by the target subsystem and published through
// SetGlobalEngine; callers read it with GetGlobalEngine and never free it. Its operations
// are called from one thread at a time; the global reference itself may be read from any.
#include <cstdint>
#include <memory>
#include <string>

class TStringList;
class TMetaDatabase;
class TMetaItem;
class TMetaCollection;
class TMetaTable;
class TMetaTables;
class TMetaField;
class TMetaFields;
class TMetaIndex;
class TMetaIndices;
class TMetaForeignKey;
class TMetaForeignKeys;
class THost;
class TBaseInsertFormatter;
class TCoreDBConvertor;
class TBaseParser;
class TBaseOptions;
class TBaseImportEngine;
class TProjectInfo;

class TBaseEngine {
 public:
  TBaseEngine() = default;
  virtual ~TBaseEngine() = default;
  TBaseEngine(const TBaseEngine&) = delete;
  TBaseEngine& operator=(const TBaseEngine&) = delete;

  // Dialect number of the SQL editor's highlighter for the target.
  virtual int GetSQLDialect() const = 0;
  // The database script into lines.
  virtual void BuildDDLScript(TMetaDatabase& database, TStringList& lines, bool addCreateDatabase, bool addUse,
                              bool addDropTables, bool addForeignKeys, int32_t serverVersion) = 0;
  virtual std::string QuoteName(TMetaDatabase* database, const std::string& name) const = 0;
  virtual void CreateDatabase(TMetaDatabase& database) = 0;
  // A new target database owned by the engine's repository.
  virtual TMetaDatabase* NewDatabase() = 0;
  // Frees a database made by NewDatabase once its user is done with it (closed first);
  // null does nothing. An engine that keeps no databases has nothing to free.
  virtual void ReleaseDatabase(TMetaDatabase*) {}
  virtual std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() = 0;
  virtual bool IsTargetEngine() const { return false; }
  // text as a block comment (SQLScriptComment): it cannot end the comment early.
  virtual std::string CommentText(const std::string& text) const;
  // Display name of the target server product.
  virtual std::string GetServerName() const = 0;
  virtual std::unique_ptr<TCoreDBConvertor> CreateDBConvertor() = 0;
  // Statement splitter for scripts run on the target.
  virtual std::unique_ptr<TBaseParser> CreateScriptParser() = 0;
  virtual std::unique_ptr<THost> CreateHost() = 0;
  // The table, column, index or foreign key converted from the source item with that id, or null.
  virtual TMetaItem* FindItemBySourceIndex(TMetaDatabase& database, int64_t id) const = 0;
  virtual bool CanAutoIncrement(const TMetaField& field) const = 0;
  virtual bool FieldHasCharset(const TMetaField& field) const = 0;
  // The column takes no source column.
  virtual bool IsFieldSkipped(const TMetaField& field) const = 0;
  virtual bool IsAutoIncrementField(const TMetaField& field) const = 0;
  // Table has a foreign key to referenced.
  virtual bool TableDependsOn(const TMetaTable& referenced, const TMetaTable& table) const = 0;
  virtual bool SupportsSchemas(const TMetaDatabase& database) const = 0;
  virtual int32_t GetServerVersion(const TMetaDatabase& database) const = 0;
  virtual int GetIndexPartCount(const TMetaIndex& index) const = 0;
  virtual std::string GetIndexPartFieldName(const TMetaIndex& index, int i) const = 0;
  // Adds the names of the table's key columns.
  virtual void GetKeyFields(const TMetaTable& table, TStringList& names) const = 0;
  virtual int GetFKRefColumnCount(const TMetaForeignKey& foreignKey) const = 0;
  virtual std::string GetFKRefColumn(const TMetaForeignKey& foreignKey, int i) const = 0;
  virtual int GetFKColumnCount(const TMetaForeignKey& foreignKey) const = 0;
  virtual std::string GetFKColumn(const TMetaForeignKey& foreignKey, int i) const = 0;
  virtual TMetaTables& GetTables(TMetaDatabase& database) const = 0;
  virtual TMetaFields& GetFields(TMetaTable& table) const = 0;
  virtual TMetaIndices& GetIndices(TMetaTable& table) const = 0;
  virtual TMetaForeignKeys& GetForeignKeys(TMetaTable& table) const = 0;
  // Reloads the collection and, on request, each item's columns and indexes.
  virtual void RefreshCollection(TMetaCollection& collection, bool refreshFields, bool refreshIndices) = 0;
  virtual std::unique_ptr<TBaseOptions> CreateOptions() = 0;
  virtual std::unique_ptr<TBaseImportEngine> CreateImportEngine() = 0;
  virtual std::unique_ptr<TProjectInfo> CreateProjectInfo() = 0;
  virtual bool InTransaction(TMetaDatabase& database) = 0;
  virtual void StartTransaction(TMetaDatabase& database) = 0;
  virtual void Commit(TMetaDatabase& database) = 0;
  virtual void Rollback(TMetaDatabase& database) = 0;
};

// The program's one engine object, or null before start-up and after shutdown.
TBaseEngine* GetGlobalEngine();
// Set by the target subsystem at start-up (its object) and shutdown (null); not owning.
void SetGlobalEngine(TBaseEngine* engine);
