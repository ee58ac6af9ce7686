/*
 * Maps ADO and OLE DB type codes to field types through one constant table whose rows hold a
 * separate answer for each reader. Both mapping functions look the code up with FindAdoTypeCode
 * and take their own column. The OLE DB one tests the column flags of bytes and strings first, so
 * changing the Binary, Char or WChar row affects only columns that no flag decides.
 */
#include "AdoTypeCodes.h"

#include "OleDbProvider.h"

namespace {
using F = TSQLFieldType;
namespace A = AdoType;

// Where the readers differ: ADOX reads adDate, adFileTime and adVarNumeric as a date and as
// doubles; OLE DB reads DBTYPE_DATE as a date and time, DBTYPE_FILETIME as a 64-bit number and
// DBTYPE_VARNUMERIC as a numeric, and has no codes of 200 and more.
constexpr TAdoTypeCode kAdoTypeCodes[] = {
    {A::Empty, F::sqlftUnknown, F::sqlftEmpty},
    {A::Null, F::sqlftUnknown, F::sqlftNull},
    {A::SmallInt, F::sqlftSmallint, F::sqlftSmallint},
    {A::Integer, F::sqlftInteger, F::sqlftInteger},
    {A::Single, F::sqlftFloat, F::sqlftFloat},
    {A::Double, F::sqlftDouble, F::sqlftDouble},
    {A::Currency, F::sqlftCurrency, F::sqlftCurrency},
    {A::Date, F::sqlftDate, F::sqlftDatetime},
    {A::BSTR, F::sqlftBSTR, F::sqlftBSTR},
    {A::IDispatch, F::sqlftUnknown, F::sqlftIDispatch},
    {A::Error, F::sqlftInteger, F::sqlftInteger},
    {A::Boolean, F::sqlftBoolean, F::sqlftBoolean},
    {A::Variant, F::sqlftUnknown, F::sqlftVariant},
    {A::IUnknown, F::sqlftUnknown, F::sqlftIUnknown},
    {A::Decimal, F::sqlftDecimal, F::sqlftDecimal},
    {A::TinyInt, F::sqlftTinyint, F::sqlftTinyint},
    {A::UnsignedTinyInt, F::sqlftTinyint, F::sqlftTinyint},
    {A::UnsignedSmallInt, F::sqlftSmallint, F::sqlftSmallint},
    {A::UnsignedInt, F::sqlftInteger, F::sqlftInteger},
    {A::BigInt, F::sqlftBigint, F::sqlftBigint},
    {A::UnsignedBigInt, F::sqlftBigint, F::sqlftBigint},
    {A::FileTime, F::sqlftDouble, F::sqlftBigint},
    {A::GUID, F::sqlftGUID, F::sqlftGUID},
    {A::Binary, F::sqlftBinary, F::sqlftVarbinary},
    {A::Char, F::sqlftChar, F::sqlftVarchar},
    {A::WChar, F::sqlftWChar, F::sqlftWVarchar},
    {A::Numeric, F::sqlftNumeric, F::sqlftNumeric},
    {A::UserDefined, F::sqlftUnknown, F::sqlftUDT},
    {A::DBDate, F::sqlftDate, F::sqlftDate},
    {A::DBTime, F::sqlftTime, F::sqlftTime},
    {A::DBTimeStamp, F::sqlftTimestamp, F::sqlftTimestamp},
    {A::Chapter, F::sqlftInteger, F::sqlftInteger},
    {A::PropVariant, F::sqlftUnknown, F::sqlftPropVariant},
    {A::VarNumeric, F::sqlftDouble, F::sqlftNumeric},
    {A::XML, F::sqlftUnknown, F::sqlftXml},
    {A::VarChar, F::sqlftVarchar, F::sqlftUnknown},
    {A::LongVarChar, F::sqlftLongvarchar, F::sqlftUnknown},
    {A::VarWChar, F::sqlftWVarchar, F::sqlftUnknown},
    {A::LongVarWChar, F::sqlftWLongvarchar, F::sqlftUnknown},
    {A::VarBinary, F::sqlftVarbinary, F::sqlftUnknown},
    {A::LongVarBinary, F::sqlftLongvarbinary, F::sqlftUnknown},
};
}  // namespace

// The comparison is made in 64 bits, so a value outside the range of int matches no row instead of
// being cut down to a known code.
const TAdoTypeCode* FindAdoTypeCode(int64_t code) {
  for (const TAdoTypeCode& row : kAdoTypeCodes)
    if (row.Code == code) return &row;
  return nullptr;
}

TSQLFieldType AdoxFieldType(int64_t adoType) {
  const TAdoTypeCode* row = FindAdoTypeCode(adoType);
  // A code in no row and a row without an ADOX type, such as 141, both end as sqlftUnknown.
  return row ? row->Adox : F::sqlftUnknown;
}

TSQLFieldType OleDbFieldType(int64_t dataType, int64_t columnFlags) {
  const bool isLong = columnFlags & DBType::FlagLong, fixed = columnFlags & DBType::FlagFixed,
             rowVersion = columnFlags & DBType::FlagRowVer;
  switch (dataType) {
    case A::Binary:
      // The order matters when several flags are set: 128 with row version and fixed gives
      // sqlftTimestamp, but with long and row version sqlftLongvarbinary.
      if (isLong) return F::sqlftLongvarbinary;
      if (rowVersion) return F::sqlftTimestamp;
      if (fixed) return F::sqlftBinary;
      break;
    // The row-version flag is not tested for strings: 129 with that flag alone falls through to
    // the table and gives sqlftVarchar.
    case A::Char:
      if (isLong) return F::sqlftLongvarchar;
      if (fixed) return F::sqlftChar;
      break;
    case A::WChar:
      if (isLong) return F::sqlftWLongvarchar;
      if (fixed) return F::sqlftWChar;
      break;
    default:
      break;
  }
  // Codes of 200 and more have rows too, but their OLE DB column is sqlftUnknown.
  const TAdoTypeCode* row = FindAdoTypeCode(dataType);
  return row ? row->OleDb : F::sqlftUnknown;
}
