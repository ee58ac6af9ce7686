/*
 * Sends modal windows through one replaceable service object and translates Windows-style filters
 * and extensions for Qt's file dialogs. DialogService() looks up the installed service on each
 * call and falls back to a built-in one, which turns Qt's empty results into nullopt. The
 * installed pointer is shared by all callers and not owned, so whoever installs a service must
 * keep it alive until it is replaced.
 */
#include "DialogService.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

// A bare name goes into InitialDir: "a.sql" with "/work" gives "/work/a.sql". A name holding "/"
// stays as it is and InitialDir is ignored.
QString StartPath(const TFileDialogRequest& request) {
  if (request.FileName.isEmpty()) return request.InitialDir;
  const QFileInfo info(request.FileName);
  if (request.FileName.contains('/') || request.InitialDir.isEmpty()) return request.FileName;
  return request.InitialDir + "/" + info.fileName();
}

class TQtDialogService : public TDialogService {
 public:
  int Exec(QDialog& dialog) override { return dialog.exec(); }

  std::optional<QString> OpenFileName(QWidget* parent, const TFileDialogRequest& request) override {
    const QString file =
        QFileDialog::getOpenFileName(parent, request.Title, StartPath(request), QtFileFilter(request.Filter));
    if (file.isEmpty()) return std::nullopt;
    return file;
  }

  std::optional<QString> SaveFileName(QWidget* parent, const TFileDialogRequest& request) override {
    QFileDialog dialog(parent, request.Title, StartPath(request), QtFileFilter(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QString suffix = request.DefaultExt;
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (!request.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.FileName.isEmpty()) dialog.selectFile(StartPath(request));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
  }

  std::optional<QString> ExistingDirectory(QWidget* parent, const QString& title, const QString& initialDir) override {
    const QString dir = QFileDialog::getExistingDirectory(parent, title, initialDir);
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  }

  bool OpenUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl::fromUserInput(url)); }
};

TDialogService* gInstalled = nullptr;

}  // namespace

TDialogService& DialogService() {
  static TQtDialogService defaultService;
  return gInstalled ? *gInstalled : defaultService;
}

// A null result means the default was in use; handing the result back restores it, so nested
// installs must be undone in reverse order.
TDialogService* SetDialogService(TDialogService* service) {
  TDialogService* previous = gInstalled;
  gInstalled = service;
  return previous;
}

QString QtFileFilter(const QString& windowsFilter) {
  const QStringList parts = windowsFilter.split('|');
  QStringList filters;
  // Parts are read in pairs; a last part without a partner is dropped, so an empty filter gives an
  // empty result.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      // As a plain wildcard "*.*" would miss names without a dot.
      if (p == "*.*") p = "*";
    }
    const QString patternText = patterns.join(' ');
    // Qt reads the pattern from the last brackets of the description.
    const int open = description.lastIndexOf('(');
    if (open >= 0 && description.endsWith(')')) description = description.left(open).trimmed();
    // One arg() call fills both places at once, so a "%2" inside the description is not replaced.
    filters << QString("%1 (%2)").arg(description, patternText);
  }
  return filters.join(";;");
}

QString WithDefaultExtension(const QString& fileName, const QString& defaultExt) {
  if (fileName.isEmpty() || defaultExt.isEmpty()) return fileName;
  const QFileInfo info(fileName);
  if (!info.suffix().isEmpty()) return fileName;
  return defaultExt.startsWith('.') ? fileName + defaultExt : fileName + "." + defaultExt;
}
