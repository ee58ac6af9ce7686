#pragma once
// Link painters: the exchangeable objects that draw a link line and its marks (which side
// keeps all its rows, and in the Access style the cardinality of the relation). Three
// styles exist, "Simple", "MS SQL Style" and "Access Style" (the default); a registry makes
// a painter from its class name, which is how the query builder keeps the choice. Painters
// draw on an abstract canvas, so that what they draw is tested without a screen; the link
// line control hands them a canvas over its painter. A painter belongs to one query
// builder, which frees it; the global default painter (an Access painter without a
// builder) is made on first use. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zqQBGeometry.h"
#include "zqQBOptions.h"

class TzqQueryBuilder;
class TzqLink;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBtnShadow = kSystemColor | 16;

// What a painter draws with: a pen, a solid brush and a few shapes. Polygons and ellipses
// are filled with the brush and outlined with the pen.
class TzqLinkCanvas {
 public:
  virtual ~TzqLinkCanvas() = default;
  virtual void SetPen(TColor color, int width) = 0;
  virtual void SetBrush(TColor color) = 0;
  virtual void Polyline(const std::vector<TzqPt>& points) = 0;
  virtual void Polygon(const std::vector<TzqPt>& points) = 0;
  // The ellipse inside the rectangle.
  virtual void Ellipse(const TzqRect& box) = 0;
  // A cardinality picture (1 one, 2 many) with its top-left corner at the point, drawn
  // transparently.
  virtual void DrawCardinality(uint8_t cardinality, TzqPt topLeft) = 0;
};

// Size of the cardinality pictures.
constexpr int kCardinalityBitmapSize = 16;

// What a painter reads of a link.
struct TzqLinkPaintInfo {
  bool AllFromLeft = false, AllFromRight = false;
  uint8_t LeftCardinality = 0, RightCardinality = 0;  // 0 none, 1 one, 2 many
};
TzqLinkPaintInfo LinkPaintInfo(const TzqLink& link);

class TzqQueryBuilderLinkPainter {
 public:
  explicit TzqQueryBuilderLinkPainter(TzqQueryBuilder* builder) : FBuilder(builder) {}
  virtual ~TzqQueryBuilderLinkPainter() = default;
  TzqQueryBuilderLinkPainter(const TzqQueryBuilderLinkPainter&) = delete;
  TzqQueryBuilderLinkPainter& operator=(const TzqQueryBuilderLinkPainter&) = delete;

  virtual const char* ClassName() const = 0;
  virtual std::string GetDisplayName() const = 0;
  // Points: from edge, from stub end, to stub end, to edge (the line control's coordinates).
  virtual void Paint(TzqLinkCanvas& canvas, const TzqPt (&points)[4], bool focused, bool leftStubRight,
                     bool rightStubRight, const TzqLinkPaintInfo& link) = 0;

  TzqQueryBuilder* Builder() const { return FBuilder; }
  TColor MarkColor() const { return FMarkColor; }
  void SetMarkColor(TColor v) { Set(FMarkColor, v); }
  TColor MarkColorFocused() const { return FMarkColorFocused; }
  void SetMarkColorFocused(TColor v) { Set(FMarkColorFocused, v); }

 protected:
  // Stores a changed value and lets the builder repaint its links.
  void Set(TColor& slot, TColor value);
  static void Line(TzqLinkCanvas& c, const TzqPt (&points)[4], TColor color, int width);
  static void LeftBox(TzqLinkCanvas& c, TzqPt m, int d, int h);
  static void RightBox(TzqLinkCanvas& c, TzqPt m, int d, int h);
  static void Diamond(TzqLinkCanvas& c, TzqPt m, int h);

 private:
  TzqQueryBuilder* FBuilder;
  TColor FMarkColor = clBtnFace;
  TColor FMarkColorFocused = clBtnShadow;
};

