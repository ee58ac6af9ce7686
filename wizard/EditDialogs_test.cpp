// The dialogs that change the converted model: the data type rule dialog, and the column
// and table editors, driven through their controls over a MySQL model of a chosen version.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "ConnectTestSupport.h"
#include "MyEditColumnF.h"
#include "MyEditDataTypeMapF.h"
#include "MyEditTableF.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "WizardTestSupport.h"

namespace {

using connecttest::ChooseFromDropDown;
using connecttest::TypeInto;
using guitest::Click;
using guitest::ClickButton;
using guitest::TScriptedDialogs;

// Execute creates the dialog through this factory, so the tests run the base class's sequence with
// the MySQL dialog's overrides.
TfmEditDataTypeMap::TFactory MyDialog() {
  return [](QWidget* parent) { return std::make_unique<TfmMyEditDataTypeMap>(parent); };
}

// Gives each test a fresh model with table t (columns id and name) and a second table, other. The
// tests count on these details: id already holds the auto-increment, name has size 40 and a
// collation, and other is there to collide with a new table name.
class EditDialogs : public wizardtest::ScratchHome {
 protected:
  void SetUp() override {
    // The base fixture is set up first, before the model is touched.
    ScratchHome::SetUp();
    Model.AssumeServerVersion("5.7.0");
    TMyTable* table = Model.MyTables().Add();
    table->SetName("t");
    TMyField* id = table->MyFields().Add();
    id->SetName("id");
    id->SetFieldType(TMyFieldType::myftInteger);
    id->SetFlags({TMyFieldFlag::myffAutoIncrement, TMyFieldFlag::myffNotNull});
    TMyField* name = table->MyFields().Add();
    name->SetName("name");
    name->SetFieldType(TMyFieldType::myftVarChar);
    name->SetSize(40);
    name->SetFlags({TMyFieldFlag::myffUnicode, TMyFieldFlag::myffNotNull});
    name->SetCollation("utf8mb4_bin");
    Model.MyTables().Add()->SetName("other");
  }
  // Both lookups are dereferenced unchecked, so the column must exist under the given name. After
  // a rename, only the new name works.
  TMyField& Field(const char* name) { return *Model.MyTables().FindByName("t")->MyFields().FindByName(name); }
  TMyCatalogDatabase Model;
};

// Walks the type from VARCHAR to DOUBLE to TEXT and checks after each choice which boxes can be
// used, then that the boxes TEXT switched off leave no trace in the saved rule.
TEST_F(EditDialogs, TypeRuleDialogEnablesWhatTheChosenTypeTakes) {
  TMyFieldMap rule;
  // SourceTypeName stays empty, so the dialog shows the SQL name of this field type, DOUBLE.
  rule.SourceFieldType = TSQLFieldType::sqlftDouble;
  rule.MyFieldType = TMyFieldType::myftVarChar;
  rule.Size = -3;  // the type's default size
  TScriptedDialogs dialogs;
  // The step is only queued here. It runs when Execute opens the dialog further down, so its
  // checks come before those on the saved rule.
  dialogs.Then([](QDialog& d) {
    auto& dialog = dynamic_cast<TfmMyEditDataTypeMap&>(d);
    EXPECT_EQ(dialog.edSourceType->text().toStdString(), "DOUBLE");
    EXPECT_FALSE(dialog.cbUseSize->isChecked());
    ChooseFromDropDown(*dialog.cbDestType, "DOUBLE");
    EXPECT_TRUE(dialog.cbUseSize->isEnabled());
    EXPECT_TRUE(dialog.cbUseScale->isEnabled());
    EXPECT_TRUE(dialog.cbUnsigned->isEnabled());
    ClickButton(dialog.cbUnsigned);
    // Size -3 was loaded as no specific size, so the spin box still stands at 0 when the box is
    // ticked, and OK is disabled.
    ClickButton(dialog.cbUseSize);
    EXPECT_FALSE(dialog.bOk->isEnabled()) << "size 0 is no size";
    ClickButton(dialog.cbMaxSize);
    EXPECT_TRUE(dialog.bOk->isEnabled());
    // Taking the largest size away again leaves 0 in the spin box, so it is the typed 1 that
    // enables OK.
    ClickButton(dialog.cbMaxSize);
    TypeInto(dialog.seSize, "1");
    EXPECT_TRUE(dialog.bOk->isEnabled());
    // TEXT disables and clears all three boxes, although two of them were ticked for DOUBLE.
    // SaveRule therefore writes -2 for both size and scale, and the unsigned flag is not set.
    ChooseFromDropDown(*dialog.cbDestType, "TEXT");
    for (QCheckBox* box : {dialog.cbUseSize, dialog.cbUseScale, dialog.cbUnsigned}) {
      EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
      EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    }
    Click(d, "&OK");
  });
  ASSERT_TRUE(TfmEditDataTypeMap::Execute(MyDialog(), rule, &Model));
  EXPECT_EQ(rule.MyFieldType, TMyFieldType::myftText);
  EXPECT_EQ(rule.Size, -2) << "the source column's size";
  EXPECT_EQ(rule.Precision, -2);
  EXPECT_FALSE(rule.Flags.Has(TMyFieldFlag::myffUnsigned));
}

// A round trip: the values of the rule appear in the controls, two of them are changed, and the
// rest must come back as loaded.
TEST_F(EditDialogs, TypeRuleLoadsAndSavesSizeScaleAndUnsigned) {
  TMyFieldMap rule;
  // A source type name, when given, is shown in place of the name of the field type.
  rule.SourceTypeName = "Currency";
  rule.MyFieldType = TMyFieldType::myftDecimal;
  rule.Size = 10;
  rule.Precision = 2;
  // Zero fill has no control in the dialog. It is set here to check that saving changes the
  // unsigned flag alone and does not rebuild the whole set.
  rule.Flags = rule.Flags.With(TMyFieldFlag::myffUnsigned).With(TMyFieldFlag::myffZeroFill);
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    auto& dialog = dynamic_cast<TfmMyEditDataTypeMap&>(d);
    EXPECT_EQ(dialog.edSourceType->text().toStdString(), "Currency");
    EXPECT_EQ(dialog.cbDestType->currentText().toStdString(), "DECIMAL");
    EXPECT_EQ(dialog.seSize->value(), 10);
    EXPECT_EQ(dialog.seScale->value(), 2);
    EXPECT_TRUE(dialog.cbUnsigned->isChecked());
    TypeInto(dialog.seScale, "4");
    ClickButton(dialog.cbUnsigned);
    Click(d, "&OK");
  });
  ASSERT_TRUE(TfmEditDataTypeMap::Execute(MyDialog(), rule, &Model));
  EXPECT_EQ(rule.Size, 10);
  EXPECT_EQ(rule.Precision, 4);
  EXPECT_FALSE(rule.Flags.Has(TMyFieldFlag::myffUnsigned));
  EXPECT_TRUE(rule.Flags.Has(TMyFieldFlag::myffZeroFill)) << "flags the dialog does not show stay";
  // Cancel changes nothing.
  TScriptedDialogs cancel;
  // Execute returns false before SaveRule is reached, so the rule keeps the scale of 4 saved by
  // the first run.
  cancel.ThenClick("&Cancel");
  EXPECT_FALSE(TfmEditDataTypeMap::Execute(MyDialog(), rule, &Model));
  EXPECT_EQ(rule.Precision, 4);
}

