/*
 * Checks that the window rectangles of a member's data sources survive a trip through layout XML
 * and the copying of a union member. Each test gives SQL to a fresh TModel, sets bounds with
 * Place, and reads them back from the sources or as XML text. The model is given no view, so the
 * values compared are those the data sources hold themselves.
 */
#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"

namespace {
void Place(TzqDatasource* ds, int x, int y, int w, int h) {
  ds->SetBounds(x, y, w, h);
}
}  // namespace

TEST(Layout, SavedAndLoadedBackEqual) {
  TModel m;
  m.Set("select * from a inner join b on a.x = b.x, c");
  Place(m.Source("a"), 10, 20, 160, 90);
  Place(m.Source("b"), 230, 20, 150, 120);
  Place(m.Source("c"), 10, 300, 170, 80);
  const std::string xml = m.Member().GetLayoutXML();
  // The element writes Height before Width while Place takes width first, so b placed as 150 by
  // 120 must appear as Height 120 and Width 150.
  EXPECT_NE(xml.find("<DataSource SQL=\"b\" X=\"230\" Y=\"20\" Height=\"120\" Width=\"150\"/>"), std::string::npos)
      << xml;
  // Zeroing the rectangles first shows that the later values come from the XML and were not simply
  // left over.
  for (auto* ds : m.Sources()) Place(ds, 0, 0, 0, 0);
  m.Member().SetLayoutXML(xml);
  EXPECT_EQ(m.Member().GetLayoutXML(), xml);
  EXPECT_EQ(m.Source("b")->Left(), 230);
  EXPECT_EQ(m.Source("b")->Height(), 120);
}

TEST(Layout, CopiedMemberKeepsTheWindowPlaces) {
  TModel m;
  m.Set("select a.x, b.y from a inner join b on a.x = b.x where b.y > 1");
  Place(m.Source("a"), 40, 50, 160, 90);
  Place(m.Source("b"), 300, 60, 150, 120);
  TzqUnionSubQuery* copy = m.Member().CopyUnionSubQuery();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(m.Query().ActiveUnionSubQuery(), copy);
  EXPECT_EQ(
      m.Sql(),
      "Select a.x, b.y From a Inner Join b On a.x = b.x Where b.y > 1 Union Select a.x, b.y From a Inner Join b On "
      "a.x = b.x Where b.y > 1");
  // Index 1 selects the copied member, so this b is a different object from the one placed above.
  TzqDatasource* b = m.Source("b", 1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Left(), 300);
  EXPECT_EQ(b->Top(), 60);
  EXPECT_EQ(b->Width(), 150);
  EXPECT_EQ(b->Height(), 120);
}

// Two sources with the same text both take the place of the first matching element; a
// member without sources writes an empty element.
TEST(Layout, FirstMatchAndEmptyMembers) {
  TModel m;
  m.Set("select * from a, a");
  m.Member().SetLayoutXML(
      "<root><UnionSubQuery><DataSource SQL=\"a\" X=\"1\" Y=\"2\" Height=\"3\" Width=\"4\"/>"
      "<DataSource SQL=\"a\" X=\"9\" Y=\"9\" Height=\"9\" Width=\"9\"/></UnionSubQuery></root>");
  for (auto* ds : m.Sources()) {
    EXPECT_EQ(ds->Left(), 1);
    EXPECT_EQ(ds->Width(), 4);
  }
  TModel e;
  EXPECT_NE(e.Member().GetLayoutXML().find("<UnionSubQuery/>"), std::string::npos);
}

TEST(Layout, ABrokenLayoutChangesNothing) {
  TModel m;
  m.Set("select * from a, b");
  Place(m.Source("a"), 10, 10, 100, 100);
  Place(m.Source("b"), 200, 10, 100, 100);
  const std::string before = m.Member().GetLayoutXML();
  // The "not an integer" case starts with a valid element for a and fails at b. Comparing with the
  // earlier layout then shows that a did not move to 5, 5 before the error was found.
  const struct {
    const char* Name;
    const char* Xml;
    const char* Message;
  } cases[] = {
      {"not XML", "<root><UnionSubQuery>", "not well-formed"},
      {"other root", "<layout/>", "root element"},
      {"no member", "<root/>", "UnionSubQuery"},
      {"not an integer",
       "<root><UnionSubQuery><DataSource SQL=\"a\" X=\"5\" Y=\"5\" Height=\"5\" Width=\"5\"/>"
       "<DataSource SQL=\"b\" X=\"left\" Y=\"5\" Height=\"5\" Width=\"5\"/></UnionSubQuery></root>",
       "\"X\" of the data source \"b\" is not an integer"},
      {"missing attribute",
       "<root><UnionSubQuery><DataSource SQL=\"a\" X=\"5\" Y=\"5\" Width=\"5\"/></UnionSubQuery></root>",
       "has no \"Height\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      m.Member().SetLayoutXML(c.Xml);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.Member().GetLayoutXML(), before);
  }
}
