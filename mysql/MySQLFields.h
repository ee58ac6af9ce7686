#pragma once
// MySQL columns of the managed model: the closed list of MySQL data types with what each
// may carry, the column attribute flags, the parsing of the server's type text, the
// column definition text of CREATE/ALTER TABLE, the ALTER TABLE statements of pending
// column changes, and the reading of columns with SHOW FULL COLUMNS. Same thread rules
// as MySQLMeta.h.
#include <cstdint>
#include <string>

#include "BaseMetaDatabase.h"
#include "MySQLMeta.h"

enum class TMyFieldType : uint8_t {
  myftTinyInt,
  myftSmallInt,
  myftMediumInt,
  myftInteger,
  myftBigInt,
  myftFloat,
  myftDouble,
  myftDecimal,
  myftDate,
  myftDateTime,
  myftTimestamp,
  myftTime,
  myftYear,
  myftChar,
  myftVarChar,
  myftTinyBlob,
  myftBlob,
  myftMediumBlob,
  myftLongBlob,
  myftTinyText,
  myftText,
  myftMediumText,
  myftLongText,
  myftEnum,
  myftSet,
  myftGeometry,
  myftBinary,
  myftVarBinary,
  myftBit,
  myftBoolean,
  myftUnknown
};

enum class TMyFieldFlag : uint8_t {
  myffAutoIncrement,
  myffBinary,
  myffNotNull,
  myffUnsigned,
  myffZeroFill,
  myffPriKey,
  myffUnique,
  myffASCII,
  myffUnicode
};

// A set of TMyFieldFlag, bit n = value n.
class TMyFieldFlags {
 public:
  TMyFieldFlags() = default;
  TMyFieldFlags(std::initializer_list<TMyFieldFlag> flags) {
    for (TMyFieldFlag f : flags) Bits |= Bit(f);
  }
  bool Has(TMyFieldFlag f) const { return (Bits & Bit(f)) != 0; }
  TMyFieldFlags With(TMyFieldFlag f) const {
    TMyFieldFlags r = *this;
    r.Bits |= Bit(f);
    return r;
  }
  TMyFieldFlags Without(TMyFieldFlag f) const {
    TMyFieldFlags r = *this;
    r.Bits &= ~Bit(f);
    return r;
  }
  bool operator==(const TMyFieldFlags& o) const { return Bits == o.Bits; }
  uint16_t Bits = 0;

 private:
  static uint16_t Bit(TMyFieldFlag f) { return static_cast<uint16_t>(1u << static_cast<unsigned>(f)); }
};

// The no-default marker: the catalogue reported NULL as the default.
extern const std::string kMyNoDefault;
// The default of today's date at midnight, an expression: the script writes it where the
// server takes one (MyTakesExpressionDefaults), else leaves it out and says so.
extern const std::string kMyCurrentDateDefault;
// The default of the time of day of the insert with that many digits of a second ("curtime(3)"),
// an expression as kMyCurrentDateDefault is; and whether a default is one.
std::string MyCurrentTimeDefault(int32_t digits);
bool IsMyCurrentTimeDefault(const std::string& value);

TMyFieldType StrToMyFieldType(const std::string& text);
std::string MyFieldTypeToStr(TMyFieldType t);
std::string FormatMyFieldType(const TMyDatabase* db, TMyFieldType t, int size, int decimals, const std::string& values);
bool MyFieldTypeHasSize(TMyFieldType t, const TMyDatabase* db);
bool MyFieldTypeHasOptionalDimension(TMyFieldType t, const TMyDatabase* db);
bool MyFieldTypeAllowsUnsigned(TMyFieldType t, const TMyDatabase* db);
bool MyFieldTypeIsNumeric(TMyFieldType t);
bool MyFieldTypeHasDecimals(TMyFieldType t);
bool MyFieldTypeIsEnumOrSet(TMyFieldType t);
bool MyFieldTypeIsChar(TMyFieldType t);
bool MyFieldTypeIsText(TMyFieldType t);
bool MyFieldTypeHasCharset(TMyFieldType t);
bool MyFieldTypeSupported(TMyFieldType t, int32_t serverVersion);
std::string ExtractMyTypeValues(const std::string& typeText);
void ParseMyTypeDimension(const std::string& typeText, int& size, int& decimals, bool& hasParenthesis);
int64_t MyBitValueToInt(const std::string& raw);

// One column of a MySQL table or view; owned by its TMyFields.
class TMyField : public TMetaField {
 public:
  std::string ClassName() const override { return "TMyField"; }

