/*
 * Adds the MySQL types and the UNSIGNED attribute to the general data type rule dialog. FillTypes
 * offers the types for the target version, and a change of type runs DestTypeChanged, which
 * enables what the type takes and clears the rest. LoadRule and SaveRule let the base class handle
 * the common settings first and then deal with the MySQL part of the rule.
 */
#include "MyEditDataTypeMapF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

#include "MySQLCommon.h"
#include "MySQLDBConvertor.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"

int MyTargetVersionOf(const TMetaDatabase* database) {
  // A null database is allowed: the cast gives null and the fallback applies. Versions are written
  // as major * 10000 + minor * 100 + patch, so 50701 is 5.7.1.
  const auto* my = dynamic_cast<const TMyDatabase*>(database);
  return my && my->ServerVersion() > 0 ? my->ServerVersion() : 50701;
}

TfmMyEditDataTypeMap::TfmMyEditDataTypeMap(QWidget* parent) : TfmEditDataTypeMap(parent) {
  setObjectName("fmMyEditDataTypeMap");
  cbUnsigned = new QCheckBox("Unsigned", paDialog);
  cbUnsigned->setObjectName("cbUnsigned");
  FGrid->addWidget(cbUnsigned, 6, 0, 1, 3);
  connect(cbDestType, &QComboBox::currentIndexChanged, this, &TfmMyEditDataTypeMap::DestTypeChanged);
}

void TfmMyEditDataTypeMap::FillTypes(TMetaDatabase* database) {
  const int version = MyTargetVersionOf(database);
  cbDestType->clear();
  // myftUnknown serves as the end mark, so a type placed after it in the enum would not be
  // offered.
  for (int t = 0; t < static_cast<int>(TMyFieldType::myftUnknown); ++t) {
    const auto type = static_cast<TMyFieldType>(t);
    if (MyFieldTypeSupported(type, version)) cbDestType->addItem(QString::fromStdString(MyFieldTypeToStr(type)));
  }
  cbDestType->setCurrentIndex(-1);
  // The direct call also covers an empty list, where the index stays at -1 and no signal is sent.
  DestTypeChanged();
}

bool TfmMyEditDataTypeMap::TypeChosen() const {
  return cbDestType->currentIndex() >= 0;
}

void TfmMyEditDataTypeMap::DestTypeChanged() {
  const auto* db = dynamic_cast<const TMyDatabase*>(Database());
  const int version = MyTargetVersionOf(db);
  const bool chosen = cbDestType->currentIndex() >= 0;
  const TMyFieldType type =
      chosen ? StrToMyFieldType(cbDestType->currentText().toStdString()) : TMyFieldType::myftUnknown;
  // With no type chosen all three stay false, so the settings are both disabled and unchecked.
  bool size = false, scale = false, allowsUnsigned = false;
  if (chosen) {
    // A type with decimals counts as having a size even if the first test says no. That test asks
    // the database if there is one, else the version.
    size =
        (db ? MyFieldTypeHasSize(type, db) : MyTypeHasLengthByVersion(type, version)) || MyFieldTypeHasDecimals(type);
    scale = MyFieldTypeHasDecimals(type);
    allowsUnsigned = db ? MyFieldTypeAllowsUnsigned(type, db) : MyTypeAllowsUnsignedByVersion(type, version);
  }
  cbUseSize->setEnabled(size);
  if (!size) cbUseSize->setChecked(false);
  cbUseScale->setEnabled(scale);
  if (!scale) cbUseScale->setChecked(false);
  cbUnsigned->setEnabled(allowsUnsigned);
  if (!allowsUnsigned) cbUnsigned->setChecked(false);
  UpdateControls();
}

void TfmMyEditDataTypeMap::LoadRule(const TCoreFieldMap& rule) {
  TfmEditDataTypeMap::LoadRule(rule);
  const auto* my = dynamic_cast<const TMyFieldMap*>(&rule);
  if (!my) return;
  const int index = cbDestType->findText(QString::fromStdString(MyFieldTypeToStr(my->MyFieldType)));
  // The type list first: choosing the type clears what it does not take.
  const bool useSize = cbUseSize->isChecked(), maxSize = cbMaxSize->isChecked(), useScale = cbUseScale->isChecked();
  const int size = seSize->value(), scale = seScale->value();
  cbDestType->setCurrentIndex(index);
  // Needed even though the signal is connected, because setCurrentIndex sends nothing when the
  // index does not change.
  DestTypeChanged();
  if (cbUseSize->isEnabled()) {
    cbUseSize->setChecked(useSize);
    seSize->setValue(size);
    // Has to run before the next line, which reads whether cbMaxSize is enabled.
    UpdateControls();
    cbMaxSize->setChecked(maxSize && cbMaxSize->isEnabled());
  }
  if (cbUseScale->isEnabled()) {
    cbUseScale->setChecked(useScale);
    seScale->setValue(scale);
  }
  cbUnsigned->setChecked(cbUnsigned->isEnabled() && my->Flags.Has(TMyFieldFlag::myffUnsigned));
  UpdateControls();
}

void TfmMyEditDataTypeMap::SaveRule(TCoreFieldMap& rule) const {
  TfmEditDataTypeMap::SaveRule(rule);
  auto* my = dynamic_cast<TMyFieldMap*>(&rule);
  if (!my) return;
  my->MyFieldType = StrToMyFieldType(cbDestType->currentText().toStdString());
  // Works from the flags the rule already has and changes UNSIGNED alone.
  my->Flags = cbUnsigned->isEnabled() && cbUnsigned->isChecked() ? my->Flags.With(TMyFieldFlag::myffUnsigned)
                                                                 : my->Flags.Without(TMyFieldFlag::myffUnsigned);
}
