#pragma once
// What the widget tests share (include from test files only): a query builder widget over
// the SQL-92 dialect on the offscreen platform with a small catalogue (customers, orders,
// order lines, products, and the foreign keys between them), short ways to reach its
// windows, lines and pages, a field drag with the mouse as a person's, a drag runner that
// delivers a drag to the widget under a point as a person's drop would, and a menu
// presenter that picks an item by its caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "GuiTestSupport.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQBDatasource.h"
#include "zqQBDatasourceWindow.h"
#include "zqQBLink.h"
#include "zqQBLinkLine.h"
#include "zqQBQuery.h"
#include "zqQBTabSheets.h"
#include "zqQBWidget.h"
#include "zqQBWorkArea.h"
#include "zqQueryBuilder.h"
#include "zqSQL92SynProvider.h"
#include "zqSQLContext.h"

namespace qbtest {

struct TBuilder {
  std::unique_ptr<TzqBaseSyntaxProvider> Provider = std::make_unique<TzqSQL92SyntaxProvider>();
  std::unique_ptr<TzqQueryBuilderWidget> W = std::make_unique<TzqQueryBuilderWidget>();

  explicit TBuilder(bool catalogue = true) {
    W->resize(1000, 700);
    QB().SetSyntaxProvider(Provider.get());
    QB().SetWorkOffline(true);
    if (catalogue) {
      TzqMetadataObject* customers = Table("customers", {"id", "name", "city"}, {"id"});
      TzqMetadataObject* orders = Table("orders", {"id", "customer_id", "ordered_on"}, {"id"});
      Table("order_lines", {"order_id", "line", "product_id", "quantity"}, {"order_id", "line"});
      Table("products", {"id", "title", "price"}, {"id"});
      Relation(customers, "id", orders, "customer_id");
      QB().MetadataContainer()->MarkObjectsModified();
      W->ApplyMetadataTreeOptions();
    }
    W->show();
    QApplication::processEvents();
  }
  ~TBuilder() {
    W.reset();
    Provider.reset();
  }
  TzqQueryBuilder& QB() const { return W->Builder(); }
  TzqSQLContext& Ctx() const { return *QB().SQLContext(); }
  std::string Sql() const { return QB().GetSQLText(); }
  std::string Set(const std::string& text) {
    W->SetSQL(text);
    QApplication::processEvents();
    return Sql();
  }

  TzqMetadataObject* Table(const std::string& name, const std::vector<std::string>& fields,
                           const std::vector<std::string>& keys) {
    auto o = NewMetadataObject(TzqObjectKind::Table, QB().MetadataContainer(), &Ctx());
    auto id = NewNode<TastTokenIdentifier>(&Ctx(), name, false);
    o->SetName(id.get());
    for (auto& f : fields) {
      TzqMetadataField* field = o->GetFields().AddFieldByText(f);
      for (auto& k : keys)
        if (k == f) field->SetPrimaryKey(true);
    }
    o->GetFields().Loaded = true;
    TzqMetadataObject* p = o.get();
    QB().MetadataContainer()->AddObject(std::move(o));
    return p;
  }
  // A one-to-many relation from the key of the parent to the child's column.
  void Relation(TzqMetadataObject* parent, const std::string& key, TzqMetadataObject* child,
                const std::string& column) {
    TzqMetadataRelation* r = parent->GetRelations().Add();
    r->SetChildName(&child->Name());
    auto k = NewNode<TSQLQualifiedName>(&Ctx()), c = NewNode<TSQLQualifiedName>(&Ctx());
    k->AppendParsedIdentifier(key);
    c->AppendParsedIdentifier(column);
    r->KeyFields().Add(*k);
    r->ChildFields().Add(*c);
    r->SetKeyCardinality(crOne);
    r->SetChildCardinality(crMany);
  }

