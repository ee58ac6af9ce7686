#pragma once
// TMyDBConvertor turns the portable model of a source database into MySQL tables,
// columns, indexes and foreign keys of a target TMyDatabase through the data type map,
// and brings the MySQL default map, literal texts and naming rules. Made by the engine
// object's CreateDBConvertor (TCoreDBConvertor::Create); the wizard keeps it. One thread.
#include <cstdint>
#include <optional>
#include <string>

#include "CoreMetaConvertor.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"

class TMyDatabase;
class TMyField;
class TMyTable;

class TMyDBConvertorOptions : public TCoreDBConvertorOptions {
 public:
  // Storage engine of tables without foreign keys. InnoDB, so that a failed block leaves no
  // rows behind and the copy's counts stay true.
  TMyTableType TableType = TMyTableType::myttInnoDB;
  std::string Charset;  // default character set of new tables; empty: the server's

  std::string ClassName() const override { return "TMyDBConvertorOptions"; }
  void Assign(const TPersistent& source) override;
};

class TMyFieldMap : public TCoreFieldMap {
 public:
  TMyFieldFlags Flags;
  TMyFieldType MyFieldType = TMyFieldType::myftUnknown;

  std::string ClassName() const override { return "TMyFieldMap"; }
  void Assign(const TPersistent& source) override;
};

class TMyDBConvertor : public TCoreDBConvertor {
 public:
  std::string ClassName() const override { return "TMyDBConvertor"; }
  TMyDBConvertorOptions& MyOptions() const { return static_cast<TMyDBConvertorOptions&>(Options()); }
  TMyFieldMap* GetMap(int index) const { return static_cast<TMyFieldMap*>(FieldMaps().GetItem(index)); }

  std::unique_ptr<TCoreDBConvertorOptions> CreateOptions() override;
  std::unique_ptr<TCoreFieldMaps> CreateFieldMaps() override;
  void Initialize() override;
  // Raises EConvertError when the target is not a TMyDatabase.
  void DoConvert(TCoreDatabase& source, TMetaDatabase& target) override;
  std::string GetLiteralText(int literalKind) const override;
  TServerKind GetTargetServerKind() const override { return ServerKind::MySQL; }
  bool IsCaseSensitive() const override;
  bool IsValidTableNameChar(char32_t c) const override;
  int GetMaxTableNameLength() const override;
  bool IsValidFieldNameChar(char32_t c) const override;
  int GetMaxFieldNameLength() const override;
  bool IsValidFirstNameChar(char32_t c) const override;
  bool IsReservedWord(const std::string& word) const override;

 private:
  void ConvertTable(TCoreTable& source, TMyDatabase& target);
  void ConvertField(TCoreTable& sourceTable, TCoreField& source, TMyTable& table);
  // A PostgreSQL default of the current moment (CURRENT_TIME, LOCALTIMESTAMP(2), now(), ...):
  // the target's function of the same moment with the same digits of a second, or left out and
  // noted where the target's function would give new rows another value (another time zone, a
  // time with its offset). False for any other default.
  bool ConvertMomentDefault(const TCoreField& source, TMyField& field) const;
  // The column is part of the table's selected primary key or unique index, of one of its
  // selected foreign keys, or is referenced by a selected key of another selected table.
  bool IsKeyColumn(const TCoreTable& table, const std::string& column) const;
  // The column is part of the table's selected primary key.
  bool IsPrimaryKeyColumn(const TCoreTable& table, const std::string& column) const;
  void ConvertIndex(TCoreIndex& source, TMyTable& table);
  void ConvertForeignKey(TCoreForeignKey& source, TMyTable& table);
  void FixKeys(TMyDatabase& target);
  // InnoDB refuses a foreign key whose columns differ in type, sign, decimal size or
  // collation from the columns it references (SQLite's "numeric" key referenced by an INT):
  // such a column takes the referenced column's type, which holds every value it may hold.
  void MatchForeignKeyTypes(TMyDatabase& target);
  void ConvertNames(TMyDatabase& target);
  // MySQL refuses names of more than 64 characters: such names of tables, columns, indexes
  // and foreign keys are cut to unique names of at most 64 and noted on their tables.
  void ShortenLongNames(TMyDatabase& target);
  // A foreign key's name is the name of a constraint of the database (the source, PostgreSQL,
  // may name them per table): a later key of a name taken already is renamed and noted.
  void UniqueForeignKeyNames(TMyDatabase& target);
  // Turns the widest variable-length columns into TEXT (binary ones into BLOB) until the
  // table's largest row is one the server and the table's engine accept, and notes it.
  void FitRow(TMyTable& table);
  // Gives the text parts of an index that is longer than the server's key limit prefixes so
  // that it fits, and notes them; a UNIQUE or PRIMARY key, which must hold its columns whole
  // to allow what the source allows, is left out and noted instead, and so are the foreign
  // keys that need it.
  void FitKeys(TMyTable& table, int32_t version);
  // A text whose length the conversion chose for its keys, of which no UNIQUE or PRIMARY key
  // and no foreign key of its table is kept, is its text type again.
  void KeepTextsOfNoKey(TMyTable& table);
  void DropUnindexedForeignKeys(TMyDatabase& target);
  // MySQL numbers new rows only in an AUTO_INCREMENT column that begins an index: where no
  // index of the table begins with it, a plain one is added on it and noted.
  void IndexAutoIncrement(TMyTable& table);
  // Leaves out the defaults that the column's final type cannot take on the target server
  // (TEXT and BLOB before MariaDB 10.2.1 and MySQL 8.0.13; a bit value on a column of no
  // number type; the empty text on a number or date; a BIT's default that is no number), and
  // notes why; a bit value becomes its number.
  void FitDefaults(TMyTable& table, int32_t version);

