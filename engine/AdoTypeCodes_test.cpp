#include "AdoTypeCodes.h"

#include <gtest/gtest.h>

#include <string>

#include "OleDbProvider.h"

namespace {

std::string Name(TSQLFieldType t) {
  return SQLFieldTypeNames().at(static_cast<size_t>(t));
}

// The codes on which the two readers part, the OLE DB flags, and codes no reader knows: the
// ADOX catalogue reads adDate as a date, adFileTime and adVarNumeric as doubles and knows the
// ADO-only codes from 200 on; the OLE DB rowsets read DBTYPE_DATE as date and time,
// DBTYPE_FILETIME as a 64-bit number, DBTYPE_VARNUMERIC as a numeric, the variant kinds, XML
// and user types, and tell long, fixed-length and row-version columns by COLUMN_FLAGS.
TEST(AdoTypeCodes, EachReaderGivesItsOwnFieldType) {
  using F = TSQLFieldType;
  const int64_t kLong = DBType::FlagLong, kFixed = DBType::FlagFixed, kRowVer = DBType::FlagRowVer;
  struct Case {
    const char* name;
    int64_t code, flags;
    F adox, oleDb;
  } cases[] = {
      {"date", 7, 0, F::sqlftDate, F::sqlftDatetime},
      {"file time", 64, 0, F::sqlftDouble, F::sqlftBigint},
      {"varying numeric", 139, 0, F::sqlftDouble, F::sqlftNumeric},
      {"numeric", 131, 0, F::sqlftNumeric, F::sqlftNumeric},
      {"chapter", 136, 0, F::sqlftInteger, F::sqlftInteger},
      {"empty", 0, 0, F::sqlftUnknown, F::sqlftEmpty},
      {"null", 1, 0, F::sqlftUnknown, F::sqlftNull},
      {"variant", 12, 0, F::sqlftUnknown, F::sqlftVariant},
      {"user type", 132, 0, F::sqlftUnknown, F::sqlftUDT},
      {"xml", 141, 0, F::sqlftUnknown, F::sqlftXml},
      {"varchar", 200, 0, F::sqlftVarchar, F::sqlftUnknown},
      {"long national varchar", 203, 0, F::sqlftWLongvarchar, F::sqlftUnknown},
      {"long varbinary", 205, 0, F::sqlftLongvarbinary, F::sqlftUnknown},
      {"bytes", 128, 0, F::sqlftBinary, F::sqlftVarbinary},
      {"fixed bytes", 128, kFixed, F::sqlftBinary, F::sqlftBinary},
      {"row version", 128, kRowVer | kFixed, F::sqlftBinary, F::sqlftTimestamp},
      {"long row version bytes", 128, kLong | kRowVer, F::sqlftBinary, F::sqlftLongvarbinary},
      {"string", 129, 0, F::sqlftChar, F::sqlftVarchar},
      {"fixed string", 129, kFixed, F::sqlftChar, F::sqlftChar},
      {"long fixed string", 129, kLong | kFixed, F::sqlftChar, F::sqlftLongvarchar},
      {"row version string", 129, kRowVer, F::sqlftChar, F::sqlftVarchar},
      {"national string", 130, 0, F::sqlftWChar, F::sqlftWVarchar},
      {"fixed national string", 130, kFixed, F::sqlftWChar, F::sqlftWChar},
      {"long national string", 130, kLong, F::sqlftWChar, F::sqlftWLongvarchar},
      {"no code 15", 15, 0, F::sqlftUnknown, F::sqlftUnknown},
      {"no code 999", 999, 0, F::sqlftUnknown, F::sqlftUnknown},
      {"negative", -1, 0, F::sqlftUnknown, F::sqlftUnknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Name(AdoxFieldType(c.code)), Name(c.adox)) << c.name;
    EXPECT_EQ(Name(OleDbFieldType(c.code, c.flags)), Name(c.oleDb)) << c.name;
  }
}

}  // namespace
