#pragma once
// TzqQueryBuilderWidget: the visual query builder, a widget that can be put into any window
// or dialog. It owns a TzqQueryBuilder (the query model and its SQL road) and is its view:
// it lays out the query structure tree on the left, the metadata tree on the right and a
// page control in the middle with one tab per sub-query; the model's objects ask it for
// their controls (tab sheets, union member pages with their work areas and columns panes,
// the union navigation bar's buttons, brackets and operators, data source windows, link
// lines, columns grids) and hand them back to be freed later, from the event loop. It keeps
// the appearance settings (colours, fonts, borders, background, link painter) and pushes
// them to every control when one changes; it shows the model's shared popup menu. The
// columns grid, the field lists and the dialogs come from TzqDesignerParts. UI thread only.
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zqQBGeometry.h"
#include "zqQBModelControls.h"
#include "zqQBOptions.h"
#include "zqQBPopupMenu.h"

class QHBoxLayout;
class TzqQueryBuilder;
class TzqQueryBuilderControlOwner;
class TzqQueryBuilderLinkPainter;
class TzqQueryBuilderPageControl;
class TzqTreeViewQueryStructure;
class TzqTreeViewMetadata;
class TzqSplitter;
class TzqPanel;
class TzqImages;
class QMimeData;
class TzqUnionSubQuery;
class TzqLink;

enum class TzqBorderStyle : uint8_t { qbbs3D, qbbsFlat, qbbsUltraFlat, qbbsNone };
enum class TzqBkImagePos : uint8_t { bkipTopLeft, bkipTile };
enum class TzqBkImageDarkness : uint8_t { bgidWhite, bgidLight, bgidDark };
enum class TzqTabStyle : uint8_t { tsTabs, tsButtons, tsFlatButtons };

class TzqQueryBuilderWidget : public QWidget, public IzqQueryBuilderView {
  Q_OBJECT
 public:
  explicit TzqQueryBuilderWidget(QWidget* parent = nullptr);
  ~TzqQueryBuilderWidget() override;

  TzqQueryBuilder& Builder() const { return *FBuilder; }
  // The widget that shows the object's builder; null when it has none.
  static TzqQueryBuilderWidget* Of(const TzqQueryBuilderControlOwner& owner);
  static TzqQueryBuilderWidget* Of(const TzqQueryBuilder* builder);

  // Loads a query text (raises what the builder's SetSQL raises) and frees the controls of
  // the model it replaced once the current event has been handled.
  void SetSQL(const std::string& text);
  // The query as the model prints it with the default builder.
  std::string SQL() const;