  TMyFieldFlags Flags() const { return FFlags; }
  TMyFieldType FieldType() const { return FFieldType; }
  const std::string& DefaultValue() const { return FDefaultValue; }
  const std::string& Values() const { return FValues; }
  const std::string& Collation() const { return FCollation; }
  std::string GetPureValues() const;
  void SetFlags(TMyFieldFlags value);
  void SetFieldType(TMyFieldType value);
  void SetDefaultValue(const std::string& value);
  void SetValues(const std::string& value);
  void SetCollation(const std::string& value);
  void SetComment(const std::string& value) override;
  void SetNativeType(const std::string& value) { FNativeType = value; }

  bool IsFlagAllowed(TMyFieldFlag flag) const;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  void DoRefresh() override;
  void ApplyChanges() override;
  std::string GetTypeName() const override { return MyFieldTypeToStr(FFieldType); }
  std::string GetNativeType() const override { return FNativeType; }
  void Assign(const TPersistent& source) override;
  TMyDatabase* GetMyDatabase() const;
  // The schema conversion made the column TEXT or BLOB so that its table's row fits.
  bool MovedOutOfRow = false;
  // The schema conversion made the column text: its source numbers have more digits than
  // MySQL's DECIMAL holds.
  bool NumberAsText = false;
  // The source's default that the schema conversion left out, and why: an expression the
  // source server computes (a function call) has no MySQL form; a server may take no
  // default on the column's type.
  std::string DefaultLeftOut, DefaultLeftOutReason;
  // The schema conversion reads the source's time stamps with time zone in UTC.
  bool HoldsUtc = false;
  // The source column is INVISIBLE (left out of "SELECT *"); this one is not.
  bool BecameVisible = false;
  // The schema conversion gave the column its length: a key uses it, and the source's text
  // has no declared length.
  bool KeyLengthChosen = false;
  // With KeyLengthChosen: the text type the column had before, which it takes again where no
  // length its keys hold fits the source's values, and the source's longest value in
  // characters (-1 where the source did not tell it).
  TMyFieldType KeyTextType = TMyFieldType::myftLongText;
  int64_t SourceLongest = -1;
  // The most characters a key of the column alone holds, set where the conversion chose its
  // length; a column with it that has no KeyLengthChosen stayed text, since the source holds
  // a longer value.
  int32_t KeyLengthHeld = 0;
  // How the source numbers the column (a sequence's nextval(...) default, an identity, an
  // auto-increment column), as the script names it where the column does not keep it; empty
  // for a column the source does not number.
  std::string SourceSequence;
  // The source holds no NULL in the column: it is NOT NULL or a part of the primary key.
  bool SourceNotNull = false;
  // The schema conversion set DefaultValue to a constant's value: the database script writes
  // it on a TEXT or BLOB column too (as an expression, where the server takes it). A default
  // read from a server is the server's own text of it and is not written there.
  bool DefaultIsValue = false;
  // The column's ON UPDATE clause (CURRENT_TIMESTAMP with its fraction digits), written on a
  // TIMESTAMP and, from MySQL 5.6.5 and MariaDB 10.0 on, on a DATETIME; empty for none.
  std::string OnUpdate;
  bool WritesOnUpdate(int32_t version) const;

 private:
  bool AllowedFor(TMyFieldFlag flag) const;
  int32_t Version() const;
  TMyFieldFlags FFlags;
  TMyFieldType FFieldType = TMyFieldType::myftTinyInt;
  std::string FDefaultValue, FValues, FCollation, FNativeType;
};

// The columns of a MySQL table or view; names compare without case.
class TMyFields : public TMetaFields {
 public:
  explicit TMyFields(TPersistent* owner) : TMetaFields(owner, TMetaItemClass::Of<TMyField>()) {}
  std::string ClassName() const override { return "TMyFields"; }
  TMyField* Add() { return static_cast<TMyField*>(AddNew()); }
  TMyField* GetItem(int i) const { return static_cast<TMyField*>(TCollection::GetItem(i)); }
  TMyField* FindByName(const std::string& text) const {
    return static_cast<TMyField*>(TMetaNamedItemCollection::FindByName(text));
  }
  bool IsCaseSensitive() const override { return false; }
  // Reads the columns with SHOW FULL COLUMNS (names only, or every detail).
  void RefreshFields(bool namesOnly);
  // One row of SHOW FULL COLUMNS into one column.
  void ReadFieldRow(TMyField& field, TDataSet& query) const;
  // The owner is a table or a view of the MySQL model.
  bool OwnerIsTableOrView() const;

 protected:
  void DoRefresh() override;
  void DoRefreshNames() override;
};

// LIKE pattern literal that matches exactly the given name ('%', '_' and '\' escaped).
std::string MySQLLikeLiteral(const std::string& name);