  TzqUnionSubQuery& Member(int index = 0) const { return *QB().Query()->GetUnionSubQuery(index); }
  TzqUnionSubQueryTabSheet& Page(int member = 0) const {
    return *Member(member).GetControlAs<TzqUnionSubQueryTabSheet>(0);
  }
  TzqQueryBuilderWorkArea& Area(int member = 0) const { return *Page(member).WorkArea(); }
  // The data source whose alias, else object name, is the text.
  TzqDatasource* Source(const std::string& name, int member = 0) const {
    for (auto* ds : Member(member).GetDatasources()) {
      if (ds->GetAlias() == name) return ds;
      if (auto* o = dynamic_cast<TzqDataSourceObject*>(ds))
        if (ds->GetAlias().empty() && o->GetObjectName() && o->GetObjectName()->GetUnquotedSQL() == name) return ds;
    }
    return nullptr;
  }
  TzqQueryBuilderDataSourceControl* Window(const std::string& name, int member = 0) const {
    TzqDatasource* ds = Source(name, member);
    return ds ? ds->GetControlAs<TzqQueryBuilderDataSourceControl>(0) : nullptr;
  }
  std::vector<TzqLink*> Links(int member = 0) const {
    std::vector<TzqLink*> out;
    TzqDatasourceGroup* root = Member(member).RootGroup();
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (auto* l = dynamic_cast<TzqLink*>(root->GetChild(i))) out.push_back(l);
    return out;
  }
  // A work area point of the window in the view's viewport.
  QPoint ViewPoint(TzqQueryBuilderDataSourceControl& w, QPoint windowPoint) const {
    return w.Area().mapFromScene(w.mapToScene(QPointF(windowPoint)));
  }
  // The middle of a field row of the window, in its list's viewport.
  QPoint RowPoint(TzqQueryBuilderDataSourceControl& w, int row) const {
    return w.FieldsList()->visualItemRect(w.FieldsList()->item(row)).center();
  }
  // The middle of a field row of the window, in the work area's viewport.
  QPoint RowViewPoint(TzqQueryBuilderDataSourceControl& w, int row) const {
    return ViewPoint(w, w.FieldsList()->viewport()->mapTo(&w.Frame(), RowPoint(w, row)));
  }
  // A person's drag of a field: the left button pressed on the field's row, the mouse moved
  // in steps to the point of the target widget and released there.
  void DragField(TzqQueryBuilderDataSourceControl& w, int row, QWidget* target, QPoint at) const {
    QWidget* view = w.Area().viewport();
    const QPoint from = RowViewPoint(w, row);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    const QPoint a = view->mapToGlobal(from), z = target->mapToGlobal(at);
    for (int i = 1; i <= 3; ++i) QTest::mouseMove(view, view->mapFromGlobal(a + (z - a) * i / 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->mapFromGlobal(z));
    QApplication::processEvents();
  }
  // The same onto a field row of another window.
  void DragField(TzqQueryBuilderDataSourceControl& w, int row, TzqQueryBuilderDataSourceControl& onto,
                 int ontoRow) const {
    DragField(w, row, onto.Area().viewport(), RowViewPoint(onto, ontoRow));
  }
};

// Delivers every drag of the designer to the widget under the point, as a drop there:
// enter, move and drop events, then it forgets the drag. The target point is given in the
// coordinates of the target widget.
struct TDropAt {
  QWidget* Target = nullptr;
  QPoint At;
  bool Accepted = false;
  std::function<void(QWidget*, QMimeData*)> Previous;
  TDropAt() : Previous(DesignerDragRunner()) {
    DesignerDragRunner() = [this](QWidget*, QMimeData* data) {
      std::unique_ptr<QMimeData> owned(data);
      if (!Target) return;
      QDragEnterEvent enter(At, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Target, &enter);
      QDragMoveEvent move(At, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Target, &move);
      Accepted = move.isAccepted();
      if (!Accepted) return;
      QDropEvent drop(At, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(Target, &drop);
    };
  }
  ~TDropAt() { DesignerDragRunner() = Previous; }
};

// Picks the item with the caption from the next menu the builder shows (fails when absent
// or disabled); records the captions seen.
struct TPickMenu {
  TzqQueryBuilderWidget& W;
  std::vector<std::string> Captions;
  explicit TPickMenu(TzqQueryBuilderWidget& w, std::string caption) : W(w) {
    W.MenuPresenter = [this, caption](TzqPopupMenu& menu, const QPoint&) {
      Captions.clear();
      for (int i = 0; i < menu.GetCount(); ++i) Captions.push_back(menu.GetItem(i).Caption);
      if (caption.empty()) return;
      TzqMenuItem* item = menu.Find(caption);
      ASSERT_NE(item, nullptr) << caption;
      EXPECT_TRUE(item->Enabled) << caption;
      item->Click();
    };
  }
  ~TPickMenu() { W.MenuPresenter = nullptr; }
};

}  // namespace qbtest
