/*
 * Tests the localizer on a small dialog whose widgets are named and nested like the paths in a
 * language file. The dialog makes its own localizer, lists the paths it may change and calls
 * Loaded, while Language builds language sources from text in memory for the manager to take over.
 * From then on the manager's SetCurrentIndex drives everything, and the tests read texts and
 * reading direction straight from the widgets. Index -1 brings the design back.
 */
#include "zqQBLocalizerForm.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiTestSupport.h"

namespace {

// A dialog of the pack: its localizer's section is the class name.
class TzqDatasourcePropsForm : public QDialog {
  Q_OBJECT
 public:
  // The object names carry the test: a path such as pDatasource.lObject.Caption is followed by
  // them, so a renamed widget needs its path changed as well.
  explicit TzqDatasourcePropsForm(TzqQBLanguageManager& manager) {
    setWindowTitle("Datasource Properties");
    auto* layout = new QVBoxLayout(this);
    auto* pDatasource = new QWidget(this);
    pDatasource->setObjectName("pDatasource");
    auto* inner = new QVBoxLayout(pDatasource);
    lObject = new QLabel("Object", pDatasource);
    lObject->setObjectName("lObject");
    lAlias = new QLabel("Alias", pDatasource);
    lAlias->setObjectName("lAlias");
    cbKind = new QComboBox(pDatasource);
    cbKind->setObjectName("cbKind");
    cbKind->addItems({"Table", "View", "Procedure"});
    inner->addWidget(lObject);
    inner->addWidget(lAlias);
    inner->addWidget(cbKind);
    auto* pButtons = new QWidget(this);
    pButtons->setObjectName("pButtons");
    auto* row = new QHBoxLayout(pButtons);
    bOk = new QPushButton("OK", pButtons);
    bOk->setObjectName("bOk");
    row->addWidget(bOk);
    layout->addWidget(pDatasource);
    layout->addWidget(pButtons);
    Localizer = new TzqQBLocalizerForm(this, manager);
    // The list holds edge cases: one path is in capitals although the widget is bOk, and one names
    // a widget that does not exist and has to be passed over. The path of lAlias is left out,
    // which the first test relies on.
    Localizer->Properties.SetCommaText(
        "Caption,pDatasource.lObject.Caption,PBUTTONS.BOK.CAPTION,pDatasource.cbKind.Items,pDatasource.gone.Caption");
    Localizer->Loaded();
  }
  QLabel *lObject, *lAlias;
  QComboBox* cbKind;
  QPushButton* bOk;
  TzqQBLocalizerForm* Localizer;
};

std::unique_ptr<TzqQBLanguageSourceIniFile> Language(const std::string& text, const std::string& name) {
  auto source = std::make_unique<TzqQBLanguageSourceIniFile>();
  source->Name = name;
  source->Ini().LoadFromText(text);
  source->ReadGeneralSettings();
  return source;
}

TEST(LocalizerForm, AppliesTheLanguageToTheListedPathsAndRestoresTheDesign) {
  TzqQBLanguageManager manager;
  // The section is in small letters and Item1 stands before Item0, so neither letter case nor
  // order may matter. The literal is split after \xDC because the b and e that follow are hex
  // digits and would be read into the escape.
  manager.AddLanguage(Language("[General Settings]\r\nCharSet=ANSI_CHARSET\r\n"
                               "[tzqdatasourcepropsform]\r\n"
                               "Caption=Datenquelle\r\n"
                               "pDatasource.lObject.Caption=Objekt\r\n"
                               "pDatasource.lAlias.Caption=Alias (not listed)\r\n"
                               "pButtons.bOk.Caption=\xDC"
                               "bernehmen\r\n"
                               "pDatasource.cbKind.Items.Item1=Sicht\r\n"
                               "pDatasource.cbKind.Items.Item0=Tabelle\r\n",
                               "Deutsch"),
                      false);
  manager.AddLanguage(
      Language("[General Settings]\r\nCharSet=HEBREW_CHARSET\r\n[TzqDatasourcePropsForm]\r\n", "Hebrew"), false);
  TzqDatasourcePropsForm form(manager);
  EXPECT_EQ(form.Localizer->GetSectionName(), "TzqDatasourcePropsForm");
  EXPECT_EQ(form.windowTitle(), "Datasource Properties");
  manager.SetCurrentIndex(0);
  EXPECT_EQ(form.windowTitle(), "Datenquelle");
  EXPECT_EQ(form.lObject->text(), "Objekt");
  EXPECT_EQ(form.lAlias->text(), "Alias") << "a path that is not listed stays";
  EXPECT_EQ(form.bOk->text(), "Übernehmen");
  ASSERT_EQ(form.cbKind->count(), 3) << "a list keeps the number of its design items";
  EXPECT_EQ(form.cbKind->itemText(0), "Tabelle");
  EXPECT_EQ(form.cbKind->itemText(1), "Sicht");
  // The file gives no Item2, so the third item keeps its design text.
  EXPECT_EQ(form.cbKind->itemText(2), "Procedure");
  EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
  // A Hebrew file reads right to left; its section has no texts, so the design comes back.
  manager.SetCurrentIndex(1);
  EXPECT_EQ(form.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form.lObject->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(form.lObject->text(), "Object");
  manager.SetCurrentIndex(-1);
  EXPECT_EQ(form.windowTitle(), "Datasource Properties");
  EXPECT_EQ(form.bOk->text(), "OK");
  EXPECT_EQ(form.cbKind->itemText(1), "View");
  EXPECT_EQ(form.layoutDirection(), Qt::LeftToRight);
}

TEST(LocalizerForm, AttachesToItsManagerForItsLifeAndNeedsAWidget) {
  TzqQBLanguageManager manager;
  {
    // The block ends the form, and its localizer with it, while the manager still lives and can be
    // asked.
    TzqDatasourcePropsForm form(manager);
    EXPECT_EQ(manager.Localizers().size(), 1u);
  }
  EXPECT_TRUE(manager.Localizers().empty());
  QObject notAWidget;
  EXPECT_THROW(TzqQBLocalizerForm(&notAWidget, manager), EzqInvalidCast);
}

}  // namespace

#include "zqQBLocalizerForm_test.moc"
