#pragma once
// The dataset interface every reader and query shares: open, first/next/eof, fields by
// name and index, field definitions with the data-access layer's TFieldType ordinals,
// values as text, integer, float, date-time, bytes and Variant, NULL flags.
// A dataset is used by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Variant.h"

// Ordinals as the data-access layer numbers them (they are stored and compared as numbers).
enum class TFieldType : int {
  ftUnknown = 0,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval
};
const char* FieldTypeName(TFieldType t);
// ftBlob .. ftWideMemo in the ordinal order above, as large-object checks use it.
bool IsBlobFieldType(TFieldType t);

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;  // characters for text, bytes for binary, digits for BCD
  int Precision = 0;
  int Scale = 0;
  bool Required = false;
  int FieldNo = 0;  // 1-based
};

// One column of the current row. The dataset sets the value on each fetch.
class TField {
 public:
  explicit TField(TFieldDef def) : FDef(std::move(def)) {}
  const TFieldDef& Def() const { return FDef; }
  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  int FieldNo() const { return FDef.FieldNo; }

  bool IsNull() const { return FValue.IsEmptyOrNull(); }
  const Variant& Value() const { return FValue; }
  void SetValue(Variant v) {
    FValue = std::move(v);
    FError.clear();
  }
  void SetNull() {
    FValue = Variant::Null();
    FError.clear();
  }
  // The value to fill in place (the dataset clears the error of a new row itself).
  Variant& MutableValue() { return FValue; }
  // A value the dataset could not read exactly: the field reads as NULL and Error says why;
  // whoever copies the row must refuse it instead of writing the NULL.
  void SetError(std::string why) {
    FValue = Variant::Null();
    FError = std::move(why);
  }
  bool HasError() const { return !FError.empty(); }
  const std::string& Error() const { return FError; }
  void ClearError() { FError.clear(); }

  std::string AsString() const { return FValue.AsString(); }
  int64_t AsInteger() const { return FValue.AsInteger(); }
  double AsFloat() const { return FValue.AsFloat(); }
  bool AsBoolean() const { return FValue.AsBoolean(); }
  TDateTime AsDateTime() const { return FValue.AsDateTime(); }
  std::vector<uint8_t> AsBytes() const { return FValue.AsBytes(); }

 private:
  TFieldDef FDef;
  Variant FValue = Variant::Null();
  std::string FError;
};

class TDataSet {
 public:
  virtual ~TDataSet() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool Active() const = 0;
  // Positions on the first row (a forward-only dataset allows this only before Next).
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // Read for every value of every row: the check in line, its failure apart.
  TField& Fields(int i) const {
    if (i < 0 || i >= FieldCount()) [[unlikely]]
      FieldIndexOutOfRange(i);
    return *FFields[size_t(i)];
  }
  TField* FindField(const std::string& name) const;    // letter case ignored
  TField& FieldByName(const std::string& name) const;  // raises "Field 'x' not found"
  std::vector<TFieldDef> FieldDefs() const;

 protected:
  void ClearFields() { FFields.clear(); }
  TField& AddField(TFieldDef def);
  std::vector<std::unique_ptr<TField>> FFields;

 private:
  [[noreturn]] static void FieldIndexOutOfRange(int i);
};
