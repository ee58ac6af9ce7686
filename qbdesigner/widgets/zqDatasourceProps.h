#pragma once
// TzqDatasourcePropsForm: the "Datasource Properties" dialog: the object behind a data
// source (read only) and its alias. It edits a TzqDatasourcePropsModel and saves it on OK;
// Cancel changes nothing. TzqDatasourcePropsDialog is the properties form the model opens
// for a data source. UI thread only.
#include <QDialog>
#include <memory>

#include "zqQBPropertiesForms.h"
#include "zqQBPropsModels.h"

class QLineEdit;
class QPushButton;
class TzqDatasource;
class TzqQBLocalizerForm;

class TzqDatasourcePropsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TzqDatasourcePropsForm(TzqDatasource& datasource, QWidget* parent = nullptr);
  ~TzqDatasourcePropsForm() override;
  TzqDatasourcePropsModel& Model() const { return *FModel; }
  void accept() override;

  QWidget *pDatasource, *pButtons;
  QLineEdit *eObj, *eAlias;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  std::unique_ptr<TzqDatasourcePropsModel> FModel;
};

class TzqDatasourcePropsDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};
