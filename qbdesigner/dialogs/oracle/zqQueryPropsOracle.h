#pragma once
// TzqQueryPropsOracleForm: the "Query Properties" dialog of an Oracle SELECT block, in which
// the user of the visual designer picks its select mode (Default, DISTINCT, ALL, UNIQUE); a
// thin view over TzqQueryPropsOracleModel. TzqQueryPropsOracleDialog is the properties form the
// query model opens for a union member when the syntax provider is Oracle's; this library
// registers it at start-up (RegisterOracleQueryPropertiesForm does it again, for a program
// that wants to be sure). UI thread only.
#include <QDialog>
#include <memory>

#include "zqQBLocalizer.h"
#include "zqQBPropertiesForms.h"
#include "zqQueryPropsOracleModel.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;
class TzqQBLocalizerForm;

class TzqQueryPropsOracleForm : public QDialog {
  Q_OBJECT
 public:
  // Its localizer follows the manager's current language.
  explicit TzqQueryPropsOracleForm(QWidget* parent = nullptr, TzqQBLanguageManager& manager = GetQBLanguageManager());
  ~TzqQueryPropsOracleForm() override;

  // Checks the button of the model's choice and fits the height to the two panels.
  void LoadProperties(const TzqQueryPropsOracleModel& model);
  // The checked button's choice, tested as DISTINCT, ALL, UNIQUE, else the default.
  void SaveProperties(TzqQueryPropsOracleModel& model) const;

  QWidget *pButtons, *pSelectType;
  QPushButton *bOk, *bCancel;
  QGroupBox* gbSelectType;
  QRadioButton *rbNone, *rbDistinct, *rbAll, *rbUnique;
  TzqQBLocalizerForm* Localizer;
};

class TzqQueryPropsOracleDialog : public TzqQBPropertiesForm {
 public:
  // For a union member: shows the dialog over the builder's window through the dialog service; on OK gives the member's
  // SELECT block the chosen mode and answers true. Any other object: false.
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};

// Registers the dialog for union members of queries in the Oracle dialect.
void RegisterOracleQueryPropertiesForm();
