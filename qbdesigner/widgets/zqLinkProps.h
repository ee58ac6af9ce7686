#pragma once
// TzqLinkPropsForm: the "Link Properties" dialog of a link between two data sources: which
// side keeps all its rows (left, right or full outer join) and the join condition as SQL
// text. It edits a TzqLinkPropsModel; OK is taken only when the condition parses (else the
// message says what was wrong and the dialog stays open) and then saves everything at once;
// Cancel changes nothing. TzqLinkPropsDialog is the properties form the model opens for a
// link. UI thread only.
#include <QDialog>
#include <memory>

#include "zqQBPropertiesForms.h"
#include "zqQBPropsModels.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TzqLink;
class TzqQBLocalizerForm;

class TzqLinkPropsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TzqLinkPropsForm(TzqLink& link, QWidget* parent = nullptr);
  ~TzqLinkPropsForm() override;
  TzqLinkPropsModel& Model() const { return *FModel; }
  // OK: the condition must parse; the message of a bad one keeps the dialog open.
  void accept() override;

  QWidget *pObjects, *pLeftObj, *pRightObj, *pExpression, *pButtons;
  QLineEdit *eLeftObj, *eRightObj, *eExpression;
  QCheckBox *cbAllFromLeft, *cbAllFromRight;
  QPushButton *bOk, *bCancel;
  TzqQBLocalizerForm* Localizer;

 private:
  void ShowBoxes();
  std::unique_ptr<TzqLinkPropsModel> FModel;
};

class TzqLinkPropsDialog : public TzqQBPropertiesForm {
 public:
  bool Execute(TzqQueryBuilderControlOwner& object, TzqSQLContext& context) override;
};
