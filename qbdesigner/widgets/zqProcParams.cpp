/*
 * Asks for the argument list of one procedure and builds the call text from it. The controls are
 * placed by hand in LayOut, which has to run again whenever the name label changes. Execute makes
 * a new model for its procedure and shows the dialog; GetCallText then reads the edit through that
 * model, so it belongs after Execute.
 */
#include "zqProcParams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "DialogService.h"
#include "zqQBLocalizerForm.h"
#include "zqQBWidget.h"

// Execute replaces both this model and the label text, so the name given here serves only the
// first layout.
TzqProcedureParams::TzqProcedureParams(QWidget* parent)
    : QDialog(parent), FModel(std::make_unique<TzqProcedureParamsModel>("fn_ord")) {
  setObjectName("TzqProcedureParams");
  setWindowTitle("Edit Procedure Parameter Values");
  lPrompt = new QLabel("Edit parameter values for selected procedure:", this);
  lPrompt->setObjectName("lPrompt");
  QFont bold = font();
  bold.setBold(true);
  lProcName = new QLabel("fn_ord(", this);
  lProcName->setObjectName("lProcName");
  lProcName->setFont(bold);
  eParams = new QLineEdit(this);
  eParams->setObjectName("eParams");
  lProcBracket = new QLabel(")", this);
  lProcBracket->setObjectName("lProcBracket");
  lProcBracket->setFont(bold);
  bOk = new QPushButton("OK", this);
  bOk->setObjectName("bOk");
  bOk->setDefault(true);
  bCancel = new QPushButton("Cancel", this);
  bCancel->setObjectName("bCancel");
  connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText("Caption,lPrompt.Caption,bOk.Caption,bCancel.Caption");
  Localizer->Loaded();
  LayOut();
}

TzqProcedureParams::~TzqProcedureParams() = default;

// The labels size to their captions: the edit follows the name and the bracket the edit.
void TzqProcedureParams::LayOut() {
  // The edit and the bold labels share one row as high as the taller of them; the labels are
  // centred in it.
  const int line = std::max(eParams->sizeHint().height(), lProcName->sizeHint().height());
  lPrompt->adjustSize();
  lPrompt->move(9, 9);
  lProcName->adjustSize();
  // QRect::bottom is the last row inside the label: a prompt 20 high at 9 ends at 28, so the row
  // starts at 38.
  const int y = lPrompt->geometry().bottom() + 10;
  lProcName->move(9, y + (line - lProcName->height()) / 2);
  eParams->setGeometry(lProcName->x() + lProcName->width() + 4, y, 209, line);
  lProcBracket->adjustSize();
  lProcBracket->move(eParams->x() + eParams->width() + 4, y + (line - lProcBracket->height()) / 2);
  // The widest need wins. A name 50 wide puts the edit at 63 and the bracket at 276; with a
  // bracket 5 wide that asks for 301, above the minimum of 297.
  const int width = std::max({lProcBracket->x() + lProcBracket->width() + 20, lPrompt->width() + 18, 297});
  const int buttonsTop = y + line + 14;
  const QSize button = bOk->sizeHint().expandedTo(bCancel->sizeHint());
  // Buttons are placed from the right edge, so Cancel must be set before OK, which reads its x.
  bCancel->setGeometry(width - 9 - button.width(), buttonsTop, button.width(), button.height());
  bOk->setGeometry(bCancel->x() - 6 - button.width(), buttonsTop, button.width(), button.height());
  setFixedSize(width, buttonsTop + button.height() + 9);
}

int TzqProcedureParams::Execute(const std::string& procedureName) {
  // A new model and a cleared edit keep the arguments of an earlier call out of this one.
  FModel = std::make_unique<TzqProcedureParamsModel>(procedureName);
  lProcName->setText(QString::fromStdString(procedureName) + "(");
  eParams->clear();
  LayOut();
  eParams->setFocus();
  return DialogService().Exec(*this);
}

std::string TzqProcedureParams::GetCallText() const {
  // The method is const, yet it updates the model: the constness of a unique_ptr does not reach
  // what it points to.
  FModel->Params = eParams->text().toStdString();
  return FModel->CallText();
}

bool ExecuteProcedureParams(TzqQueryBuilderWidget* builder, const std::string& procedureName, std::string& callText) {
  // Without a builder the dialog has no parent. On Cancel callText keeps the value it came with.
  TzqProcedureParams dialog(builder ? builder->window() : nullptr);
  if (dialog.Execute(procedureName) != QDialog::Accepted) return false;
  callText = dialog.GetCallText();
  return true;
}