  // The source's time zone (PostgreSQL) and the target server's offset from UTC in seconds,
  // read at the conversion's start where each answers.
  std::optional<int32_t> FSourceUtcOffset, FTargetUtcOffset;
  std::string FSourceZoneName;
};

// Renames a table of the target and points the foreign keys that reference it at the new name.
void RenameMyTable(TMyDatabase& target, TMyTable& table, const std::string& newName);
// Renames a column and, with it, the parts of the table's indexes, the table's key columns and
// the referenced columns of every foreign key that references the table.
void RenameMyColumn(TMyDatabase& target, TMyTable& table, TMyField& field, const std::string& newName);
// The comment the database script writes before a table whose columns the conversion made
// TEXT or BLOB so that its row fits; empty for any other table.
std::string MyRowFitNote(const TMyTable& table);
// The comment the database script writes before a table whose numeric columns the
// conversion made text, since their numbers have more digits than DECIMAL holds; empty for
// any other table.
std::string MyNumberAsTextNote(const TMyTable& table);
// The comment the database script writes before a table whose name or whose columns',
// indexes' or foreign keys' names were shortened to MySQL's 64 characters; empty otherwise.
std::string MyShortenedNamesNote(const TMyTable& table);
// " CHARACTER SET x COLLATE y" for the database script's CREATE DATABASE when every table of
// the database has the same collation (the conversion gives each the one chosen, or the
// Unicode one); empty otherwise.
std::string MyDatabaseCharsetClause(const TMyDatabase& database);
// That common collation of the database's tables; empty when they differ or there are none.
std::string MyDatabaseCollation(const TMyDatabase& database);
// The character set a collation belongs to ("utf8mb4" of "utf8mb4_general_ci").
std::string MyCharsetOfCollation(const std::string& collation);
// The comment the database script writes before a table whose columns' source defaults were
// left out, naming each with its reason; empty otherwise.
std::string MyDefaultsLeftOutNote(const TMyTable& table);
// The comment the database script writes before a table whose indexes were given prefixes or
// left out to fit the server's key limit; empty otherwise.
std::string MyKeyFitNote(const TMyTable& table);
// The comment the database script writes before a table whose columns hold PostgreSQL's
// time stamps with time zone, read in UTC; empty otherwise.
std::string MyUtcNote(const TMyTable& table);
// The comment that names the columns an INVISIBLE source column became (visible ones); empty
// when there is none.
std::string MyVisibleNote(const TMyTable& table);
// The comment the database script writes before a table whose source indexes, keys or
// constraints the conversion left out, renamed or changed, naming each with what was done and
// why; empty otherwise.
std::string MyKeyChangesNote(const TMyTable& table);
// The comment the database script written for the version writes before a table of a source
// that tells trailing blanks apart, when that version has no collation that does and the table
// has UNIQUE or PRIMARY keys on text: which servers keep such values apart and which keys an
// older one refuses them in; empty otherwise.
std::string MyTrailingBlanksNote(const TMyTable& table, int32_t version);
// The comment the database script writes before a table of which the conversion left out or
// changed CHECK constraints, generated columns, a system-versioned table's history or ENUM and
// SET columns, naming each with the reason; empty otherwise.
std::string MySourceChangesNote(const TMyTable& table);
