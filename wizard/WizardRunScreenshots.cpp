/*
 * Takes the pictures of a run by putting its own dialog service in place, so that dialogs which
 * would wait for a user are shown, saved under a queued name and closed at once.
 * WriteRunScreenshots first tries a real Finish and then photographs the log page. A progress
 * window fed by hand follows, with no engine behind it, and then three dialogs opened directly.
 * The names are queued before the code that opens the dialogs, in the order in which they will
 * appear.
 */
#include "WizardRunScreenshots.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <cstdio>
#include <deque>

#include "BaseOptions.h"
#include "CreateShortcutOnDesktopF.h"
#include "DialogService.h"
#include "ImportProgressF.h"
#include "MigrateOptions.h"
#include "MsgDialogs.h"
#include "Screenshots.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "WizardF.h"
#include "WizardRun.h"

namespace {

// Photographs each dialog under the next name of its list and closes it with its result;
// file dialogs are cancelled.
class TNamedDialogs : public TScreenshotDialogs {
 public:
  // Takes over as the dialog service on construction and keeps the previous one for the
  // destructor. Two of these must therefore end in the reverse order of their start.
  explicit TNamedDialogs(TScreenshotSession& session)
      : TScreenshotDialogs(session), FSession(session), FPrevious(SetDialogService(this)) {}
  ~TNamedDialogs() override { SetDialogService(FPrevious); }
  void Then(const QString& name, int result) { FNext.push_back({name, result}); }
  int Exec(QDialog& dialog) override {
    // The entry is copied, so removing it from the queue is harmless to name and result. A dialog
    // beyond the queue is saved under its object name and closed with 0.
    const auto [name, result] = FNext.empty() ? std::pair<QString, int>{dialog.objectName(), 0} : FNext.front();
    if (!FNext.empty()) FNext.pop_front();
    dialog.show();
    FSession.Save(dialog, name);
    // The progress window closes only through its Close button.
    if (auto* progress = dynamic_cast<TfmProgress*>(&dialog); progress && progress->Finished())
      progress->bStop->click();
    else
      dialog.done(result);
    // The caller gets the queued result even where the Close button was clicked instead of calling
    // done.
    return result;
  }

 private:
  TScreenshotSession& FSession;
  TDialogService* FPrevious;
  std::deque<std::pair<QString, int>> FNext;
};

// One window carries all three pictures, so each stage builds on the counters, tasks and errors
// left by the one before; moving a call changes the later pictures too.
void WriteRunInProgress(TScreenshotSession& session) {
  TfmImportProgress window;
  window.SetShowUpdated(true);
  window.AddTask("Preparing...", 0);
  window.AddTask("Executing user SQL script on destination database...", 0);
  // A table name of 60 characters: the window keeps its size and shortens it.
  const std::string archive = "orders_of_the_northern_warehouse_archive_from_2019_to_2024q4";
  // With the 60-character name the caption comes to 18 + 60 + 4 + 60 + 3 = 145 characters.
  for (const std::string& table : {std::string("customers"), archive, std::string("order_lines")})
    window.AddTask(Format("Copying data from %s to %s...", table, table), 1);
  window.AddTask("Completion...", 0);
  window.Progress(1, 3);
  window.Progress(15, 1);
  window.Progress(15, 1);
  window.ProgressText(3, "Copying data from customers to customers...");
  window.Progress(100, 91);
  // The figures have to add up as in a real run: 88 inserted and 3 updated make 91 processed, none
  // failed.
  window.SetRecordsProcessed(91);
  window.SetRecordsInserted(88);
  window.SetRecordsUpdated(3);
  window.Progress(107);
  window.Progress(15, 1);
  window.Progress(2, -1);
  window.Progress(100, 830);
  window.SetOperation("Loading data...");
  // Here 399 inserted, 12 updated and 1 failed make 412.
  window.SetRecordsProcessed(412);
  window.SetRecordsInserted(399);
  window.SetRecordsUpdated(12);
  window.SetRecordsFailed(1);
  window.ProgressText(16, "Row 10305: Duplicate entry '10305' for key 'PRIMARY'");
  window.ShowPage(false);
  window.Progress(106);
  session.Save(window, "fmImportProgress-running");
  window.ShowPage(true);
  session.Save(window, "fmImportProgress-errors");
  // "Rollback" at the failed row: the destination holds none of the run's rows.
  window.SetRecordsInserted(0);
  window.SetRecordsUpdated(0);
  // The 399 + 12 rows taken back join the 1 that failed, so failed equals the 412 processed, which
  // stays as it was.
  window.SetRecordsFailed(412);
  window.Progress(108, 91);
  window.Progress(14, 4);
  window.ProgressText(7, "Interrupted by user!");
  window.ShowPage(false);
  session.Save(window, "fmImportProgress-rolled-back");
}

}  // namespace

void WriteRunScreenshots(TfmMyWizard& form, TScreenshotSession& session, const QString& folder) {
  TBaseWizardModel& model = form.Model();
  // Page numbers count from 1 with two digits: index 8 gives "wizard-09-" and the page's name.
  const QString finishName =
      QString("wizard-%1-%2").arg(form.IndexOfPage(kFinishPage) + 1, 2, 10, QChar('0')).arg(kFinishPage);
  bool ran = false;
  if (model.IsActive(kSummaryPage) && form.WizardModel().SourceDatabase()) {
    // Lives only for this block, so names left over from a run that failed early cannot slip onto
    // the dialogs photographed later.
    TNamedDialogs dialogs(session);
    dialogs.Then("message-run-summary", 1);
    dialogs.Then("fmImportProgress", 1);
    // The tour writes nothing into the user's folders: no automatic detailed log.
    const bool ask = model.Options().AskSaveProject;
    // A save question would also take the next queued name and shift the pictures after it.
    model.Options().AskSaveProject = false;
    auto* options = dynamic_cast<TMigrateOptions*>(&model.Options());
    const bool autoLog = options && options->EnableAutoLogSaving;
    // When the options are of another type the pointer is null and this setting is left alone,
    // here and below.
    if (options) options->EnableAutoLogSaving = false;
    try {
      model.Finish();
      ran = true;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Tarvosk: the picture tour shows the run log without a run: %s\n", e.what());
    }
    // Placed after the catch, so the user's settings come back whether Finish returned or threw.
    model.Options().AskSaveProject = ask;
    if (options) options->EnableAutoLogSaving = autoLog;
  }
  model.SetActiveIndex(form.IndexOfPage(kFinishPage));
  // Also replaces whatever a failed run had already written to the log.
  if (!ran) form.meTransferDataLog->setPlainText("The run's log shows here once Finish starts the migration.");
  session.Save(form, finishName);

  WriteRunInProgress(session);
  TNamedDialogs dialogs(session);
  dialogs.Then("message-run-error", 101);
  // The decision returned is ignored; the call is made for its dialog, as is the confirmation
  // below.
  form.Run().EngineError("Row 10305 of orders: Duplicate entry '10305' for key 'PRIMARY'");
  dialogs.Then("message-stop-import", 0);
  ConfirmMessage(
      QString::fromStdString(NamedText("sStopImportQuestion", "Do you really want to abort the import process?")));
  dialogs.Then("fmCreateDesktopShortcut", 0);
  TfmCreateDesktopShortcut::ShowCreateShortcutDialog("", (folder + "/Order book.xml").toStdString(),
                                                     (folder + "/log.txt").toStdString(), &form);
}
