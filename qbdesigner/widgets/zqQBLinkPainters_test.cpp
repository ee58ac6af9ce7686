#include "zqQBLinkPainters.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Writes down what a painter draws, one line per shape, with the pen and brush in force.
struct TRecordingCanvas : TzqLinkCanvas {
  TColor Pen = -1, Brush = -1;
  int PenWidth = 0;
  std::vector<std::string> Shapes;
  void SetPen(TColor color, int width) override {
    Pen = color;
    PenWidth = width;
  }
  void SetBrush(TColor color) override { Brush = color; }
  static std::string Points(const std::vector<TzqPt>& points) {
    std::ostringstream s;
    for (const TzqPt& p : points) s << " " << p.X << "," << p.Y;
    return s.str();
  }
  void Polyline(const std::vector<TzqPt>& points) override {
    Shapes.push_back("line w" + std::to_string(PenWidth) + Points(points));
  }
  void Polygon(const std::vector<TzqPt>& points) override {
    Shapes.push_back("polygon fill " + std::to_string(Brush) + Points(points));
  }
  void Ellipse(const TzqRect& b) override {
    Shapes.push_back("ellipse " + std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " at " +
                     std::to_string(b.Left) + "," + std::to_string(b.Top));
  }
  void DrawCardinality(uint8_t cardinality, TzqPt at) override {
    Shapes.push_back(std::string(cardinality == 2 ? "many" : "one") + " at " + std::to_string(at.X) + "," +
                     std::to_string(at.Y));
  }
};

// A line leaving the left window to the right at (10, 30) and entering the right one from
// the left at (110, 50).
const TzqPt kLine[4] = {{10, 30}, {26, 30}, {94, 50}, {110, 50}};

std::vector<std::string> Draw(TzqQueryBuilderLinkPainter& p, const TzqLinkPaintInfo& link, bool focused = false) {
  TRecordingCanvas c;
  p.Paint(c, kLine, focused, true, false, link);
  return c.Shapes;
}

}  // namespace

TEST(LinkPainters, SimpleMarksTheSideThatKeepsAllRows) {
  TzqQueryBuilderLinkPainterSimple p(nullptr);
  // Left join: a triangle at the left end touching its window, a circle at the right end.
  EXPECT_EQ(Draw(p, {true, false, 0, 0}),
            (std::vector<std::string>{"line w1 10,30 26,30 94,50 110,50",
                                      "polygon fill " + std::to_string(clWhite) + " 10,30 18,26 18,34",
                                      "ellipse 8x8 at 102,46"}));
  EXPECT_EQ(Draw(p, {false, false, 0, 0}, true)[0], "line w2 10,30 26,30 94,50 110,50");
}

TEST(LinkPainters, AccessStyle) {
  TzqQueryBuilderLinkPainterAccess p(nullptr);
  // An inner join without cardinality: a 4 x 4 circle at each end.
  EXPECT_EQ(Draw(p, {false, false, 0, 0}), (std::vector<std::string>{"line w1 10,30 26,30 94,50 110,50",
                                                                     "ellipse 4x4 at 10,28", "ellipse 4x4 at 106,48"}));
  // Both cardinalities known, no outer side: thick stubs with the pictures above them.
  EXPECT_EQ(Draw(p, {false, false, 1, 2}),
            (std::vector<std::string>{"line w1 10,30 26,30 94,50 110,50", "line w2 10,30 26,30", "one at 10,10",
                                      "line w2 110,50 94,50", "many at 94,30"}));
  // All rows of the left side: the arrow stands at the right end, pointing into its window.
  const std::vector<std::string> left = Draw(p, {true, false, 1, 2});
  EXPECT_EQ(left.back(), "polygon fill 0 110,50 106,46 106,54");
  // Enterprise Manager marks: the diamond's fill alone follows the focus.
  p.SetMarkStyle(TzqMarkStyle::msEnterpriseManager);
  const std::vector<std::string> plain = Draw(p, {true, false, 0, 0});
  const std::vector<std::string> focused = Draw(p, {true, false, 0, 0}, true);
  EXPECT_EQ(plain.back(), "polygon fill " + std::to_string(clBtnFace) + " 60,33 67,40 60,47 53,40");
  EXPECT_EQ(focused.back(), "polygon fill " + std::to_string(clBtnShadow) + " 60,33 67,40 60,47 53,40");
  EXPECT_EQ(plain[1], "polygon fill " + std::to_string(clBtnFace) + " 60,33 53,33 53,47 60,47");  // left box
}

TEST(LinkPainters, MSSQLDiamondIgnoresFocus) {
  TzqQueryBuilderLinkPainterMSSQL p(nullptr);
  const std::vector<std::string> plain = Draw(p, {false, true, 0, 0});
  const std::vector<std::string> focused = Draw(p, {false, true, 0, 0}, true);
  EXPECT_EQ(plain[0], "line w1 10,30 26,30 94,50 110,50");
  EXPECT_EQ(focused[0], "line w2 10,30 26,30 94,50 110,50");
  EXPECT_EQ(plain[1], "polygon fill " + std::to_string(clBtnShadow) + " 60,33 67,33 67,47 60,47");  // right box
  EXPECT_EQ(plain.back(), focused.back());
}

TEST(LinkPainters, RegistryByExactClassName) {
  auto& r = TzqQueryBuilderLinkPainters::Instance();
  ASSERT_EQ(r.Count(), 3);
  EXPECT_EQ(r.ClassNameAt(0), "TzqQueryBuilderLinkPainterSimple");
  EXPECT_STREQ(r.CreatePainter("TzqQueryBuilderLinkPainterMSSQL", nullptr)->ClassName(),
               "TzqQueryBuilderLinkPainterMSSQL");
  EXPECT_STREQ(r.CreatePainter("tzqquerybuilderlinkpaintermssql", nullptr)->ClassName(),
               "TzqQueryBuilderLinkPainterAccess");
  EXPECT_STREQ(r.CreatePainter("", nullptr)->ClassName(), "TzqQueryBuilderLinkPainterAccess");
  EXPECT_EQ(r.CreatePainter("TzqQueryBuilderLinkPainterSimple", nullptr)->GetDisplayName(), "Simple");
  EXPECT_EQ(DefaultLinkPainter().GetDisplayName(), "Access Style");
  EXPECT_EQ(DefaultLinkPainter().Builder(), nullptr);
}
