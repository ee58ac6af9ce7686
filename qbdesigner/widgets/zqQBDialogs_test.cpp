// The designer's dialogs run as a user runs them: opened from the model's commands, filled
// through their widgets and answered by their buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "zqAddObject.h"
#include "zqDatasourceProps.h"
#include "zqLinkProps.h"
#include "zqProcParams.h"
#include "zqQBDesignerParts.h"
#include "zqQBStandardParts.h"
#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;

namespace {

struct TStandardParts {
  TzqDesignerParts Saved = DesignerParts();
  TStandardParts() { UseStandardDesignerParts(); }
  ~TStandardParts() {
    DesignerParts() = Saved;
    RegisterCommonPropertiesForm(nullptr);
  }
};

template <class T>
T& As(QDialog& d) {
  T* t = qobject_cast<T*>(&d);
  if (!t) throw std::runtime_error("unexpected dialog " + d.objectName().toStdString());
  return *t;
}

void SetText(QLineEdit* e, const QString& text) {
  e->selectAll();
  QTest::keyClicks(e, text);
}

}  // namespace

// The link dialog: the boxes give the join kind, the edit the condition; a condition that
// does not parse is refused with its message and the dialog stays open.
TEST(Dialogs, LinkProperties) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c inner join orders o on o.customer_id = c.id");
  ASSERT_EQ(b.Links().size(), 1u);
  guitest::TScriptedDialogs dialogs;
  // The first answer meets the error message on its first OK, answered by the second.
  dialogs
      .Then([](QDialog& d) {
        auto& f = As<TzqLinkPropsForm>(d);
        EXPECT_EQ(f.eLeftObj->text(), "c (customers)");
        EXPECT_EQ(f.eRightObj->text(), "o (orders)");
        EXPECT_TRUE(f.eLeftObj->isReadOnly());
        EXPECT_EQ(f.eExpression->text(), "o.customer_id = c.id");
        EXPECT_FALSE(f.cbAllFromLeft->isChecked());
        guitest::ClickButton(f.cbAllFromLeft);
        SetText(f.eExpression, "o.customer_id =");
        guitest::Click(d, "OK");
        EXPECT_TRUE(f.isVisible()) << "still open after the refused condition";
        SetText(f.eExpression, "o.customer_id = c.id and o.id > 0");
        guitest::ClickButton(f.cbAllFromRight);
        guitest::Click(d, "OK");
      })
      .ThenClick("OK");
  b.Links()[0]->ShowPropertiesDialog();
  ASSERT_EQ(dialogs.Seen.size(), 2u);
  EXPECT_EQ(dialogs.Seen[1], "Error: \"o.customer_id =\" is not valid expression");
  EXPECT_EQ(b.Sql(), "Select c.name From customers c Full Join orders o On o.customer_id = c.id And o.id > 0");
  // Cancel changes nothing.
  dialogs.Then([](QDialog& d) {
    auto& f = As<TzqLinkPropsForm>(d);
    guitest::ClickButton(f.cbAllFromLeft);
    SetText(f.eExpression, "1 = 1");
    guitest::Click(d, "Cancel");
  });
  b.Links()[0]->ShowPropertiesDialog();
  EXPECT_EQ(b.Sql(), "Select c.name From customers c Full Join orders o On o.customer_id = c.id And o.id > 0");
}

TEST(Dialogs, DatasourceProperties) {
  TStandardParts parts;
  TBuilder b;
  b.Set("select c.name from customers c");
  guitest::TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& f = As<TzqDatasourcePropsForm>(d);
    EXPECT_EQ(f.eObj->text(), "customers");
    EXPECT_TRUE(f.eObj->isReadOnly());
    EXPECT_EQ(f.eAlias->text(), "c");
    EXPECT_TRUE(f.eAlias->hasFocus());
    SetText(f.eAlias, "cu");
    QTest::keyClick(f.eAlias, Qt::Key_Return);
  });
  b.Source("c")->ShowPropertiesDialog();
  EXPECT_EQ(b.Sql(), "Select cu.name From customers cu");
  EXPECT_EQ(b.Window("cu")->Caption(), "cu (customers)");
}

