#pragma once
// TzqQueryPropsOracleForm: the "Query Properties" dialog of an Oracle SELECT block, in which
// the user of the visual designer picks its select mode (Default, DISTINCT, ALL, UNIQUE); a
// thin view over TzqQueryPropsOracleModel. TzqQueryPropsOracleDialog is the properties form the
// query model opens for a union member when the syntax provider is Oracle's; this library
// registers it at start-up (RegisterOracleQueryPropertiesForm does it again, for a program
// that wants to be sure). UI thread only.
#include <memory>

#include "zqQBLocalizer.h"
#include "zqQBQueryPropsForm.h"
#include "zqQueryPropsOracleModel.h"

class QPushButton;
class TzqQBLocalizerForm;

class TzqQueryPropsOracleForm : public TzqQueryPropsFormBase {
  Q_OBJECT
 public:
  // A form over no block yet; its localizer follows the manager's current language.
  explicit TzqQueryPropsOracleForm(QWidget* parent = nullptr, TzqQBLanguageManager& manager = GetQBLanguageManager());
  // The form over the member's SELECT block, showing its mode; raises when it has none.
  TzqQueryPropsOracleForm(TzqUnionSubQuery& member, TzqSQLContext& context, QWidget* parent = nullptr);
  ~TzqQueryPropsOracleForm() override;

  // Checks the button of the model's choice and fits the height to the two panels.
  void LoadProperties(const TzqQueryPropsOracleModel& model);
  // The checked button's choice.
  void SaveProperties(TzqQueryPropsOracleModel& model);
  // Any choice is valid; Save gives the block the chosen mode.
  void Validate() override {}
  void Save() override;

  QWidget *pButtons, *pSelectType;
  QPushButton *bOk, *bCancel;
  QGroupBox* gbSelectType;
  QRadioButton *rbNone, *rbDistinct, *rbAll, *rbUnique;
  TzqQBLocalizerForm* Localizer;

 private:
  TzqQueryPropsOracleModel::TSelectType FSelectType = TzqQueryPropsOracleModel::stDefault;
  std::unique_ptr<TzqQueryPropsOracleModel> FModel;
  TzqSQLContext* FContext = nullptr;
};

// For a union member with a SELECT block: shows the dialog over the builder's window through
// the dialog service; on OK gives the block the chosen mode and answers true. Any other
// object: false.
class TzqQueryPropsOracleDialog : public TzqQueryPropsDialog {
 public:
  TzqQueryPropsOracleDialog();
};

// Registers the dialog for union members of queries in the Oracle dialect.
void RegisterOracleQueryPropertiesForm();
