#pragma once
// TMyEngine, the engine object of the MySQL target: every MySQL-specific object the
// target-neutral code needs (databases, insert formatter, import engine, statement parser,
// host, options, project) is made through it, and it answers quoting, versions,
// transactions and key questions for MySQL. The program holds one, published through
// SetGlobalEngine by InitMyEngine at start-up and freed by DoneMyEngine at shutdown.
// Also the routines that map MySQL character set names to encodings and re-encode text.
//
// One thread at a time, like the databases it makes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BaseEngine.h"
#include "EncodingFunx.h"
#include "MigrateOptions.h"

class TMyDatabase;
class TMyRepository;
class TStream;

// The options of the MySQL program.
class TMyOptions : public TMigrateOptions {
 public:
  std::string ClassName() const override { return "TMyOptions"; }
};

class TMyEngine : public TBaseEngine {
 public:
  TMyEngine();
  ~TMyEngine() override;

  // Owns every database made by NewDatabase.
  TMyRepository& Repository() const { return *FRepository; }

  int GetSQLDialect() const override { return 10; }
  // The database script: CREATE DATABASE, USE, DROP TABLE in reverse dependency order, CREATE
  // TABLE in dependency order, then ALTER TABLE ... ADD for each foreign key.
  void BuildDDLScript(TMetaDatabase& database, TStringList& lines, bool addCreateDatabase, bool addUse,
                      bool addDropTables, bool addForeignKeys, int32_t serverVersion) override;
  std::string QuoteName(TMetaDatabase* database, const std::string& name) const override;
  void CreateDatabase(TMetaDatabase& database) override;
  TMetaDatabase* NewDatabase() override;
  // Closes and frees one of the databases of the repository; any other raises an error.
  void ReleaseDatabase(TMetaDatabase* database) override;
  std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() override;
  bool IsTargetEngine() const override { return true; }
  std::string GetServerName() const override { return "MySQL"; }
  std::unique_ptr<TCoreDBConvertor> CreateDBConvertor() override;
  std::unique_ptr<TBaseParser> CreateScriptParser() override;
  std::unique_ptr<THost> CreateHost() override;
  TMetaItem* FindItemBySourceIndex(TMetaDatabase& database, int64_t id) const override;
  bool CanAutoIncrement(const TMetaField& field) const override;
  bool FieldHasCharset(const TMetaField& field) const override;
  bool IsFieldSkipped(const TMetaField&) const override { return false; }
  bool IsAutoIncrementField(const TMetaField& field) const override;
  bool TableDependsOn(const TMetaTable& referenced, const TMetaTable& table) const override;
  bool SupportsSchemas(const TMetaDatabase&) const override { return false; }
  int32_t GetServerVersion(const TMetaDatabase& database) const override;
  int GetIndexPartCount(const TMetaIndex& index) const override;
  std::string GetIndexPartFieldName(const TMetaIndex& index, int i) const override;
  // The columns of the PRIMARY index, else of the first unique index; for a table whose
  // indexes the model never read, from the server's catalogue.
  void GetKeyFields(const TMetaTable& table, TStringList& names) const override;
  int GetFKRefColumnCount(const TMetaForeignKey& foreignKey) const override;
  std::string GetFKRefColumn(const TMetaForeignKey& foreignKey, int i) const override;
  int GetFKColumnCount(const TMetaForeignKey& foreignKey) const override;
  std::string GetFKColumn(const TMetaForeignKey& foreignKey, int i) const override;
  TMetaTables& GetTables(TMetaDatabase& database) const override;
  TMetaFields& GetFields(TMetaTable& table) const override;
  TMetaIndices& GetIndices(TMetaTable& table) const override;
  TMetaForeignKeys& GetForeignKeys(TMetaTable& table) const override;
  void RefreshCollection(TMetaCollection& collection, bool refreshFields, bool refreshIndices) override;
  std::unique_ptr<TBaseOptions> CreateOptions() override;
  std::unique_ptr<TBaseImportEngine> CreateImportEngine() override;
  std::unique_ptr<TProjectInfo> CreateProjectInfo() override;
  bool InTransaction(TMetaDatabase& database) override;
  void StartTransaction(TMetaDatabase& database) override;
  void Commit(TMetaDatabase& database) override;
  void Rollback(TMetaDatabase& database) override;

 private:
  std::unique_ptr<TMyRepository> FRepository;
};

// Makes the global engine (once) and publishes it; DoneMyEngine frees it and clears the
// reference. The programs call them at start and end.
TMyEngine& InitMyEngine();
void DoneMyEngine();

// utf8 and utf8mb4 give UTF-8, ucs2 UCS-2, the 8-bit sets their encoding; any other name 0.
TEncodingType MySQLCharsetToEncodingType(const std::string& name);
// Re-encodes the UTF-8 contents of the stream into the encoding (UTF-8 stays as it is).
// A character the encoding cannot hold raises EUnicodeCodecError naming the character set
// (charsetName, else the encoding's name), so that no character is replaced on the way; the
// stream's text is then left part converted.
void ReencodeStream(TStream& stream, TEncodingType encoding, const std::string& charsetName = {});

// The MySQL character sets a script file can be written in, so that the mysql and mariadb
// clients load it (`--default-character-set=<set> < file`) with every character as written:
// utf8mb4, utf8 (no character beyond the Basic Multilingual Plane) and the 8-bit sets whose
// bytes 0x00 to 0x7F are ASCII, as the server reads the script's SQL (tis620 among them,
// tabled here). Not ucs2 (no client takes it for a session) nor swe7 (its bytes of
// `@[\]^`{|}~` are letters).
bool IsScriptFileCharset(const std::string& charset);
// The encoding of a script file in the set (MySQL's name), 0 for tis620, which has no
// encoding number and is written through its table here; a set a script file cannot be
// written in raises EConvertError saying why.
TEncodingType ScriptFileEncoding(const std::string& charset);
// The server's tis620: 256 entries, what the server reads each byte as.
const char16_t* Tis620Table();
// One byte per character, as the server writes it; a character tis620 cannot hold raises
// ECharsetConvertionError in strict mode, else gives "?".
std::string EncodeTis620(std::u16string_view text, bool strict);
// Re-encodes a piece of script text (UTF-8) into the script file's set, as ReencodeStream;
// a character the set cannot hold (in utf8: one beyond the Basic Multilingual Plane) raises
// EUnicodeCodecError naming the character and the set.
void ReencodeScript(TStream& stream, const std::string& charset);