// Drives the column editor over name: first the fields each type allows, then a refused and an
// accepted new name, then a second run that changes nothing, and last two lookups that fail.
TEST_F(EditDialogs, ColumnEditorOffersWhatTheTypeTakesAndRefusesAnotherColumnsName) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    TEditColumnFrame& f = *dynamic_cast<TfmEditColumn&>(d).EditColumnFrame;
    EXPECT_EQ(f.edSize->text().toStdString(), "40");
    EXPECT_EQ(f.cbCollation->currentText().toStdString(), "utf8mb4_bin");
    EXPECT_EQ(f.cbCharset->currentText().toStdString(), "utf8mb4");
    EXPECT_FALSE(f.cbAutoincrement->isEnabled()) << "id is the table's auto-increment column";
    // Each change of type puts that type's own numbers in the fields: 11 and 0 for DECIMAL, a
    // scale of 3 for DOUBLE, 20 for VARCHAR. Going back to VARCHAR does not bring back the 40 the
    // column had.
    ChooseFromDropDown(*f.cbFieldType, "DECIMAL");
    EXPECT_EQ(f.edSize->text().toStdString(), "11");
    EXPECT_EQ(f.edPrecision->text().toStdString(), "0");
    EXPECT_FALSE(f.cbCharset->isEnabled());
    EXPECT_FALSE(f.cbAutoincrement->isEnabled());
    ChooseFromDropDown(*f.cbFieldType, "DOUBLE");
    EXPECT_EQ(f.edPrecision->text().toStdString(), "3");
    ChooseFromDropDown(*f.cbFieldType, "VARCHAR");
    EXPECT_EQ(f.edSize->text().toStdString(), "20");
    EXPECT_FALSE(f.edPrecision->isEnabled());
    TypeInto(f.edSize, "");
    // The table has id, and ID is refused, so names are compared without regard to case. The
    // refusal leaves the editor open for another try.
    TypeInto(f.edFieldName, "ID");
    Click(d, "&OK");
    EXPECT_TRUE(d.isVisible());
    // The blanks around the name are trimmed on saving, which is why the column ends up as label.
    TypeInto(f.edFieldName, " label ");
    Click(d, "&OK");
  });
  // Answers the message about the taken name. That box opens while the step above is still
  // running, inside its first click on OK.
  dialogs.ThenClick("OK");
  std::string column = "name";
  // The column name is passed in and out: it goes in as name and comes back as label, which the
  // later calls then use to find the column.
  ASSERT_TRUE(ShowEditColumnDialog("t", column, Model, 50700));
  // Entry 0 is the editor itself, so the message box it opened is entry 1.
  EXPECT_EQ(dialogs.Seen.at(1), "Information: Field 'ID' already exists in the table.");
  EXPECT_EQ(column, "label");
  TMyField& f = Field("label");
  EXPECT_EQ(f.FieldType(), TMyFieldType::myftVarChar);
  EXPECT_EQ(f.Size(), 1) << "an empty size saves 1";
  EXPECT_TRUE(f.Flags().Has(TMyFieldFlag::myffNotNull));
  EXPECT_FALSE(f.Flags().Has(TMyFieldFlag::myffUnicode)) << "flags the editor does not show are cleared";
  EXPECT_EQ(f.Collation(), "") << "the charset went back to Default with DECIMAL";

  // Confirmed untouched, a column keeps a collation newer than the built-in charset table.
  Field("label").SetCollation("utf8mb4_0900_ai_ci");
  TScriptedDialogs again;
  again.ThenClick("&OK");
  // No control is touched before OK, so the collation must survive although the editor's own list
  // may not offer it.
  ASSERT_TRUE(ShowEditColumnDialog("t", column, Model, 50700));
  EXPECT_EQ(Field("label").Collation(), "utf8mb4_0900_ai_ci");

  // A table or column the model lacks ends the editor silently.
  std::string missing = "nothing";
  // No click is queued for these two calls: they return false without opening a dialog that would
  // need an answer.
  EXPECT_FALSE(ShowEditColumnDialog("t", missing, Model, 50700));
  EXPECT_FALSE(ShowEditColumnDialog("nowhere", column, Model, 50700));
}