// A procedure added from the catalogue asks for its arguments; the dialog widens for a long
// name; Cancel adds nothing.
TEST(Dialogs, ProcedureParameters) {
  TStandardParts parts;
  TBuilder b;
  guitest::TScriptedDialogs dialogs;
  int shortWidth = 0;
  dialogs
      .Then([&](QDialog& d) {
        auto& f = As<TzqProcedureParams>(d);
        EXPECT_EQ(f.lProcName->text(), "p_sales(");
        shortWidth = f.width();
        QTest::keyClicks(f.eParams, "2024, 'EU'");
        EXPECT_EQ(f.GetCallText(), "p_sales(2024, 'EU')");
        guitest::Click(d, "OK");
      })
      .Then([&](QDialog& d) {
        auto& f = As<TzqProcedureParams>(d);
        EXPECT_GT(f.width(), shortWidth);
        EXPECT_GT(f.lProcBracket->x(), f.eParams->x() + f.eParams->width());
        guitest::Click(d, "Cancel");
      });
  ASSERT_NE(b.Member().AddProcedure("p_sales", "s"), nullptr);
  EXPECT_EQ(b.Sql(), "Select * From p_sales(2024, 'EU') s");
  EXPECT_EQ(b.Member().AddProcedure("a_procedure_with_a_rather_long_name_indeed", ""), nullptr);
  EXPECT_EQ(b.Sql(), "Select * From p_sales(2024, 'EU') s");
}

// The add-object dialog: the pages list the catalogue; two tables chosen together are added
// and linked along their foreign key; the dialog stays open for more.
TEST(Dialogs, AddObject) {
  TStandardParts parts;
  TBuilder b;
  guitest::TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& f = As<TzqAddObjectForm>(d);
    EXPECT_EQ(f.pcObjects->count(), 4);
    EXPECT_EQ(f.pcObjects->tabText(0), "Tables");
    EXPECT_FALSE(f.cbSchemas->isEnabled());
    EXPECT_EQ(f.cbSchemas->currentText(), "(All objects)");
    QListWidget* tables = f.List(TzqAddObjectModel::pgTables);
    ASSERT_EQ(tables->count(), 4);
    EXPECT_EQ(tables->item(0)->text(), "customers");
    EXPECT_FALSE(f.bAdd->isEnabled());
    for (const char* name : {"customers", "orders"}) {
      QList<QListWidgetItem*> found = tables->findItems(name, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      found[0]->setSelected(true);
    }
    EXPECT_TRUE(f.bAdd->isEnabled());
    guitest::Click(d, "Add Object");
    EXPECT_TRUE(f.isVisible());
    // A double click on an empty list adds nothing.
    f.pcObjects->setCurrentIndex(3);
    EXPECT_FALSE(f.bAdd->isEnabled());
    QTest::mouseDClick(f.List(TzqAddObjectModel::pgSynonyms)->viewport(), Qt::LeftButton);
    guitest::Click(d, "Close");
  });
  b.QB().ShowAddObjectForm();
  EXPECT_EQ(b.Sql(), "Select * From customers Inner Join orders On customers.id = orders.customer_id");
  ASSERT_NE(b.Window("orders"), nullptr);
  // Hidden pages leave the dialog; the size it had is kept in the options.
  b.QB().AddObjectFormOptions().SetPageVisible(0, false);
  dialogs.Then([](QDialog& d) {
    auto& f = As<TzqAddObjectForm>(d);
    EXPECT_EQ(f.pcObjects->count(), 3);
    EXPECT_EQ(f.pcObjects->tabText(0), "Views");
    d.resize(500, 400);
    guitest::Click(d, "Close");
  });
  b.QB().ShowAddObjectForm();
  EXPECT_EQ(b.QB().AddObjectFormOptions().Width(), 500);
}
