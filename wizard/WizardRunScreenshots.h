#pragma once
// The run's share of the picture tour: Finish run for real over the tour's sample source
// (into the script file the tour's pages set), the summary message, the finished import
// progress window and the run log page; then a staged picture of a run in progress with
// a failed row, the run's error question, its stop question and the desktop shortcut
// dialog. UI thread only.
class QString;
class TfmMyWizard;
class TScreenshotSession;

// When the tour could not reach the summary page, the log page is shown without a run.
void WriteRunScreenshots(TfmMyWizard& form, TScreenshotSession& session, const QString& folder);
