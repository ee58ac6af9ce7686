#pragma once
// Pictures of what the user sees: a program started with "--screenshots DIR" writes one
// PNG file per window and page into DIR (QWidget::grab of the laid-out window) and ends.
// TScreenshotDialogs stands in as the dialog service meanwhile, so that a dialog a form
// opens through the service is photographed and closed instead of waiting for a person.
// UI thread only.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "DialogService.h"

class QWidget;

class TScreenshotSession {
 public:
  // Takes "--screenshots DIR" (or "--screenshots=DIR") out of the arguments; nullopt when
  // absent. Raises std::runtime_error when the switch has no folder.
  static std::optional<QString> TakeDirectoryArgument(QStringList& args);

  // Creates the folder; raises std::runtime_error when it cannot.
  explicit TScreenshotSession(const QString& dir);
  // Shows the window when hidden, lets it lay out and paint, and writes DIR/<name>.png.
  // Raises std::runtime_error when the file cannot be written.
  QString Save(QWidget& window, const QString& name);
  const QStringList& Written() const { return FWritten; }
  const QString& Dir() const { return FDir; }

 private:
  QString FDir;
  QStringList FWritten;
};

// A dialog service that photographs every dialog run through it (named by the dialog's
// object name, else "dialog-N") and closes it with the result given to the next call
// (Rejected by default). File dialogs are answered with the next prepared name or cancel.
class TScreenshotDialogs : public TDialogService {
 public:
  explicit TScreenshotDialogs(TScreenshotSession& session) : FSession(session) {}
  // Name and result for the next dialog; prepare runs on the shown dialog before the
  // picture is taken (to focus an entry, say).
  void Next(const QString& name, int result = 0, std::function<void(QDialog&)> prepare = {}) {
    FNextName = name;
    FNextResult = result;
    FPrepare = std::move(prepare);
  }
  int Exec(QDialog& dialog) override;
  std::optional<QString> OpenFileName(QWidget*, const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> SaveFileName(QWidget*, const TFileDialogRequest&) override { return std::nullopt; }
  std::optional<QString> ExistingDirectory(QWidget*, const QString&, const QString&) override { return std::nullopt; }
  bool OpenUrl(const QString&) override { return true; }

 private:
  TScreenshotSession& FSession;
  QString FNextName;
  int FNextResult = 0;
  std::function<void(QDialog&)> FPrepare;
  int FCount = 0;
};
