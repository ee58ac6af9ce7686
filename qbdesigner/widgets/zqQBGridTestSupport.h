#pragma once
// What the widget tests of the designer parts share (include from test files only): a
// query builder over SQL-92 with a table t (n integer, s text) and u (id, name) in its
// catalogue, shown through a view that makes the real columns grid of each select list in
// a host window and no other control, and a presenter that answers the shared popup menu
// by the caption of an item.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "GuiTestSupport.h"
#include "zqQBModelTestSupport.h"
#include "zqQBOptions.h"
#include "zqQBSelectListControl.h"

struct TGridView : IzqQueryBuilderView {
  QWidget Host;
  QVBoxLayout* Layout = new QVBoxLayout(&Host);
  std::vector<TzqQueryBuilderSelectListControl*> Grids;
  bool HasWindows() const override { return true; }
  TzqControl* CreateControl(TzqQueryBuilderControlOwner& owner, TzqControlKind kind) override {
    if (kind != TzqControlKind::SelectListGrid) return nullptr;
    auto* grid = CreateSelectListControl(static_cast<TzqSelectList&>(owner), &Host);
    Layout->addWidget(grid);
    Grids.push_back(grid);
    return grid;
  }
  void ReleaseControl(TzqControl* control) override {
    auto it = std::find(Grids.begin(), Grids.end(), control);
    if (it == Grids.end()) return;
    (*it)->hide();
    (*it)->setParent(nullptr);
    (*it)->deleteLater();
    Grids.erase(it);
  }
  void PostWork(std::function<void()> work) override { QTimer::singleShot(0, &Host, std::move(work)); }
};

// The menu the next popup shows: its captions, and the item the test picks (empty: none).
struct TMenuAnswer {
  std::vector<std::string> Captions;
  std::vector<bool> Enabled;
  std::string Pick;
  int Shown = 0;
  TMenuAnswer() {
    DesignerPopupPresenter() = [this](TzqQueryBuilder&, TzqPopupMenu& menu, const QPoint&) {
      ++Shown;
      Captions.clear();
      Enabled.clear();
      TzqMenuItem* chosen = nullptr;
      for (int i = 0; i < menu.GetCount(); ++i) {
        Captions.push_back(menu.GetItem(i).Caption);
        Enabled.push_back(menu.GetItem(i).Enabled);
        if (menu.GetItem(i).Caption == Pick) chosen = &menu.GetItem(i);
      }
      if (chosen) chosen->Click();
    };
  }
  ~TMenuAnswer() { DesignerPopupPresenter() = nullptr; }
};

struct TShownModel {
  TModel M;
  TGridView View;
  explicit TShownModel(const std::string& sql = "select n from t") {
    TzqMetadataObject* t = M.Table("t", {"n", "s"});
    t->GetFields().GetField(0)->SetFieldType(TFieldType::ftInteger);
    t->GetFields().GetField(1)->SetFieldType(TFieldType::ftString);
    M.Table("u", {"id", "name"});
    M.QB->SetView(&View);
    M.QB->CreateControls();
    M.Set(sql);
    View.Host.resize(900, 260);
    View.Host.show();
    Settle();
  }
  ~TShownModel() {
    M.QB->DestroyControls();
    M.QB->SetView(nullptr);
    Settle();
  }
  // Runs the posted work and the deferred deletes, as the event loop would.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The grid of a union member of the main query.
  TzqQueryBuilderSelectListControl& Grid(int member = 0) const {
    for (auto* g : View.Grids)
      if (&g->SelectList() == &M.List(member)) return *g;
    ADD_FAILURE() << "no grid of member " << member;
    return *View.Grids.front();
  }
  int Col(TzqQueryBuilderSelectListControlColumn kind, int criteria = 0) const {
    return Grid().GridModel().ColumnOf(kind) + criteria;
  }
  // The centre of a cell in the grid's viewport.
  QPoint Centre(TzqQueryBuilderSelectListControlColumn kind, int row, int criteria = 0) const {
    return Grid().CellRect(Col(kind, criteria), row).center();
  }
  // Clicks a cell; the editor of an editable cell opens on it.
  TzqQueryBuilderSelectListInplaceEdit* ClickCell(TzqQueryBuilderSelectListControlColumn kind, int row,
                                                  int criteria = 0) {
    QPoint at = Centre(kind, row, criteria);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, at);
    Settle();
    return Grid().Editor();
  }
  std::string Sql() const { return M.Sql(); }
};