// A line with a circle at an inner end and a triangle at the end whose window keeps all
// its rows.
class TzqQueryBuilderLinkPainterSimple : public TzqQueryBuilderLinkPainter {
 public:
  using TzqQueryBuilderLinkPainter::TzqQueryBuilderLinkPainter;
  const char* ClassName() const override { return "TzqQueryBuilderLinkPainterSimple"; }
  std::string GetDisplayName() const override { return "Simple"; }
  void Paint(TzqLinkCanvas& canvas, const TzqPt (&points)[4], bool focused, bool leftStubRight, bool rightStubRight,
             const TzqLinkPaintInfo& link) override;
  TColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(TColor v) { Set(FLinkColor, v); }
  TColor LinkShapesColor() const { return FLinkShapesColor; }
  void SetLinkShapesColor(TColor v) { Set(FLinkShapesColor, v); }

 private:
  TColor FLinkColor = clBlack, FLinkShapesColor = clWhite;
};

// A diamond in the middle of the line with a box on each side that keeps all its rows.
class TzqQueryBuilderLinkPainterMSSQL : public TzqQueryBuilderLinkPainter {
 public:
  using TzqQueryBuilderLinkPainter::TzqQueryBuilderLinkPainter;
  const char* ClassName() const override { return "TzqQueryBuilderLinkPainterMSSQL"; }
  std::string GetDisplayName() const override { return "MS SQL Style"; }
  void Paint(TzqLinkCanvas& canvas, const TzqPt (&points)[4], bool focused, bool leftStubRight, bool rightStubRight,
             const TzqLinkPaintInfo& link) override;
  TColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(TColor v) { Set(FLinkColor, v); }
  TColor LinkColorFocused() const { return FLinkColorFocused; }
  void SetLinkColorFocused(TColor v) { Set(FLinkColorFocused, v); }
  TColor LinkBorderColor() const { return FLinkBorderColor; }
  void SetLinkBorderColor(TColor v) { Set(FLinkBorderColor, v); }

 private:
  TColor FLinkColor = clBlack, FLinkColorFocused = clBtnShadow, FLinkBorderColor = clBlack;
};

enum class TzqMarkStyle : uint8_t { msAccess, msEnterpriseManager };

// Thick stubs with the relation's cardinality above them and an arrow at the end whose rows
// are only matched; or, in the Enterprise Manager mark style, the diamond and boxes.
class TzqQueryBuilderLinkPainterAccess : public TzqQueryBuilderLinkPainter {
 public:
  using TzqQueryBuilderLinkPainter::TzqQueryBuilderLinkPainter;
  const char* ClassName() const override { return "TzqQueryBuilderLinkPainterAccess"; }
  std::string GetDisplayName() const override { return "Access Style"; }
  void Paint(TzqLinkCanvas& canvas, const TzqPt (&points)[4], bool focused, bool leftStubRight, bool rightStubRight,
             const TzqLinkPaintInfo& link) override;
  TzqMarkStyle MarkStyle() const { return FMarkStyle; }
  void SetMarkStyle(TzqMarkStyle v);
  TColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(TColor v) { Set(FLinkColor, v); }

 private:
  TzqMarkStyle FMarkStyle = TzqMarkStyle::msAccess;
  TColor FLinkColor = clBlack;
};

// The registry of painter classes, in the order registered (Simple, MS SQL, Access).
class TzqQueryBuilderLinkPainters {
 public:
  using TFactory = std::function<std::unique_ptr<TzqQueryBuilderLinkPainter>(TzqQueryBuilder*)>;
  static TzqQueryBuilderLinkPainters& Instance();
  void Add(const std::string& className, TFactory factory);
  int Count() const { return static_cast<int>(FClasses.size()); }
  const std::string& ClassNameAt(int index) const { return FClasses.at(index).first; }
  // A painter of the class whose name equals the text exactly; an Access painter when none.
  std::unique_ptr<TzqQueryBuilderLinkPainter> CreatePainter(const std::string& className,
                                                            TzqQueryBuilder* builder) const;

 private:
  TzqQueryBuilderLinkPainters();
  std::vector<std::pair<std::string, TFactory>> FClasses;
};

// The painter of links whose builder has none: an Access painter without a builder.
TzqQueryBuilderLinkPainter& DefaultLinkPainter();
