#pragma once
// TfmMyEditDataTypeMap: the data type map dialog of the MySQL target: the MySQL types the
// target server's version supports and the UNSIGNED attribute; choosing a type enables
// exactly the size, scale and UNSIGNED settings that type takes. UI thread only.
#include "EditDataTypeMapF.h"

class TfmMyEditDataTypeMap : public TfmEditDataTypeMap {
  Q_OBJECT
 public:
  explicit TfmMyEditDataTypeMap(QWidget* parent = nullptr);

  QCheckBox* cbUnsigned;

  void LoadRule(const TCoreFieldMap& rule) override;
  void SaveRule(TCoreFieldMap& rule) const override;
  void FillTypes(TMetaDatabase* database) override;
  // The chosen type changed: what it takes is enabled, what it does not is cleared.
  void DestTypeChanged();

 protected:
  bool TypeChosen() const override;
};

// The version the dialogs and texts answer for: the database's, or 5.7 when it has none.
int MyTargetVersionOf(const TMetaDatabase* database);
