/*
 * Checks the SQL condition and the in-memory test on the same filter, with s and o as column names
 * and % and _ as the LIKE wildcards.
 */
#include "zqMetadataFilter.h"

#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"

class MetadataFilter : public ::testing::Test, public TMetaFixture {
 protected:
  TzqMetadataFilter Filter;
  std::string Sql(TzqMetadataFilterApplyFor kind = mfTables) {
    return MetadataFilterToSQL(&Filter, Ctx, "s", "o", kind, "%", "_");
  }
};

TEST_F(MetadataFilter, DefaultItemsRestrictNothing) {
  Filter.Add();
  EXPECT_EQ(Sql(), "");
  EXPECT_TRUE(MetadataFilterAccepts(&Filter, *Add("", "x", "y")));
}

TEST_F(MetadataFilter, IncludeAndExcludeTerms) {
  TzqMetadataFilterItem* inc = Filter.Add();
  inc->ObjectMask = "ORD%";
  TzqMetadataFilterItem* exc = Filter.Add();
  exc->Exclude = true;
  exc->SchemaMask = "SYS%";
  exc->SchemaMaskCaseSensitive = false;
  EXPECT_EQ(Sql(), "((o like 'ORD%'))and((upper(s) not like upper('SYS%')))");
  EXPECT_TRUE(MetadataFilterAccepts(&Filter, *Add("", "dbo", "ORDERS")));
  // Refused because ObjectMaskCaseSensitive is true by default, while sys in the next check
  // matches SYS% through the case-insensitive schema mask.
  EXPECT_FALSE(MetadataFilterAccepts(&Filter, *Add("", "dbo", "orders")));
  EXPECT_FALSE(MetadataFilterAccepts(&Filter, *Add("", "sys", "ORDERS")));
  // Limits the include item to views, so for tables only the exclude condition is left.
  inc->ApplyFor = 1 << mfViews;
  EXPECT_EQ(Sql(), "(upper(s) not like upper('SYS%'))");
}

TEST_F(MetadataFilter, AnEverythingItemStillAdmitsAll) {
  Filter.Add();
  Filter.Add()->ObjectMask = "a%";
  Filter.Add()->SchemaMask = "x";
  EXPECT_EQ(Sql(), "(o like 'a%')or(s like 'x')");
  // q.zz fits neither a% nor x; the first item, with its default masks, admits it.
  EXPECT_TRUE(MetadataFilterAccepts(&Filter, *Add("", "q", "zz")));
}

TEST_F(MetadataFilter, PatternsAndLiterals) {
  EXPECT_EQ(MaskToLikePattern("[a_b]", "%", "_"), "a_b");
  EXPECT_EQ(MaskToLikePattern("x_y", "%", "_"), "x_y");
  EXPECT_EQ(MaskToLikePattern("a%b_\"%\"", "*", "?"), "a*b?%");
  Filter.Add()->ObjectMask = "O'Brien%";
  EXPECT_EQ(Sql(), "(o like 'O''Brien%')");
}
