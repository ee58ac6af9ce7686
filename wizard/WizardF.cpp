#include "WizardF.h"

#include <QAction>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

#include "BaseAppConsts.h"
#include "MigrateOptions.h"
#include "OptionsF.h"
#include "TextFunx.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

TfmWizard::TfmWizard(std::unique_ptr<TWizardModel> model, QWidget* parent) : TfmBaseWizard(std::move(model), parent) {
  setObjectName("fmWizard");
  aLoadProject->setText("Load Data Import Project");
  aSaveProject->setText("Save Data Import Project...");
  SetMainMenuVisible(false);
}

void TfmWizard::InitPages() {
  TfmBaseWizard::InitPages();
  SetPageCaption(kFinishPage, "Transfer Data Log");
  auto* layout = static_cast<QVBoxLayout*>(tsFinish->layout());
  layout->setContentsMargins(16, 12, 16, 8);
  auto* label = new QLabel("Log:", tsFinish);
  label->setObjectName("laTransferDataLog");
  meTransferDataLog = new QTextEdit(tsFinish);
  meTransferDataLog->setObjectName("meTransferDataLog");
  meTransferDataLog->setReadOnly(true);
  layout->addWidget(label);
  layout->addWidget(meTransferDataLog, 1);
}

void TfmWizard::FillWelcomePage() {
  TfmBaseWizard::FillWelcomePage();
  const TBaseAppConsts& consts = AppConsts();
  laWelcomeHint->setText(Q(NamedTextFmt(
      "sWelcomeHint",
      "The %s allows you to import structure and data of tables from any database you can connect using ODBC "
      "driver or OLE DB Provider (SQL Server, Oracle, DB2, Informix, Access, PostgreSQL, MySQL, Interbase, Firebird, "
      "dBase files, Paradox files, etc) to %s.",
      consts.GetProductTitle(), consts.GetTargetDBMSName())));
}

void TfmWizard::ShowPreferences() {
  auto* options = dynamic_cast<TMigrateOptions*>(&Model().Options());
  if (!options) return;
  TfmOptions dialog(this);
  dialog.Execute(*options);
}

TfmMyWizard::TfmMyWizard(QWidget* parent) : TfmWizard(std::make_unique<TMyWizardModel>(), parent) {
  setObjectName("fmMyWizard");
}

void TfmMyWizard::InitPages() {
  TfmWizard::InitPages();
  TBaseWizardModel& model = Model();
  const std::pair<const char*, const char*> comments[] = {
      {kSummaryPage,
       "All required settings to copy data are successfully set. Please review the selections below and click the "
       "Finish button to start data transferring process."},
      {kFinishPage, "Transfer Data Log"},
  };
  for (const auto& [page, comment] : comments)
    if (const int index = model.IndexOfPage(page); index >= 0) model.Page(index).Comment = comment;
}

std::unique_ptr<TfmMyWizard> TfmMyWizard::Create(const std::vector<std::string>& arguments) {
  auto form = std::make_unique<TfmMyWizard>();
  form->SetArguments(arguments);
  form->FormCreate();
  return form;
}
