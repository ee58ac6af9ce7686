#pragma once
// The Access source's reader of Access files. The files are read by mdbtools' libmdb in a
// process of its own (the program Tarvosk_mdbread, engine/mdbread), started with an
// argument vector and watched: a limit on its memory, a limit on the time it may go
// without output, a limit on what it may print. A damaged file that makes the library
// loop, crash, allocate without end or print warnings ends in an error "The Access file
// ... is damaged: ..." instead of taking the program with it; a warning that concerns one
// table fails that table, and a table whose rows do not add up to the row count its
// definition holds fails too. A memo or OLE value whose pages do not give it back whole
// fails only its row (TMdbTableCursor::ValueErrors).
//
// TMdbFile holds the catalogue (tables, columns with their properties, indexes,
// relationships of MSysRelationships, saved select queries); TMdbTableCursor streams the
// rows of a table with the values exactly as stored (dates as the stored day count,
// currency as the scaled integer, decimals as text, memo and OLE values whole). The file's
// header is read here: a database password is checked against the one it stores, and
// encrypted files are refused. TMdbQuery runs the few SELECT forms the readers send
// (MdbQuery.h). A TMdbFile and everything read from it is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "Exception.h"

// An Access file cannot be opened or read, or a statement cannot be run on it.
class EAccessError : public Exception {
 public:
  using Exception::Exception;
};

// Access column types as the file stores them.
namespace MdbType {
constexpr int Bool = 0x01, Byte = 0x02, Int = 0x03, LongInt = 0x04, Money = 0x05, Float = 0x06, Double = 0x07,
              DateTime = 0x08, Binary = 0x09, Text = 0x0a, OLE = 0x0b, Memo = 0x0c, RepID = 0x0f, Numeric = 0x10,
              Complex = 0x12, BigInt = 0x13;
}

struct TMdbColumn {
  std::string Name;
  int Type = 0;
  int Size = 0;       // bytes as stored (characters for text)
  int Precision = 0;  // numeric only
  int Scale = 0;      // numeric only
  bool AutoNumber = false;
  bool GuidAuto = false;
  bool Required = false;
  std::string DefaultValue;
  std::string Description;
  bool HasDefault = false;
};

struct TMdbIndexColumn {
  std::string Name;
  bool Desc = false;
};

struct TMdbIndex {
  std::string Name;
  bool Primary = false;
  bool Unique = false;
  bool IgnoreNulls = false;
  bool Required = false;
  std::vector<TMdbIndexColumn> Columns;
};

struct TMdbRelationship {
  std::string Name;
  std::string Table, ReferencedTable;                   // referencing and referenced table
  std::vector<std::string> Columns, ReferencedColumns;  // in column order
  bool Enforced = true;
  bool CascadeUpdate = false;
  bool CascadeDelete = false;
};

struct TMdbTableInfo {
  std::string Name;
  std::string Description;
  std::vector<TMdbColumn> Columns;
  std::vector<TMdbIndex> Indexes;     // relationship-only index entries left out
  bool System = false;                // a system table (MSys..., the hidden f_..._ tables of attachments)
  int64_t RowCount = 0;               // the row count its definition holds
  std::vector<std::string> Warnings;  // what the reader printed while reading its definition
};

// The limits of the reader process.
struct TMdbReaderLimits {
  int MemoryMB = 2048;               // address space
  int StallSeconds = 60;             // the longest time without any output
  int64_t MessageBytes = 256 << 10;  // what it may print before it counts as looping
};

// Reading an Access file through the reader process. Created by TMdbFile and
// TMdbTableCursor; owns the process and kills it when it is destroyed early.
class TMdbReaderProcess;

class TMdbFile {
 public:
  // Reads the header and the catalogue. Raises EAccessError naming the file when it is
  // missing, not an Access file, encrypted, protected by a database password other than
  // the one given, or damaged.
  explicit TMdbFile(const std::string& path, const std::string& password = std::string());
  ~TMdbFile();
  TMdbFile(const TMdbFile&) = delete;
  TMdbFile& operator=(const TMdbFile&) = delete;

  const std::string& Path() const { return FPath; }
  // "JET3", "JET4", "ACE12", "ACE14", ...
  std::string VersionText() const { return FVersion; }
  bool IsJet3() const { return FJet3; }

  // User tables in catalogue order (with system tables when asked).
  std::vector<std::string> TableNames(bool withSystem = false) const;
  // Saved select queries (the views of the file).
  std::vector<std::string> QueryNames() const { return FQueries; }
  bool HasTable(const std::string& name) const;  // exact name, system tables too
  bool IsSystemTable(const std::string& name) const;
  // Raises EAccessError when there is no such table.
  const TMdbTableInfo& ReadTable(const std::string& name) const;
  std::vector<TMdbRelationship> Relationships() const { return FRelationships; }

  // The limits every reader process of this process starts with.
  static TMdbReaderLimits& Limits();
  // The reader program: $TARVOSK_MDB_READER, else Tarvosk_mdbread beside the running
  // program, else the one of the build tree. Raises EAccessError when there is none.
  static std::string ReaderProgram();

 private:
  std::string FPath;
  std::string FVersion;
  bool FJet3 = false;
  std::vector<TMdbTableInfo> FTables;
  std::vector<TMdbRelationship> FRelationships;
  std::vector<std::string> FQueries;
};

// Reads the rows of one table in storage order. Values per column: Null, Boolean,
// Integer, Float, Currency (Money), Decimal (Numeric), Date (the stored day count),
// String (Text, Memo, RepID as "{...}"), Bytes (Binary, OLE). Raises EAccessError "...
// is damaged: ..." when the reader fails, prints a warning, or the rows read differ from
// the table's row count.
class TMdbTableCursor {
 public:
  TMdbTableCursor(const TMdbFile& file, const std::string& table);
  ~TMdbTableCursor();
  TMdbTableCursor(const TMdbTableCursor&) = delete;
  TMdbTableCursor& operator=(const TMdbTableCursor&) = delete;

  const std::vector<TMdbColumn>& Columns() const { return FColumns; }
  // False at the end of the table.
  bool Next(std::vector<Variant>& row);
  // For the row Next gave last, per column: empty, or "The Access file ... is damaged: the
  // long value's ..." for a memo or OLE value whose pages do not give back its stated length
  // or that leads to a page holding neither long values nor the table's rows; such a value
  // reads as Null and fails its row only, and the rows after it are read on.
  const std::vector<std::string>& ValueErrors() const { return FValueErrors; }

 private:
  [[noreturn]] void Damaged(const std::string& what);
  const TMdbFile& FFile;
  std::string FTable;
  std::unique_ptr<TMdbReaderProcess> FReader;
  std::vector<TMdbColumn> FColumns;
  std::vector<std::string> FValueErrors;
  int64_t FDeclaredRows = 0;
  int64_t FRowsRead = 0;
  bool FDone = false;
};

// What the header of an Access file says (read without libmdb).
struct TMdbHeader {
  int Version = 0;  // the version byte: 0 Jet 3, 1 Jet 4, 2 ACE 12, 3 ACE 14, ...
  bool Encrypted = false;
  std::string Password;  // the database password it stores (UTF-8), empty for none
};
// Raises EAccessError naming the file when it is missing or not an Access file.
TMdbHeader ReadMdbHeader(const std::string& path);

// The dataset field type of an Access column type.
TFieldType MdbFieldType(const TMdbColumn& col);
