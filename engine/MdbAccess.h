#pragma once
// Our own layer over mdbtools' libmdb: opens an Access file read-only, reads its
// catalogue (tables, columns with their properties, indexes, relationships of
// MSysRelationships, saved select queries) and its rows with the values exactly as
// stored (dates as the stored day count, currency as the scaled integer, decimals as
// text, memo and OLE values whole). TMdbQuery runs the few SELECT forms the readers and
// extractors send (MdbQuery.h).
// A TMdbFile and everything read from it is used by one thread at a time.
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
  int Size = 0;        // bytes as stored (characters for text)
  int Precision = 0;   // numeric only
  int Scale = 0;       // numeric only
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
  std::string Table, ReferencedTable;                  // referencing and referenced table
  std::vector<std::string> Columns, ReferencedColumns;  // in column order
  bool Enforced = true;
  bool CascadeUpdate = false;
  bool CascadeDelete = false;
};

struct TMdbTableInfo {
  std::string Name;
  std::string Description;
  std::vector<TMdbColumn> Columns;
  std::vector<TMdbIndex> Indexes;  // relationship-only index entries left out
};

class TMdbFile {
public:
  // Raises EAccessError naming the file when it is missing, not an Access file, or
  // password-protected or encrypted.
  explicit TMdbFile(const std::string& path);
  ~TMdbFile();
  TMdbFile(const TMdbFile&) = delete;
  TMdbFile& operator=(const TMdbFile&) = delete;

  const std::string& Path() const { return FPath; }
  // "JET3", "JET4", "ACE12", "ACE14", ...
  std::string VersionText() const;
  bool IsJet3() const;

  // User tables in catalogue order (with system tables when asked).
  std::vector<std::string> TableNames(bool withSystem = false) const;
  // Saved select queries (the views of the file).
  std::vector<std::string> QueryNames() const;
  bool HasTable(const std::string& name) const;  // exact name, system tables too
  TMdbTableInfo ReadTable(const std::string& name) const;
  std::vector<TMdbRelationship> Relationships() const;

  void* Handle() const { return FMdb; }  // the MdbHandle

private:
  std::string FPath;
  void* FMdb = nullptr;
};

// Reads the rows of one table in storage order. Values per column: Null, Boolean,
// Integer, Float, Currency (Money), Decimal (Numeric), Date (the stored day count),
// String (Text, Memo, RepID as "{...}"), Bytes (Binary, OLE).
class TMdbTableCursor {
public:
  TMdbTableCursor(const TMdbFile& file, const std::string& table);
  ~TMdbTableCursor();
  TMdbTableCursor(const TMdbTableCursor&) = delete;
  TMdbTableCursor& operator=(const TMdbTableCursor&) = delete;

  const std::vector<TMdbColumn>& Columns() const { return FColumns; }
  // False at the end of the table.
  bool Next(std::vector<Variant>& row);

private:
  const TMdbFile& FFile;
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  std::vector<TMdbColumn> FColumns;
};

// The dataset field type of an Access column type.
TFieldType MdbFieldType(const TMdbColumn& col);