// Uses a model of its own with an older server version, since the fixture's model is set to 5.7.0.
// The column starts with a collation so that its removal on saving can be seen.
TEST_F(EditDialogs, ColumnEditorForAnOldServerHasNoCharsetAndSavesNoCollation) {
  TMyCatalogDatabase old;
  old.AssumeServerVersion("4.0.0");
  TMyTable* table = old.MyTables().Add();
  table->SetName("t");
  TMyField* name = table->MyFields().Add();
  name->SetName("name");
  name->SetFieldType(TMyFieldType::myftVarChar);
  name->SetSize(10);
  name->SetCollation("latin1_bin");
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    TEditColumnFrame& f = *dynamic_cast<TfmEditColumn&>(d).EditColumnFrame;
    EXPECT_FALSE(f.paCharset->isVisible());
    EXPECT_FALSE(f.paComment->isVisible());
    EXPECT_FALSE(f.cbAutoincrement->isEnabled()) << "VARCHAR takes no auto-increment";
    Click(d, "&OK");
  });
  std::string column = "name";
  ASSERT_TRUE(ShowEditColumnDialog("t", column, old, 40000));
  // The pointer taken before the edit is still used here, so the test also relies on the editor
  // changing the column object in place.
  EXPECT_EQ(name->Collation(), "");
}

// Tries a blank name, a taken name and a free one in turn, then checks that every changed setting
// reached the model.
TEST_F(EditDialogs, TableEditorNeedsANameAndRefusesAnotherTablesName) {
  TScriptedDialogs dialogs;
  dialogs.Then([](QDialog& d) {
    TEditTableFrame& f = *dynamic_cast<TfmEditTable&>(d).EditTableFrame;
    auto& dialog = dynamic_cast<TfmEditTable&>(d);
    EXPECT_TRUE(f.paCharset->isVisible());
    EXPECT_GE(f.cbRowFormat->findText("COMPACT"), 0);
    // Blanks alone count as no name, so OK is disabled at once, without a message.
    TypeInto(f.edTableName, "  ");
    EXPECT_FALSE(dialog.bOk->isEnabled());
    // The second table is called other, so this checks that table names are also compared without
    // regard to case. Here OK can be clicked, and the refusal comes as a message.
    TypeInto(f.edTableName, "OTHER");
    Click(d, "&OK");
    EXPECT_TRUE(d.isVisible());
    TypeInto(f.edTableName, "items");
    ChooseFromDropDown(*f.cbTableType, "MyISAM");
    ChooseFromDropDown(*f.cbRowFormat, "DYNAMIC");
    // Only the charset is chosen; the collation follows by itself and is the value checked in the
    // table's options afterwards.
    ChooseFromDropDown(*f.cbCharset, "latin1");
    EXPECT_EQ(f.cbCollation->currentText().toStdString(), "latin1_swedish_ci") << "the charset's default";
    TypeInto(f.edComment, "renamed");
    Click(d, "&OK");
  });
  dialogs.ThenClick("OK");
  std::string table = "t";
  ASSERT_TRUE(ShowEditTableDialog(table, Model, 50700));
  EXPECT_EQ(dialogs.Seen.at(1), "Information: Table 'OTHER' already exists in the database.");
  EXPECT_EQ(table, "items");
  // Found by the new name, since the rename is already in the model when the dialog returns.
  TMyTable& t = *Model.MyTables().FindByName("items");
  EXPECT_EQ(t.TableType(), TMyTableType::myttMyISAM);
  EXPECT_EQ(t.Options().RowFormat(), TMyRowFormat::myrfDynamic);
  EXPECT_EQ(t.Options().Collation(), "latin1_swedish_ci");
  EXPECT_EQ(t.GetComment(), "renamed");
}

}  // namespace
