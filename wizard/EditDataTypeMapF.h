#pragma once
// TfmEditDataTypeMap: the modal dialog that edits one rule of the convertor's data type
// map: the source type it matches (read-only), the target type, and whether the rule sets
// its own size (or the largest size) and scale instead of taking the source column's.
// TfmMyEditDataTypeMap (MyEditDataTypeMapF.h) adds the MySQL type list and UNSIGNED. The
// wizard's type mapping page opens it for a rule. UI thread only.
#include <functional>
#include <memory>

#include "BaseF.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QGridLayout;
class TCoreFieldMap;
class TMetaDatabase;

class TfmEditDataTypeMap : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmEditDataTypeMap(QWidget* parent = nullptr);

  QLineEdit* edSourceType;
  QLabel* laDestType;
  QComboBox* cbDestType;
  QCheckBox* cbUseSize;
  QLabel* laSize;
  QSpinBox* seSize;
  QCheckBox* cbMaxSize;
  QCheckBox* cbUseScale;
  QLabel* laScale;
  QSpinBox* seScale;

  // The dialog of the class the factory makes, for the rule and the target database: true
  // when OK saved the controls into the rule. The dialog is freed in every case.
  using TFactory = std::function<std::unique_ptr<TfmEditDataTypeMap>(QWidget* parent)>;
  static bool Execute(const TFactory& dialogClass, TCoreFieldMap& rule, TMetaDatabase* database,
                      QWidget* parent = nullptr);

  virtual void LoadRule(const TCoreFieldMap& rule);
  virtual void SaveRule(TCoreFieldMap& rule) const;
  virtual void FillTypes(TMetaDatabase* database);
  TMetaDatabase* Database() const { return FDatabase; }
  // The enable rules of the size and scale fields and of OK.
  void UpdateControls();

 protected:
  virtual bool TypeChosen() const;
  QGridLayout* FGrid;
  TMetaDatabase* FDatabase = nullptr;
};
