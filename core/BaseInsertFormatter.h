#pragma once
// The data import modes and TBaseInsertFormatter, the abstract producer of the INSERT
// text of one destination table: the row extractor asks it for each value and for the
// pieces around rows and statements. The import engine makes one per table through its
// target's factory, sets the members, calls Initialize and frees it when the table is
// done. Used by the import thread only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "EncodingFunx.h"
#include "Persistent.h"
#include "StringList.h"

class TMetaDatabase;
class TField;
class TDataSet;

// Stored per table in the project as DataImportMode.
enum class TDataImportMode : uint8_t { dimInsertNew, dimInsertUpdate, dimInsertAll, dimUpdate };

// "Insert New", "Insert or Update", "Insert All", "Update"; empty for any other value.
std::string DataImportModeName(TDataImportMode mode);

// "-12", "3.50", "1e-5", ".5": a number literal as SQL reads it, nothing around it.
bool IsNumberLiteral(std::string_view s);

class TBaseInsertFormatter : public TPersistent {
 public:
  TBaseInsertFormatter() = default;
  std::string ClassName() const override { return "TBaseInsertFormatter"; }

  TMetaDatabase* Database = nullptr;  // the destination; not owned
  std::string DestTable;              // the destination table, as the project names it
  TStringList FieldNames;             // destination columns in the order of the source columns
  bool TrimTrailingSpaces = false;
  TDataImportMode DataImportMode = TDataImportMode::dimInsertNew;
  TEncodingType SourceEncoding = EncodingType::None;  // of 8-bit source text
  bool HasSourceEncoding = false;
  bool RaiseErrorOnInvalidChars = false;  // invalid source bytes fail instead of being replaced
  bool ExtractPicturesFromOleObjects = false;
  std::string StatementTerminator;  // ends each INSERT statement
  std::string InsertHeader;         // the table's INSERT head, ending in CR LF

  // The destination server's version number.
  virtual int32_t GetServerVersion() const = 0;
  // Called by the engine once the members are set.
  virtual void Initialize() {}
  // SQL text of one value of the current source row. valueKind: 0 general, 1 Access
  // source, 2 Oracle source.
  virtual std::string FormatValue(TField& field, int valueKind) = 0;
  // The same text appended to out (the row being built); a formatter that can, writes it
  // there without a text of its own.
  virtual void AppendValue(std::string& out, TField& field, int valueKind) { out += FormatValue(field, valueKind); }
  // The exact bytes AppendValue would append for the value, found without writing it, and
  // raising what AppendValue would raise; none where only formatting tells. The row
  // extractor asks it for large values, to place a row before it is written.
  virtual std::optional<size_t> ValueTextSize(const TField& field, int valueKind) const {
    (void)field;
    (void)valueKind;
    return std::nullopt;
  }
  // Where every non-empty binary value of the field goes out as this text followed by its
  // bytes in upper-case hexadecimal, two digits a byte, and nothing after them: that text
  // ("0x"); none where the field's values are written otherwise. The row extractor then writes
  // a large value as it reads it, in pieces, without holding it whole.
  virtual std::optional<std::string> HexBytesPrefix(const TField& field) const {
    (void)field;
    return std::nullopt;
  }
  // True ends the current block after this row; text goes with the block.
  virtual bool IsBlockBreak(TDataSet& dataSet, std::string& text);
  virtual bool SupportsMultiRowInsert() const = 0;
  virtual std::string GetRowStart() const { return "("; }
  virtual std::string GetRowEnd() const { return ")"; }
  virtual std::string GetValueSeparator() const { return ","; }
  virtual std::string GetRowSeparator() const { return "\r\n"; }
};
