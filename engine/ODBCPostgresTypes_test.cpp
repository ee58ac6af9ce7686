#include "ODBCPostgresTypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ODBCInsertExtractor.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "StringList.h"

namespace {

using C = TPostgresTypeClass;
using S = TSQLFieldType;

// One declared type of a PostgreSQL column, as format_type writes it, with a value: what the
// table says of it, the column the catalogue makes of it, and the text the row reader gives
// of the value (empty: the driver's own reading, not looked at here).
struct TTypeCase {
  const char* Declared;  // format_type's text, also the column's type in CREATE TABLE
  const char* Value;     // a literal of the value
  C Class;
  int64_t Length;
  S FieldType;
  int64_t Size, Precision;  // -1: not looked at
  const char* Read;
};

const TTypeCase kCases[] = {
    {"money", "'92233720368547758.07'", C::Money, 0, S::sqlftDecimal, 19, 2, "92233720368547758.07"},
    {"bit(1)", "B'1'", C::Bit, 1, S::sqlftBit, 1, -1, "1"},
    {"bit(12)", "B'101100111000'", C::BitString, 12, S::sqlftChar, 12, -1, "101100111000"},
    {"bit(300)", "lpad('1', 300, '0')::bit(300)", C::BitString, 300, S::sqlftVarchar, 300, -1, nullptr},
    {"bit varying(7)", "B'1011'", C::BitString, 7, S::sqlftVarchar, 7, -1, "1011"},
    {"bit varying", "B'10'", C::BitString, 0, S::sqlftVarchar, 0, -1, "10"},
    {"bit(3)[]", "'{101,011}'", C::Array, 0, S::sqlftUnknown, 0, -1, "{101,011}"},
    {"money[]", "'{1.50}'", C::Array, 0, S::sqlftUnknown, 0, -1, nullptr},
    {"numeric", "1.5", C::UnboundedNumeric, 0, S::sqlftNumeric, 131072 + 16383, 16383, nullptr},
    {"numeric(5,2)", "1.5", C::Other, 0, S::sqlftUnknown, -1, -1, nullptr},
    {"boolean", "true", C::Boolean, 0, S::sqlftBoolean, 1, -1, nullptr},
    {"time(3) without time zone", "'10:11:12.345'", C::Time, 3, S::sqlftTime, -1, 3, nullptr},
    {"timestamp without time zone", "'2020-01-02 03:04:05.123456'", C::Time, 6, S::sqlftTimestamp, -1, 6, nullptr},
    {"character varying", "'x'", C::Other, 0, S::sqlftUnknown, 0, -1, nullptr},
    {"character varying(20)", "'x'", C::Other, 0, S::sqlftUnknown, 20, -1, nullptr},
};

TEST(PostgresDeclaredTypes, OneTableClassifiesEachDeclaredType) {
  for (const TTypeCase& c : kCases) {
    SCOPED_TRACE(c.Declared);
    const TPostgresDeclaredType d = ClassifyPostgresType(c.Declared);
    EXPECT_EQ(d.Class, c.Class);
    EXPECT_EQ(d.Length, c.Length);
  }
  EXPECT_EQ(ClassifyPostgresType(" BIT VARYING(8) ").Class, C::BitString) << "letter case and blanks";
  EXPECT_TRUE(ClassifyPostgresType("bit varying(8)").Varying);
  EXPECT_FALSE(ClassifyPostgresType("bit(8)").Varying);
}

// Both routes of a PostgreSQL source read the one table: the catalogue describes each column
// by it, and the row reader reads each value as it says, compared with the server's own text.
TEST(PostgresDeclaredTypes, TheCatalogueAndTheReaderFollowTheTable) {
  TV_REQUIRE_SERVICE("postgres");
  odbctest::Conn admin(*odbctest::PostgresConnStr());
  const std::string table = "tv_pg_declared_" + std::to_string(::getpid());
  std::string columns, values;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    columns += ", c" + std::to_string(i) + " " + kCases[i].Declared;
    values += std::string(", ") + kCases[i].Value;
  }
  admin.Exec("DROP TABLE IF EXISTS " + table);
  admin.Exec("CREATE TABLE " + table + " (id INT PRIMARY KEY" + columns + ")");
  admin.Exec("INSERT INTO " + table + " VALUES (1" + values + ")");
  TODBCDatabase db;
  db.DriverConnectString = *odbctest::PostgresConnStr();
  db.SetName("source");
  ASSERT_TRUE(db.Connect());
  db.Tables().Refresh();
  TCoreTable* t = db.Tables().Find(table, "public");
  ASSERT_NE(t, nullptr);
  t->Fields().Refresh();
  ASSERT_EQ(t->Fields().Count(), int(std::size(kCases)) + 1);
  TODBCInsertExtractor x;
  x.Database = &db;
  x.ForwardOnly = true;
  TStringList names;
  for (size_t i = 0; i < std::size(kCases); ++i) names.Add("c" + std::to_string(i));
  std::unique_ptr<TDataSet> rows = x.OpenSourceQuery("public." + table, &names, std::string());
  ASSERT_FALSE(rows->Eof());
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const TTypeCase& c = kCases[i];
    SCOPED_TRACE(c.Declared);
    const TCoreField& f = *t->Fields()[int(i) + 1];
    if (c.FieldType != S::sqlftUnknown) {
      EXPECT_EQ(f.FieldType, c.FieldType);
    }
    if (c.Size >= 0) {
      EXPECT_EQ(f.Size, c.Size);
    }
    if (c.Precision >= 0) {
      EXPECT_EQ(f.Precision, c.Precision);
    }
    if (c.Read) {
      EXPECT_EQ(rows->Fields(int(i)).AsString(), c.Read);
    }
  }
  x.CloseSourceQuery(std::move(rows));
  admin.Exec("DROP TABLE " + table);
}

}  // namespace
