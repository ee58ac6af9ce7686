#pragma once
// The ADO data type codes (DataTypeEnum; below 200 they are OLE DB's DBTYPE codes too) and
// the field type each catalogue reader gives a column of that code: the ADOX catalogue
// (ADOXRefreshCollectionProvider) reads the ADO code of a column, the OLE DB schema rowsets
// (OleDBRefreshCollectionProvider) the DATA_TYPE code with its COLUMN_FLAGS. One table,
// constant; any thread.
#include <cstdint>

#include "CoreMeta.h"

// ADO data type codes.
namespace AdoType {
constexpr int Empty = 0, Null = 1, SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Date = 7, BSTR = 8,
              IDispatch = 9, Error = 10, Boolean = 11, Variant = 12, IUnknown = 13, Decimal = 14, TinyInt = 16,
              UnsignedTinyInt = 17, UnsignedSmallInt = 18, UnsignedInt = 19, BigInt = 20, UnsignedBigInt = 21,
              FileTime = 64, GUID = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131, UserDefined = 132,
              DBDate = 133, DBTime = 134, DBTimeStamp = 135, Chapter = 136, PropVariant = 138, VarNumeric = 139,
              XML = 141, VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203, VarBinary = 204,
              LongVarBinary = 205;
}  // namespace AdoType

// A code and the field types the two readers give it (sqlftUnknown: the reader has no type
// for the code).
struct TAdoTypeCode {
  int Code;
  TSQLFieldType Adox;
  // Of Binary, Char and WChar: the type without the long, fixed-length and row-version
  // flags (OleDbFieldType reads the flags).
  TSQLFieldType OleDb;
};

// The row of a code, or null for a code in no row.
const TAdoTypeCode* FindAdoTypeCode(int64_t code);

// The field type of an ADOX column's ADO type.
TSQLFieldType AdoxFieldType(int64_t adoType);
// The field type of an OLE DB COLUMNS row's DATA_TYPE (its array, vector and by-reference
// bits removed) and COLUMN_FLAGS.
TSQLFieldType OleDbFieldType(int64_t dataType, int64_t columnFlags);
