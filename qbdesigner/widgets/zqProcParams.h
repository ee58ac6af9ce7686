#pragma once
// TzqProcedureParams: the "Edit Procedure Parameter Values" dialog, asked when a procedure
// is added as a data source: the procedure's name with an edit for the argument list
// between its brackets; the dialog widens for long names. On OK the call text is the name,
// "(", the arguments and ")". UI thread only.
#include <QDialog>
#include <memory>
#include <string>

#include "zqQBPropsModels.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TzqQBLocalizerForm;
class TzqQueryBuilderWidget;

class TzqProcedureParams : public QDialog {
  Q_OBJECT
 public:
  explicit TzqProcedureParams(QWidget* parent = nullptr);
  ~TzqProcedureParams() override;
  // Shows the dialog for the procedure; the modal result.
  int Execute(const std::string& procedureName);
  std::string GetCallText() const;

  QLabel *lPrompt, *lProcName, *lProcBracket;
  QLineEdit* eParams;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  void LayOut();
  std::unique_ptr<TzqProcedureParamsModel> FModel;
};

// The parameters dialog as the query builder widget asks for it: true on OK with the call.
bool ExecuteProcedureParams(TzqQueryBuilderWidget* builder, const std::string& procedureName, std::string& callText);
