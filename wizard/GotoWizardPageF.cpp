/*
 * Asks which wizard page to open after a project load and hands back the chosen index. The
 * constructor builds the fixed widgets once; Execute fills the model, adds a radio button for each
 * entry and runs the dialog modally. Clicks write Model.Selected, which decides both whether aOK
 * is enabled and what Execute returns, so the widgets hold no selection logic of their own.
 */
#include "GotoWizardPageF.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DialogService.h"
#include "TextFunx.h"

void TGotoWizardPageModel::Init(const std::string& fileName, const std::vector<TGotoPageEntry>& entries) {
  ProjectLoadedText = NamedTextFmt("sProjectLoadedSuccessfullyGoTo",
                                   "Project file %s has been successfully loaded.\r\nNow you are able to go to any "
                                   "Wizard page to view and modify the Project options and start the export process.",
                                   fileName);
  Entries = entries;
  // No entry is preselected, so OkEnabled stays false until a radio button is clicked.
  Selected = -1;
}

TfmGotoWizardPage::TfmGotoWizardPage(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmGotoWizardPage");
  setWindowTitle("Go to Wizard Page");
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(16, 12, 16, 8);
  laProjectLoaded = new QLabel(paDialog);
  laProjectLoaded->setObjectName("laProjectLoaded");
  laProjectLoaded->setWordWrap(true);
  laProjectLoaded->setTextFormat(Qt::PlainText);
  laSpecPage = new QLabel("Specify Wizard Page you wish to go to:", paDialog);
  laSpecPage->setObjectName("laSpecPage");
  paPages = new QWidget(paDialog);
  paPages->setObjectName("paPages");
  new QVBoxLayout(paPages);
  cbDontShowAgain = new QCheckBox("Do not show this dialog again", paDialog);
  cbDontShowAgain->setObjectName("cbDontShowAgain");
  // Stays hidden and unchecked here, yet Execute still reads its state into dontShowAgain.
  cbDontShowAgain->setVisible(false);
  layout->addWidget(laProjectLoaded);
  layout->addSpacing(8);
  layout->addWidget(laSpecPage);
  layout->addWidget(paPages);
  layout->addStretch(1);
  layout->addWidget(cbDontShowAgain);
  setFixedWidth(480);
}

bool TfmGotoWizardPage::Execute(const std::string& fileName, const std::vector<TGotoPageEntry>& entries, int& index,
                                bool& dontShowAgain) {
  Model.Init(fileName, entries);
  QString text = QString::fromStdString(Model.ProjectLoadedText);
  // The model's text breaks its lines with CR LF; the label needs only the LF.
  text.replace("\r\n", "\n");
  laProjectLoaded->setText(text);
  auto* pages = static_cast<QVBoxLayout*>(paPages->layout());
  pages->setContentsMargins(16, 8, 16, 8);
  // Button height plus spacing aims at the 30 pixels per entry that DialogHeight counts on: a 20
  // pixel button gets 10 between rows, a 28 pixel one gets the minimum of 4.
  pages->setSpacing(30 - QRadioButton().sizeHint().height() > 4 ? 30 - QRadioButton().sizeHint().height() : 4);
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    auto* radio = new QRadioButton(QString::fromStdString(entries[i].Caption), paPages);
    radio->setObjectName(QString("rbPage%1").arg(i));
    pages->addWidget(radio);
    Radios.push_back(radio);
    // The index is captured by value, so each button keeps its own. The clicked signal does not
    // fire on setChecked, so checking a button from code leaves Model.Selected unchanged.
    connect(radio, &QRadioButton::clicked, this, [this, i] {
      Model.Selected = i;
      aOK->setEnabled(Model.OkEnabled());
    });
  }
  aOK->setEnabled(Model.OkEnabled());
  adjustSize();
  // Three entries give 8 + 90 + 200 = 298; a taller size hint, say from a long wrapped file name,
  // wins.
  setMinimumHeight(std::max(Model.DialogHeight(), sizeHint().height()));
  const int result = DialogService().Exec(*this);
  dontShowAgain = cbDontShowAgain->isChecked();
  // The index is set on both paths, so the caller never keeps a stale one: a page on acceptance,
  // -1 otherwise.
  if (result == 1 && Model.Selected >= 0) {
    index = Model.Selected;
    return true;
  }
  index = -1;
  return false;
}
