#include "zqQBWidget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <map>

#include "zqQBDatasource.h"
#include "zqQBDatasourceWindow.h"
#include "zqQBDesignerParts.h"
#include "zqQBLink.h"
#include "zqQBLinkLine.h"
#include "zqQBLinkPainters.h"
#include "zqQBLocalizer.h"
#include "zqQBSelectList.h"
#include "zqQBTabSheets.h"
#include "zqQBTrees.h"
#include "zqQBUnionNav.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"

// ---- Shared helpers ----

TzqDesignerParts& DesignerParts() {
  static TzqDesignerParts parts;
  return parts;
}

QColor ToQColor(TColor color, const QPalette& palette) {
  if (color == clNone || color == clDefault) return QColor();
  if ((color & kSystemColor) == kSystemColor) {
    switch (color & 0xFF) {
      case 5:  // window
        return palette.color(QPalette::Base);
      case 15:  // button face
        return palette.color(QPalette::Button);
      case 16:  // button shadow
        return palette.color(QPalette::Dark);
      case 17:  // grey text
        return palette.color(QPalette::Disabled, QPalette::Text);
      default:
        return palette.color(QPalette::Window);
    }
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c) {
  if (!c.isValid()) return clNone;
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

int TzqImages::Add(const QPixmap& picture) {
  FImages.push_back(picture);
  return static_cast<int>(FImages.size()) - 1;
}

QPixmap TzqImages::Get(int index) const {
  return index >= 0 && index < Count() ? FImages[index] : QPixmap();
}

// ---- Construction ----

TzqQueryBuilderWidget::TzqQueryBuilderWidget(QWidget* parent)
    : QWidget(parent), FBuilder(std::make_unique<TzqQueryBuilder>()) {
  resize(300, 280);
  FTableFont = FTreeFont = FGridFont = font();
  FTableColor = FGridColor = palette().color(QPalette::Base);
  FSubqueriesTabColor = palette().color(QPalette::Button);
  FBkImage = std::make_unique<QPixmap>();
  FLinkPainter =
      TzqQueryBuilderLinkPainters::Instance().CreatePainter("TzqQueryBuilderLinkPainterAccess", FBuilder.get());
  FLocalizeHandler = GetQBLocalizer().AddLocalizeHandler([this](TzqQBLocalizerBase*) { ApplyAppearance(); });
  FTreeOptionsSlot =
      FBuilder->TreeOptions().AddChangeListener([this](TzqUpdatablePersistent*) { ApplyStructureTreeOptions(); });
  FBuilder->ProcedureParamsDialog = [this](const std::string& name, std::string& call) {
    return DesignerParts().ProcedureParams && DesignerParts().ProcedureParams(*this, name, call);
  };
  FMetadataTreeOptionsSlot = FBuilder->TreeOptionsMetadata().AddChangeListener(
      [this](TzqUpdatablePersistent*) { ApplyMetadataTreeOptions(); });
  CreateControls();
}

TzqQueryBuilderWidget::~TzqQueryBuilderWidget() {
  FDestroying = true;
  // No call reaches a freed widget: the localizer forgets the handler.
  GetQBLocalizer().RemoveLocalizeHandler(FLocalizeHandler);
  FBuilder->TreeOptions().RemoveChangeListener(FTreeOptionsSlot);
  FBuilder->TreeOptionsMetadata().RemoveChangeListener(FMetadataTreeOptionsSlot);
  try {
    DestroyControls();
  } catch (const std::exception&) {
    // The widget goes regardless: a destructor cannot report the failure.
  }
  // Whatever else a part put into the widget (a dialog, say) goes while the builder it
  // reads is still there.
  std::vector<QPointer<QObject>> children;
  for (QObject* child : QObject::children()) children.emplace_back(child);
  for (auto& child : children) delete child.data();
  FBuilder->SetView(nullptr);
  FBuilder.reset();
}

TzqQueryBuilderWidget* TzqQueryBuilderWidget::Of(const TzqQueryBuilder* builder) {
  return builder ? dynamic_cast<TzqQueryBuilderWidget*>(builder->View()) : nullptr;
}

TzqQueryBuilderWidget* TzqQueryBuilderWidget::Of(const TzqQueryBuilderControlOwner& owner) {
  return Of(owner.QueryBuilder());
}

void TzqQueryBuilderWidget::SetSQL(const std::string& text) {
  FBuilder->SetSQL(text);
  PostRelease();
}

std::string TzqQueryBuilderWidget::SQL() const {
  return FBuilder->GetSQLText();
}

// ---- Layout ----

void TzqQueryBuilderWidget::CreateControls() {
  if (FControlsCreated) return;
  FLayout = new QHBoxLayout(this);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);

  FStructurePanel = new TzqPanel(this);
  FStructurePanel->setObjectName("StructurePanel");
  FStructurePanel->setMaximumWidth(300);
  FStructurePanel->SetRightBorderVisible(false);
  FStructureInner = new TzqPanel(FStructurePanel);
  FStructurePanel->SetClient(FStructureInner);
  FStructureTree = new TzqTreeViewQueryStructure(*this, FStructureInner);
  FStructureTree->setFrameShape(QFrame::NoFrame);
  FStructureInner->SetClient(FStructureTree);
  FStructureSplitter = new TzqSplitter(this);
  FStructureSplitter->setObjectName("StructureSplitter");
  FStructureSplitter->AttachToLeft(FStructurePanel);
  FStructureSplitter->OnResized = [this](int w) {
    if (!FBuilder->TreeOptions().IsUpdating()) FBuilder->TreeOptions().StoreTreeWidth(w);
  };

  FMetadataPanel = new TzqPanel(this);
  FMetadataPanel->setObjectName("MetadataPanel");
  FMetadataPanel->SetLeftBorderVisible(false);
  FMetadataInner = new TzqPanel(FMetadataPanel);
  FMetadataPanel->SetClient(FMetadataInner);
  FMetadataTree = new TzqTreeViewMetadata(*this, FMetadataInner);
  FMetadataTree->setFrameShape(QFrame::NoFrame);
  FMetadataInner->SetClient(FMetadataTree);
  FMetadataSplitter = new TzqSplitter(this);
  FMetadataSplitter->setObjectName("MetadataSplitter");
  FMetadataSplitter->AttachToRight(FMetadataPanel);
  FMetadataSplitter->OnResized = [this](int w) {
    if (!FBuilder->TreeOptionsMetadata().IsUpdating()) FBuilder->TreeOptionsMetadata().StoreTreeWidth(w);
  };

  FPageControl = new TzqQueryBuilderPageControl(*this);
  FLayout->addWidget(FStructurePanel);
  FLayout->addWidget(FStructureSplitter);
  FLayout->addWidget(FPageControl, 1);
  FLayout->addWidget(FMetadataSplitter);
  FLayout->addWidget(FMetadataPanel);

  FControlsCreated = true;
  FBuilder->SetView(this);
  FBuilder->CreateControls();
  if (TzqSubQuery* active = FBuilder->ActiveSubQuery())
    if (auto* tab = active->GetControlAs<TzqQueryTabSheet>(0)) tab->Activate();
  ApplyAppearance();
  FMetadataTree->RebuildTree(true);
}

void TzqQueryBuilderWidget::DestroyControls() {
  if (!FControlsCreated) return;
  FControlsCreated = false;
  FBuilder->DestroyControls();
  FreeReleasedControls();
  delete FPageControl;
  delete FMetadataSplitter;
  delete FMetadataPanel;
  delete FStructureSplitter;
  delete FStructurePanel;
  delete FLayout;
  FPageControl = nullptr;
  FMetadataSplitter = FStructureSplitter = nullptr;
  FMetadataPanel = FMetadataInner = FStructurePanel = FStructureInner = nullptr;
  FMetadataTree = nullptr;
  FStructureTree = nullptr;
  FLayout = nullptr;
}

QWidget* TzqQueryBuilderWidget::StructurePanel() const {
  return FStructurePanel;
}

QWidget* TzqQueryBuilderWidget::MetadataPanel() const {
  return FMetadataPanel;
}

// ---- Applying the settings ----

void TzqQueryBuilderWidget::ApplyAppearance() {
  if (!FControlsCreated || FDestroying) return;
  FPageControl->setDocumentMode(FTabStyle != TzqTabStyle::tsTabs);
  FPageControl->tabBar()->setAttribute(Qt::WA_Hover, FTabHotTrack);
  FPageControl->SetTabColor(FSubqueriesTabColor);
  ApplyStructureTreeOptions();
  ApplyMetadataTreeOptions();
  FBuilder->ApplyOptions();
}

void TzqQueryBuilderWidget::ApplyStructureTreeOptions() {
  ApplyTreePanel(true);
}

void TzqQueryBuilderWidget::ApplyMetadataTreeOptions() {
  ApplyTreePanel(false);
}

void TzqQueryBuilderWidget::ApplyTreePanel(bool structure) {
  if (!FControlsCreated || FDestroying) return;
  TzqTreePanelOptions& o = structure ? static_cast<TzqTreePanelOptions&>(FBuilder->TreeOptions())
                                     : static_cast<TzqTreePanelOptions&>(FBuilder->TreeOptionsMetadata());
  TzqPanel* panel = structure ? FStructurePanel : FMetadataPanel;
  TzqPanel* inner = structure ? FStructureInner : FMetadataInner;
  TzqSplitter* splitter = structure ? FStructureSplitter : FMetadataSplitter;
  TzqTreeView* tree = structure ? static_cast<TzqTreeView*>(FStructureTree) : FMetadataTree;
  if (!o.TreeVisible()) {
    panel->hide();
    splitter->hide();
    return;
  }
  if (o.TreeWidth() != 0) {
    splitter->Expand();
    panel->setFixedWidth(std::min(o.TreeWidth(), structure ? 300 : QWIDGETSIZE_MAX));
  } else {
    splitter->Collapse();
  }
  tree->setFont(FTreeFont);
  panel->show();
  splitter->show();
  panel->SetBorderWidth(FPageControl->GetFrameWidth() / 2 + FBorderWidth);
  const int thickness = std::max(FTreeSplitterWidth, FBorderWidth);
  splitter->SetThickness(thickness);
  splitter->setFixedWidth(thickness);
  inner->SetFrame(TzqPanel::FrameOf(FBorderStyle), FBorderColor);
  QPalette p = tree->palette();
  p.setColor(QPalette::Base, ToQColor(o.TreeColor(), palette()));
  tree->setPalette(p);
  if (structure)
    FStructureTree->RebuildTree();
  else
    FMetadataTree->RebuildTree(true);
}

// ---- Appearance setters ----

void TzqQueryBuilderWidget::SetUnionNavBarPos(TzqNavBarPos v) {
  Store(FUnionNavBarPos, v);
}
void TzqQueryBuilderWidget::SetColumnsPaneVisible(bool v) {
  Store(FColumnsPaneVisible, v);
}
void TzqQueryBuilderWidget::SetBorderWidth(int v) {
  Store(FBorderWidth, std::max(0, v));
}
void TzqQueryBuilderWidget::SetBorderStyle(TzqBorderStyle v) {
  Store(FBorderStyle, v);
}
void TzqQueryBuilderWidget::SetBorderColor(const QColor& v) {
  Store(FBorderColor, v);
}
void TzqQueryBuilderWidget::SetSplitterHeight(int v) {
  Store(FSplitterHeight, std::max(0, v));
}
void TzqQueryBuilderWidget::SetTreeSplitterWidth(int v) {
  Store(FTreeSplitterWidth, std::max(0, v));
}
void TzqQueryBuilderWidget::SetTableColor(const QColor& v) {
  Store(FTableColor, v);
}
void TzqQueryBuilderWidget::SetTableFont(const QFont& v) {
  Store(FTableFont, v);
}
QPixmap TzqQueryBuilderWidget::BkImage() const {
  return *FBkImage;
}
void TzqQueryBuilderWidget::SetBkImage(const QPixmap& v) {
  *FBkImage = v;
  ApplyAppearance();
}
void TzqQueryBuilderWidget::SetBkImagePos(TzqBkImagePos v) {
  Store(FBkImagePos, v);
}
void TzqQueryBuilderWidget::SetBkImageDarkness(TzqBkImageDarkness v) {
  Store(FBkImageDarkness, v);
}
void TzqQueryBuilderWidget::SetBkColor(const QColor& v) {
  Store(FBkColor, v);
}
void TzqQueryBuilderWidget::SetTabHotTrack(bool v) {
  Store(FTabHotTrack, v);
}
void TzqQueryBuilderWidget::SetTabStyle(TzqTabStyle v) {
  Store(FTabStyle, v);
}
void TzqQueryBuilderWidget::SetSubqueriesTabColor(const QColor& v) {
  Store(FSubqueriesTabColor, v);
}
void TzqQueryBuilderWidget::SetTreeFont(const QFont& v) {
  Store(FTreeFont, v);
}
void TzqQueryBuilderWidget::SetDefColumnsPaneHeight(int v) {
  Store(FDefColumnsPaneHeight, ClampColumnsPaneHeight(v, height()));
}
void TzqQueryBuilderWidget::SetGridFont(const QFont& v) {
  Store(FGridFont, v);
}
void TzqQueryBuilderWidget::SetGridColor(const QColor& v) {
  Store(FGridColor, v);
}
void TzqQueryBuilderWidget::SetUseTableIcons(bool v) {
  Store(FUseTableIcons, v);
}
int TzqQueryBuilderWidget::DefaultTableWidth() const {
  return FBuilder->DefaultTableWidth;
}
void TzqQueryBuilderWidget::SetDefaultTableWidth(int v) {
  Store(FBuilder->DefaultTableWidth, std::max(0, v));
}
void TzqQueryBuilderWidget::SetGridSize(int v) {
  FBuilder->GridSize = ClampGridSize(v);
}
bool TzqQueryBuilderWidget::UseAltNames() const {
  return FBuilder->UseAltNames();
}
void TzqQueryBuilderWidget::SetUseAltNames(bool v) {
  FBuilder->SetUseAltNames(v);
  if (FMetadataTree) FMetadataTree->RebuildTree(true);
  ApplyAppearance();
}
void TzqQueryBuilderWidget::SetMaxTableHeight(int v) {
  FMaxTableHeight = std::max(0, v);
}

// ---- Link painter ----

void TzqQueryBuilderWidget::SetLinkPainter(std::unique_ptr<TzqQueryBuilderLinkPainter> painter) {
  if (painter.get() == FLinkPainter.get()) {
    painter.release();
    return;
  }
  FLinkPainter = std::move(painter);
  ApplyAppearance();
}

std::string TzqQueryBuilderWidget::LinkPainterClassName() const {
  return FLinkPainter ? FLinkPainter->ClassName() : "";
}

void TzqQueryBuilderWidget::SetLinkPainterClassName(const std::string& name) {
  FLinkPainter.reset();
  FLinkPainter = TzqQueryBuilderLinkPainters::Instance().CreatePainter(name, FBuilder.get());
  ApplyAppearance();
}

TzqQueryBuilderLinkPainter& TzqQueryBuilderWidget::EffectiveLinkPainter() const {
  return FLinkPainter ? *FLinkPainter : DefaultLinkPainter();
}

// ---- The shared popup menu ----

namespace {

QString MenuText(const std::string& caption) {
  return QString::fromStdString(caption).replace("&", "&&");
}

}  // namespace

void FillQMenu(QMenu& menu, TzqMenuItem& parent, std::map<QAction*, TzqMenuItem*>& actions) {
  for (int i = 0; i < parent.GetCount(); ++i) {
    TzqMenuItem& item = parent.GetItem(i);
    if (item.IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    if (item.GetCount() > 0) {
      QMenu* sub = menu.addMenu(MenuText(item.Caption));
      sub->setEnabled(item.Enabled);
      FillQMenu(*sub, item, actions);
      continue;
    }
    QAction* a = menu.addAction(MenuText(item.Caption));
    a->setEnabled(item.Enabled);
    a->setCheckable(item.Checked);
    a->setChecked(item.Checked);
    if (item.Default) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
      menu.setDefaultAction(a);
    }
    actions[a] = &item;
  }
}

void TzqQueryBuilderWidget::PopupMenu(TzqPopupMenu* menu, const QPoint& globalPos) {
  if (!menu) return;
  if (MenuPresenter) {
    MenuPresenter(*menu, globalPos);
    return;
  }
  QMenu qmenu(this);
  std::map<QAction*, TzqMenuItem*> actions;
  FillQMenu(qmenu, *menu, actions);
  if (qmenu.isEmpty()) return;
  QAction* chosen = qmenu.exec(globalPos);
  if (chosen && actions.count(chosen)) actions[chosen]->Click();
}

// ---- Controls of the model ----

TzqControl* TzqQueryBuilderWidget::CreateControl(TzqQueryBuilderControlOwner& owner, TzqControlKind kind) {
  if (!FControlsCreated) return nullptr;
  auto tabOf = [](TzqQueryBase* member) -> TzqQueryTabSheet* {
    TzqSubQuery* sub = member ? member->OwningSubQuery() : nullptr;
    return sub ? sub->GetControlAs<TzqQueryTabSheet>(0) : nullptr;
  };
  auto pageOf = [](TzqUnionSubQuery* member) -> TzqUnionSubQueryTabSheet* {
    return member ? member->GetControlAs<TzqUnionSubQueryTabSheet>(0) : nullptr;
  };
  switch (kind) {
    case TzqControlKind::QueryTabSheet: {
      auto* sub = dynamic_cast<TzqSubQuery*>(&owner);
      if (!sub) return nullptr;
      auto* tab = new TzqQueryTabSheet(*sub, *this);
      FPageControl->addTab(tab, tab->Caption());
      return tab;
    }
    case TzqControlKind::UnionSubQuerySheet: {
      auto* member = dynamic_cast<TzqUnionSubQuery*>(&owner);
      TzqQueryTabSheet* tab = tabOf(member);
      if (!tab) return nullptr;
      auto* page = new TzqUnionSubQueryTabSheet(*member, *this, tab);
      tab->AlignControls();
      return page;
    }
    case TzqControlKind::UnionButton: {
      auto* member = dynamic_cast<TzqUnionSubQuery*>(&owner);
      TzqQueryTabSheet* tab = tabOf(member);
      return tab ? new TzqUnionButton(*member, *this, tab->UnionNavBar()) : nullptr;
    }
    case TzqControlKind::UnionOperator: {
      auto* member = dynamic_cast<TzqQueryBase*>(&owner);
      TzqQueryTabSheet* tab = tabOf(member);
      return tab ? new TzqUnionOperator(*member, *this, tab->UnionNavBar()) : nullptr;
    }
    case TzqControlKind::LeftBracket:
    case TzqControlKind::RightBracket: {
      auto* group = dynamic_cast<TzqUnionGroup*>(&owner);
      TzqQueryTabSheet* tab = tabOf(group);
      return tab ? new TzqBracket(*group, kind == TzqControlKind::LeftBracket, *this, tab->UnionNavBar()) : nullptr;
    }
    case TzqControlKind::DatasourceWindow: {
      auto* ds = dynamic_cast<TzqDatasource*>(&owner);
      TzqUnionSubQueryTabSheet* page = ds ? pageOf(ds->UnionSubQuery()) : nullptr;
      return page ? new TzqQueryBuilderDataSourceControl(*ds, *this, *page->WorkArea()) : nullptr;
    }
    case TzqControlKind::LinkLine: {
      auto* link = dynamic_cast<TzqLink*>(&owner);
      TzqUnionSubQueryTabSheet* page = link && link->Group() ? pageOf(link->Group()->UnionSubQuery()) : nullptr;
      return page ? new TzqQueryBuilderLinkControl(*link, *this, *page->WorkArea()) : nullptr;
    }
    case TzqControlKind::SelectListGrid: {
      auto* list = dynamic_cast<TzqSelectList*>(&owner);
      TzqUnionSubQueryTabSheet* page = list ? pageOf(list->UnionSubQuery()) : nullptr;
      if (!page || !DesignerParts().CreateColumnsGrid) return nullptr;
      TzqControl* grid = DesignerParts().CreateColumnsGrid(*list, *this, page->ColumnsPane());
      if (auto* w = dynamic_cast<QWidget*>(grid)) static_cast<TzqPanel*>(page->ColumnsPane())->SetClient(w);
      return grid;
    }
  }
  return nullptr;
}

void TzqQueryBuilderWidget::ReleaseControl(TzqControl* control) {
  if (!control) return;
  if (auto* wc = dynamic_cast<TzqWidgetControl*>(control)) {
    wc->DetachControl();
    FReleased.emplace_back(wc->ControlObject());
  } else if (auto* w = dynamic_cast<QWidget*>(control)) {
    w->hide();
    w->setParent(nullptr);
    FReleased.emplace_back(w);
  }
  if (!FDestroying) PostRelease();
}

void TzqQueryBuilderWidget::PostRelease() {
  if (FReleasePosted || FReleased.empty()) return;
  FReleasePosted = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FReleasePosted = false;
        FreeReleasedControls();
      },
      Qt::QueuedConnection);
}

void TzqQueryBuilderWidget::FreeReleasedControls() {
  std::vector<QPointer<QObject>> released;
  released.swap(FReleased);
  for (auto& p : released) delete p.data();
}

void TzqQueryBuilderWidget::SelectInStructureTree(TzqQueryBuilderControlOwner& object) {
  if (FStructureTree && FBuilder->TreeOptions().TreeVisible()) FStructureTree->SelectNodeOf(&object);
}

void TzqQueryBuilderWidget::RebuildStructureTree() {
  if (FStructureTree && !FDestroying) FStructureTree->RebuildTree();
}

void TzqQueryBuilderWidget::ShowAddObjectForm() {
  if (DesignerParts().ShowAddObjectForm) DesignerParts().ShowAddObjectForm(*this);
}

void TzqQueryBuilderWidget::ActivateSubQuery(TzqQueryBuilderControlOwner& subQuery) {
  if (auto* tab = subQuery.GetControlAs<TzqQueryTabSheet>(0)) tab->Activate();
}

void TzqQueryBuilderWidget::PostWork(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}
