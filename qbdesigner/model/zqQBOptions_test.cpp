/*
 * Checks the options objects through their public methods, mostly by counting change signals and
 * reading values back after Assign. The dialog and the grid are replaced by a lambda and a small
 * query model, so no window is needed. The last test reads the built-in pictures as raw BMP bytes.
 */
#include "zqQBOptions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "zqQBModelTestSupport.h"
#include "zqQBUnionBitmaps.h"

namespace {
// Reads four bytes as a little-endian number, starting from the highest: 36 01 00 00 (hex) gives
// 0x136, or 310. The cast to uint8_t prevents sign extension where char is signed. The caller must
// make sure that at + 3 lies inside the string.
uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}
}  // namespace

TEST(Options, ChangesAreSignalledOnceAndOnlyWhenValuesChange) {
  TzqTreeOptions o;
  int changes = 0;
  o.AddChangeListener([&](TzqUpdatablePersistent*) { ++changes; });
  // This call and the next pass the starting values, so neither may signal.
  o.SetTreeVisible(true);
  o.SetUnionsNodeText("UNIONS");
  EXPECT_EQ(changes, 0);
  o.BeginUpdate();
  o.SetTreeVisible(false);
  o.SetTreeColor(0x00FF00);
  o.SetFromNodeText("Sources");
  o.EndUpdate();
  EXPECT_EQ(changes, 1);
  o.SetTreeWidth(-5);
  EXPECT_EQ(o.TreeWidth(), 150);

  // Assign copies everything through one change, except the tree width.
  TzqTreeOptions other;
  // Set before the listener is added, so the count below covers Assign alone.
  other.SetTreeWidth(300);
  int otherChanges = 0;
  other.AddChangeListener([&](TzqUpdatablePersistent*) { ++otherChanges; });
  other.Assign(o);
  EXPECT_EQ(otherChanges, 1);
  EXPECT_FALSE(other.TreeVisible());
  EXPECT_EQ(other.FromNodeText(), "Sources");
  EXPECT_EQ(other.TreeWidth(), 300);
  TzqLinkOptions links;
  EXPECT_THROW(other.Assign(links), Exception);
}

TEST(Options, FieldListColumns) {
  TzqFieldsListOptions o;
  std::vector<std::string> order;
  o.AddChangeListener([&](TzqUpdatablePersistent*) {
    order.clear();
    for (auto* c : o.DisplayOrder()) order.push_back(c->ClassName());
  });
  // A change of a column reaches the listeners of the list options, after the display
  // order was rebuilt.
  o.NameColumnOptions().SetDrawOrder(5);
  // The listener filled order during the signal, so this also proves that the rebuild came first.
  // With 5 the name column sorts last.
  EXPECT_EQ(order,
            (std::vector<std::string>{"TzqFieldsListMarkColumnOptions", "TzqFieldsListTypeColumnOptions",
                                      "TzqFieldsListDescriptionColumnOptions", "TzqFieldsListNameColumnOptions"}));
  // Name and type now tie at 5, and neither may drop out of the list.
  o.TypeColumnOptions().SetDrawOrder(5);
  EXPECT_EQ(o.DisplayOrder().size(), 4u);
  EXPECT_EQ(o.TypeColumnOptions().FontColor(), clGrayText);
  EXPECT_FALSE(o.DescriptionColumnOptions().Visible());
  EXPECT_EQ(o.MarkColumnOptions().Width(), 10);
  EXPECT_TRUE(o.MarkColumnOptions().PKIcon().Transparent);
  // Copying a column from one of another kind takes only the properties both have.
  TzqFieldsListOptions copy;
  copy.Assign(o);
  EXPECT_EQ(copy.NameColumnOptions().DrawOrder(), 5);
  copy.NameColumnOptions().Assign(o.MarkColumnOptions());
  // The mark column's 0 replaces the 5 copied before.
  EXPECT_EQ(copy.NameColumnOptions().DrawOrder(), 0);
  EXPECT_EQ(copy.NameColumnOptions().PKFontStyle(), fsBold);
}

TEST(Options, AddObjectDialog) {
  TzqAddObjectFormOptions o;
  EXPECT_EQ(o.Width(), 294);
  EXPECT_EQ(o.Height(), 342);
  EXPECT_EQ(o.Constraints().MinWidth(), 430);
  EXPECT_EQ(o.Constraints().MinHeight(), 430);
  // While the dialog exists its size is the options' size; a size it refuses is not kept.
  int w = 500, h = 430;
  o.DialogSize = [&](int& width, int& height) {
    width = w;
    height = h;
    return true;
  };
  // The lambda keeps reporting 430, like a dialog that refuses to shrink to 100.
  o.SetHeight(100);
  EXPECT_EQ(o.Height(), 430);
  o.DialogSize = nullptr;
  EXPECT_EQ(o.Height(), 430);
}

TEST(Options, ExpressionBuilderParamsForgetARemovedRow) {
  TModel m;
  m.Set("select a, b from t");
  // Rows count from 0, so Row(1) is b.
  auto params = std::make_shared<TzqExpressionBuilderParams>(&m.Row(1), 0, 1, 2, 3, 4, "b");
  EXPECT_EQ(params->SetNewExpression("> 5"), TzqExpressionBuilderParams::S_OK_);
  EXPECT_EQ(m.Sql(), "Select a, b From t Where b > 5");
  bool valid = false;
  params->GetIsValid(valid);
  EXPECT_TRUE(valid);
  // The shared pointer keeps the parameters alive after their row has gone.
  m.Row(1).Remove();
  params->GetIsValid(valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(params->SetNewExpression("x"), TzqExpressionBuilderParams::E_UNEXPECTED_);
}

TEST(Options, UnionOperatorPictures) {
  for (const char* op : {"union", "Union All", "EXCEPT", "except all", "INTERSECT", "Intersect All", "minus"}) {
    SCOPED_TRACE(op);
    const std::string* bmp = GetUnionOperatorBitmap(op);
    // ASSERT rather than EXPECT, because the lines below dereference the pointer.
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->substr(0, 2), "BM");
    EXPECT_EQ(U32(*bmp, 2), bmp->size());
    // In a BMP file the width is at offset 18, the height at 22 and the bits per pixel at 28; 4
    // bits allow 16 colours.
    EXPECT_EQ(U32(*bmp, 18), 16u);
    EXPECT_EQ(U32(*bmp, 22), 16u);
    EXPECT_EQ(static_cast<uint8_t>((*bmp)[28]), 4);
  }
  // An unknown operator gives null, not a substitute picture.
  EXPECT_EQ(GetUnionOperatorBitmap("Union Distinct"), nullptr);
  EXPECT_NE(*GetUnionOperatorBitmap("union"), *GetUnionOperatorBitmap("union all"));
  EXPECT_EQ(*GetUnionOperatorBitmap("minus"), *GetUnionOperatorBitmap("except"));
  const std::string* key = GetQBBitmap("ZQQBFIELDMARK_PRIMARYKEY");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(U32(*key, 18), 10u);
  EXPECT_EQ(U32(*key, 22), 10u);
}
