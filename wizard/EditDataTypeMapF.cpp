/*
 * Builds the rule dialog, copies a map rule into its controls and copies them back when the user
 * confirms. Execute drives the sequence: make the dialog, fill the types, load the rule, run it
 * modally, save. A negative size or scale in a rule means that no specific value is set, which the
 * two check boxes show as unchecked. Every toggle or number change runs UpdateControls, which
 * keeps the dependent fields and the OK action in step. Derived dialogs extend the virtual load,
 * save, fill and type check steps.
 */
#include "EditDataTypeMapF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "CoreMetaConvertor.h"
#include "DialogService.h"

TfmEditDataTypeMap::TfmEditDataTypeMap(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmEditDataTypeMap");
  setWindowTitle("Specify corresponding data type");
  FGrid = new QGridLayout(paDialog);
  FGrid->setContentsMargins(12, 12, 12, 8);
  FGrid->setHorizontalSpacing(8);
  auto* laSourceType = new QLabel("Source type", paDialog);
  edSourceType = new QLineEdit(paDialog);
  edSourceType->setObjectName("edSourceType");
  edSourceType->setReadOnly(true);
  edSourceType->setEnabled(false);
  laDestType = new QLabel("MySQL type", paDialog);
  cbDestType = new QComboBox(paDialog);
  cbDestType->setObjectName("cbDestType");
  cbDestType->setMaxVisibleItems(16);
  cbUseSize = new QCheckBox("Use specific size for this data type", paDialog);
  cbUseSize->setObjectName("cbUseSize");
  laSize = new QLabel("Size", paDialog);
  seSize = new QSpinBox(paDialog);
  seSize->setObjectName("seSize");
  seSize->setRange(0, 2147483647);
  cbMaxSize = new QCheckBox("Max size (max)", paDialog);
  cbMaxSize->setObjectName("cbMaxSize");
  cbUseScale = new QCheckBox("Use specific scale for this data type", paDialog);
  cbUseScale->setObjectName("cbUseScale");
  laScale = new QLabel("Scale", paDialog);
  seScale = new QSpinBox(paDialog);
  seScale->setObjectName("seScale");
  seScale->setRange(0, 2147483647);
  laSourceType->setBuddy(edSourceType);
  laDestType->setBuddy(cbDestType);
  laSize->setBuddy(seSize);
  laScale->setBuddy(seScale);
  FGrid->addWidget(laSourceType, 0, 0);
  FGrid->addWidget(edSourceType, 0, 1, 1, 2);
  FGrid->addWidget(laDestType, 1, 0);
  FGrid->addWidget(cbDestType, 1, 1, 1, 2);
  FGrid->addWidget(cbUseSize, 2, 0, 1, 3);
  FGrid->addWidget(laSize, 3, 0);
  FGrid->addWidget(seSize, 3, 1);
  FGrid->addWidget(cbMaxSize, 3, 2);
  FGrid->addWidget(cbUseScale, 4, 0, 1, 3);
  FGrid->addWidget(laScale, 5, 0);
  FGrid->addWidget(seScale, 5, 1);
  FGrid->setColumnStretch(1, 1);
  for (QCheckBox* box : {cbUseSize, cbMaxSize, cbUseScale})
    connect(box, &QCheckBox::toggled, this, &TfmEditDataTypeMap::UpdateControls);
  for (QSpinBox* box : {seSize, seScale})
    connect(box, &QSpinBox::valueChanged, this, &TfmEditDataTypeMap::UpdateControls);
  resize(420, 0);
  // During construction the call to TypeChosen reaches this class's own version, even when a
  // derived dialog is being built. An override counts from the first UpdateControls after that,
  // such as the one in LoadRule.
  UpdateControls();
}

// FillTypes runs before LoadRule so that an override of LoadRule can select the rule's type from a
// filled list. The rule is written only after Exec returns 1 (accepted); any other result leaves
// it as it was.
bool TfmEditDataTypeMap::Execute(const TFactory& dialogClass, TCoreFieldMap& rule, TMetaDatabase* database,
                                 QWidget* parent) {
  std::unique_ptr<TfmEditDataTypeMap> dialog = dialogClass(parent);
  dialog->FDatabase = database;
  dialog->FillTypes(database);
  dialog->LoadRule(rule);
  if (DialogService().Exec(*dialog) != 1) return false;
  dialog->SaveRule(rule);
  return true;
}

void TfmEditDataTypeMap::LoadRule(const TCoreFieldMap& rule) {
  edSourceType->setText(QString::fromStdString(rule.SourceTypeName.empty() ? FieldTypeToSQLName(rule.SourceFieldType)
                                                                           : rule.SourceTypeName));
  // A largest-size rule counts as having a size even when its number is not positive; the spin box
  // then shows 0. For example, Size 10 loads as checked with 10, and Size -2 without MaxSize as
  // unchecked.
  const bool size = rule.Size > 0 || rule.MaxSize;
  cbUseSize->setChecked(size);
  if (size) {
    seSize->setValue(rule.Size > 0 ? rule.Size : 0);
    cbMaxSize->setChecked(rule.MaxSize);
  }
  const bool scale = rule.Precision > 0;
  cbUseScale->setChecked(scale);
  if (scale) seScale->setValue(rule.Precision);
  // Called directly because setChecked sends no signal when the box already has that state, and
  // then nothing else would refresh the fields and OK.
  UpdateControls();
}

// A check box that is disabled counts as unchecked, so a type that takes no size or scale saves
// FromSource whatever the spin boxes still hold.
void TfmEditDataTypeMap::SaveRule(TCoreFieldMap& rule) const {
  if (cbUseSize->isEnabled() && cbUseSize->isChecked()) {
    rule.Size = seSize->value();
    rule.MaxSize = cbMaxSize->isChecked();
  } else {
    rule.Size = FieldMapSize::FromSource;
    rule.MaxSize = false;
  }
  rule.Precision = cbUseScale->isEnabled() && cbUseScale->isChecked() ? seScale->value() : FieldMapSize::FromSource;
}

// The base dialog offers no target types; a derived class fills cbDestType here.
void TfmEditDataTypeMap::FillTypes(TMetaDatabase*) {}

// With no type list of its own, the base dialog never holds OK back for a missing type.
bool TfmEditDataTypeMap::TypeChosen() const {
  return true;
}

void TfmEditDataTypeMap::UpdateControls() {
  const bool size = cbUseSize->isEnabled() && cbUseSize->isChecked();
  laSize->setEnabled(size);
  seSize->setEnabled(size);
  cbMaxSize->setEnabled(size);
  // Clearing a checked box sends toggled and enters this method once more. That inner call finds
  // the box already clear, so the recursion ends there.
  if (!size) cbMaxSize->setChecked(false);
  const bool scale = cbUseScale->isEnabled() && cbUseScale->isChecked();
  laScale->setEnabled(scale);
  seScale->setEnabled(scale);
  // With a specific size switched on, OK needs a size of at least 1 or the largest size: 0 alone
  // disables it, 0 with Max size enables it, and so does 1. The scale plays no part here.
  aOK->setEnabled(TypeChosen() && (!size || seSize->value() >= 1 || cbMaxSize->isChecked()));
}
