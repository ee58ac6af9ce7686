/*
 * Pins the table lookups and the version limits to fixed values. The first test passes one list
 * through the filling functions in turn, then checks the lookups that return strings; the second
 * checks sizes, decimals and both sides of several version limits. No server is needed.
 */
#include "MySQLCommon.h"

#include <gtest/gtest.h>

#include "StringList.h"

namespace {

TEST(MySQLCommon, Charsets) {
  TStringList list;
  FillMyCharsetList(list);
  // The count and the two end names fix the table's size and order, so adding or moving a row can
  // mean updating them. The list must start empty because FillMyCharsetList only appends.
  ASSERT_EQ(list.Count(), 36);
  EXPECT_EQ(list[0], "big5");
  EXPECT_EQ(list[35], "eucjpms");
  // The capitals check the caseless lookup, and the count of 21 shows that the 36 names from
  // before were cleared.
  GetMyCharsetCollations("UTF8", list);
  ASSERT_EQ(list.Count(), 21);
  EXPECT_EQ(list[0], "utf8_general_ci");
  EXPECT_EQ(list[1], "utf8_bin");
  EXPECT_EQ(list[2], "utf8_czech_ci");
  EXPECT_EQ(list[20], "utf8_unicode_ci");
  GetMyCharsetCollationList("latin1", list);
  // Index 4 tells the two functions apart: GetMyCharsetCollations would put latin1_bin at index 1,
  // right after the default.
  EXPECT_EQ(list[4], "latin1_bin") << "table order";
  GetMyCharsetCollationList("nosuch", list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(GetMyCharsetDefaultCollation("cp1251"), "cp1251_general_ci");
  EXPECT_EQ(GetMyCharsetDefaultCollation("nosuch"), "");
  EXPECT_EQ(FindMyCharsetByCollation("latin1_bin"), "latin1");
  EXPECT_EQ(FindMyCharsetByCollation("nosuch_ci"), "");
  EXPECT_EQ(GetMyCharsetDisplayName("LATIN1"), "LATIN1 (ISO 8859-1 West European)");
  EXPECT_EQ(GetMyCharsetDisplayName("nosuch"), "nosuch");
  EXPECT_EQ(ExtractMyCharsetName("latin1 (ISO 8859-1 West European)"), "latin1");
  EXPECT_EQ(ExtractMyCharsetName("utf8mb4"), "utf8mb4");
}

TEST(MySQLCommon, TypesAndEngines) {
  EXPECT_EQ(GetMyTypeDefaultSize(TMyFieldType::myftInteger), 11);
  EXPECT_EQ(GetMyTypeDefaultSize(TMyFieldType::myftVarChar), 20);
  // myftText has no case of its own, so this covers the fallback size.
  EXPECT_EQ(GetMyTypeDefaultSize(TMyFieldType::myftText), 1);
  EXPECT_EQ(GetMyTypeDefaultDecimals(TMyFieldType::myftDouble), 3);
  EXPECT_EQ(GetMyTypeDefaultDecimals(TMyFieldType::myftDecimal), 0);
  EXPECT_TRUE(MyTypeAllowsUnsignedByVersion(TMyFieldType::myftBigInt, 0));
  // The pair 40001 and 40002 straddles the limit for floating types, while myftBigInt above passes
  // even at version 0.
  EXPECT_FALSE(MyTypeAllowsUnsignedByVersion(TMyFieldType::myftDouble, 40001));
  EXPECT_TRUE(MyTypeAllowsUnsignedByVersion(TMyFieldType::myftDouble, 40002));
  EXPECT_FALSE(MyTypeHasLengthByVersion(TMyFieldType::myftBit, 50002));
  EXPECT_TRUE(MyTypeHasLengthByVersion(TMyFieldType::myftBit, 50003));
  EXPECT_FALSE(MyTypeHasLengthByVersion(TMyFieldType::myftDecimal, 50003));
  EXPECT_FALSE(MyTypeHasLengthByVersion(TMyFieldType::myftDateTime, 50603));
  EXPECT_TRUE(MyTypeHasLengthByVersion(TMyFieldType::myftDateTime, 50604)) << "fractions of a second";
  EXPECT_TRUE(MyTypeHasLengthByVersion(TMyFieldType::myftTime, 101106));
  EXPECT_TRUE(IsMyTableTypeSupported(TMyTableType::myttGemini, 32335));
  EXPECT_FALSE(IsMyTableTypeSupported(TMyTableType::myttGemini, 40000));
  EXPECT_FALSE(IsMyTableTypeSupported(TMyTableType::myttInnoDB, 32333));
  EXPECT_TRUE(IsMyTableTypeSupported(TMyTableType::myttInnoDB, 32334));
  EXPECT_FALSE(IsMyTableTypeSupported(TMyTableType::myttExample, 100000));
}

}  // namespace