  // --- Appearance (a setter re-applies the settings when its value changed) ---
  TzqNavBarPos UnionNavBarPos() const { return FUnionNavBarPos; }
  void SetUnionNavBarPos(TzqNavBarPos v);
  bool ColumnsPaneVisible() const { return FColumnsPaneVisible; }
  void SetColumnsPaneVisible(bool v);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int v);
  TzqBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TzqBorderStyle v);
  QColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(const QColor& v);
  int SplitterHeight() const { return FSplitterHeight; }
  void SetSplitterHeight(int v);
  int TreeSplitterWidth() const { return FTreeSplitterWidth; }
  void SetTreeSplitterWidth(int v);
  QColor TableColor() const { return FTableColor; }
  void SetTableColor(const QColor& v);
  QFont TableFont() const { return FTableFont; }
  void SetTableFont(const QFont& v);
  QPixmap BkImage() const;
  void SetBkImage(const QPixmap& v);
  TzqBkImagePos BkImagePos() const { return FBkImagePos; }
  void SetBkImagePos(TzqBkImagePos v);
  TzqBkImageDarkness BkImageDarkness() const { return FBkImageDarkness; }
  void SetBkImageDarkness(TzqBkImageDarkness v);
  QColor BkColor() const { return FBkColor; }
  void SetBkColor(const QColor& v);
  bool TabHotTrack() const { return FTabHotTrack; }
  void SetTabHotTrack(bool v);
  TzqTabStyle TabStyle() const { return FTabStyle; }
  void SetTabStyle(TzqTabStyle v);
  QColor SubqueriesTabColor() const { return FSubqueriesTabColor; }
  void SetSubqueriesTabColor(const QColor& v);
  QFont TreeFont() const { return FTreeFont; }
  void SetTreeFont(const QFont& v);
  // Below 60 stored as 0 (3/8 of the builder's height); above 6/8 of the height cut to it.
  int DefColumnsPaneHeight() const { return FDefColumnsPaneHeight; }
  void SetDefColumnsPaneHeight(int v);
  QFont GridFont() const { return FGridFont; }
  void SetGridFont(const QFont& v);
  QColor GridColor() const { return FGridColor; }
  void SetGridColor(const QColor& v);
  bool UseTableIcons() const { return FUseTableIcons; }
  void SetUseTableIcons(bool v);
  // The width of new data source windows (the model's value); a change gives every window
  // this width.
  int DefaultTableWidth() const;
  void SetDefaultTableWidth(int v);
  // Kept between 0 and 100.
  void SetGridSize(int v);
  // Alternate names of objects and fields in the SQL, the windows and the trees.
  bool UseAltNames() const;
  void SetUseAltNames(bool v);
  // 0: no limit; a negative value is 0.
  int MaxTableHeight() const { return FMaxTableHeight; }
  void SetMaxTableHeight(int v);
  // Drags over a work area that carry neither a metadata object nor a field: the
  // application may take them (accept true); the drop goes to OnWorkAreaDragDrop.
  std::function<void(TzqUnionSubQuery& member, const QMimeData* data, const QPoint& point, bool& accept)>
      OnWorkAreaDragOver;
  std::function<void(TzqUnionSubQuery& member, const QMimeData* data, const QPoint& point)> OnWorkAreaDragDrop;

  // --- Link painter: owned; null leaves the lines to the global default painter ---
  TzqQueryBuilderLinkPainter* LinkPainter() const { return FLinkPainter.get(); }
  void SetLinkPainter(std::unique_ptr<TzqQueryBuilderLinkPainter> painter);
  // The class name of the painter (empty when none); setting it makes a painter of that
  // registered class, an Access painter for any other name.
  std::string LinkPainterClassName() const;
  void SetLinkPainterClassName(const std::string& name);
  TzqQueryBuilderLinkPainter& EffectiveLinkPainter() const;

  // Images of the data source kinds (the add-object options' indexes) and of the trees.
  void SetImages(std::shared_ptr<TzqImages> images) { FImages = std::move(images); }
  TzqImages* Images() const { return FImages.get(); }

  // --- Applying the settings ---
  // Tabs, both tree panels and every control of the model.
  void ApplyAppearance();
  void ApplyStructureTreeOptions();
  void ApplyMetadataTreeOptions();

  // --- Parts of the layout ---
  TzqQueryBuilderPageControl* PageControl() const { return FPageControl; }
  TzqTreeViewQueryStructure* StructureTree() const { return FStructureTree; }
  TzqTreeViewMetadata* MetadataTree() const { return FMetadataTree; }
  QWidget* StructurePanel() const;
  QWidget* MetadataPanel() const;
  TzqSplitter* StructureSplitter() const { return FStructureSplitter; }
  TzqSplitter* MetadataSplitter() const { return FMetadataSplitter; }

  // --- The shared popup menu ---
  // Shows the menu at the screen point; the chosen item's click runs after the menu closed.
  void PopupMenu(TzqPopupMenu* menu, const QPoint& globalPos);
  // Replaces the menu on the screen (tests pick an item through it).
  std::function<void(TzqPopupMenu& menu, const QPoint& globalPos)> MenuPresenter;

  // --- Released controls ---
  int ReleasedControlCount() const { return static_cast<int>(FReleased.size()); }
  // Frees the released controls now (the posted clean-up does the same).
  void FreeReleasedControls();

  // --- IzqQueryBuilderView ---
  bool HasWindows() const override { return FControlsCreated; }
  bool IsDestroying() const { return FDestroying; }
  TzqControl* CreateControl(TzqQueryBuilderControlOwner& owner, TzqControlKind kind) override;
  void ReleaseControl(TzqControl* control) override;
  void SelectInStructureTree(TzqQueryBuilderControlOwner& object) override;
  void RebuildStructureTree() override;
  void ShowAddObjectForm() override;
  int GetClientWidth() const override { return width(); }
  void ActivateSubQuery(TzqQueryBuilderControlOwner& subQuery) override;
  void PostWork(std::function<void()> work) override;

 private:
  void CreateControls();
  void DestroyControls();
  void ApplyTreePanel(bool structure);
  void PostRelease();
  template <class T>
  void Store(T& slot, const T& value) {
    if (slot == value) return;
    slot = value;
    ApplyAppearance();
  }

  std::unique_ptr<TzqQueryBuilder> FBuilder;
  bool FControlsCreated = false;
  bool FDestroying = false;
  QHBoxLayout* FLayout = nullptr;
  TzqPanel* FStructurePanel = nullptr;
  TzqPanel* FStructureInner = nullptr;
  TzqTreeViewQueryStructure* FStructureTree = nullptr;
  TzqSplitter* FStructureSplitter = nullptr;
  TzqPanel* FMetadataPanel = nullptr;
  TzqPanel* FMetadataInner = nullptr;
  TzqTreeViewMetadata* FMetadataTree = nullptr;
  TzqSplitter* FMetadataSplitter = nullptr;
  TzqQueryBuilderPageControl* FPageControl = nullptr;

  std::vector<QPointer<QObject>> FReleased;
  bool FReleasePosted = false;

  TzqNavBarPos FUnionNavBarPos = TzqNavBarPos::unbTopRight;
  bool FColumnsPaneVisible = true;
  int FBorderWidth = 0;
  TzqBorderStyle FBorderStyle = TzqBorderStyle::qbbs3D;
  QColor FBorderColor = QColor(0, 0, 0x80);
  int FSplitterHeight = 3;
  int FTreeSplitterWidth = 3;
  QColor FTableColor;
  QFont FTableFont, FTreeFont, FGridFont;
  std::unique_ptr<QPixmap> FBkImage;
  TzqBkImagePos FBkImagePos = TzqBkImagePos::bkipTopLeft;
  TzqBkImageDarkness FBkImageDarkness = TzqBkImageDarkness::bgidWhite;
  QColor FBkColor = Qt::white;
  bool FTabHotTrack = false;
  TzqTabStyle FTabStyle = TzqTabStyle::tsTabs;
  QColor FSubqueriesTabColor;
  int FDefColumnsPaneHeight = 0;
  QColor FGridColor;
  bool FUseTableIcons = true;
  int FMaxTableHeight = 0;
  std::unique_ptr<TzqQueryBuilderLinkPainter> FLinkPainter;
  std::shared_ptr<TzqImages> FImages;
  int FLocalizeHandler = -1;
  int FTreeOptionsSlot = -1, FMetadataTreeOptionsSlot = -1;
};

// Small pictures by index (the image lists of the options).
class TzqImages {
 public:
  explicit TzqImages(int size = 16) : FSize(size) {}
  int Add(const QPixmap& picture);
  int Count() const { return static_cast<int>(FImages.size()); }
  int Size() const { return FSize; }
  // The picture; a null pixmap for an index out of range.
  QPixmap Get(int index) const;

 private:
  int FSize;
  std::vector<QPixmap> FImages;
};
