/*
 * Writes laid-out windows as PNG files, both for windows passed to TScreenshotSession::Save and
 * for dialogs caught by TScreenshotDialogs::Exec, which shows a dialog, runs the prepared step,
 * saves it through the session and closes it with the prepared result.
 */
#include "Screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>

std::optional<QString> TScreenshotSession::TakeDirectoryArgument(QStringList& args) {
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--screenshots") {
      if (i + 1 >= args.size() || args[i + 1].isEmpty())
        throw std::runtime_error("--screenshots needs the folder to write the pictures into");
      const QString dir = args[i + 1];
      // Takes the switch and its folder out together, so later argument handling sees neither.
      args.remove(i, 2);
      return dir;
    }
    if (args[i].startsWith("--screenshots=")) {
      const QString dir = args[i].mid(QString("--screenshots=").size());
      if (dir.isEmpty()) throw std::runtime_error("--screenshots needs the folder to write the pictures into");
      args.removeAt(i);
      return dir;
    }
  }
  return std::nullopt;
}

// Made absolute so that a later change of the working directory doesn't move the output.
TScreenshotSession::TScreenshotSession(const QString& dir) : FDir(QDir(dir).absolutePath()) {
  if (!QDir().mkpath(FDir)) throw std::runtime_error("cannot create the screenshot folder " + FDir.toStdString());
}

QString TScreenshotSession::Save(QWidget& window, const QString& name) {
  const bool wasHidden = !window.isVisible();
  if (wasHidden) window.show();
  window.ensurePolished();
  // Two rounds: the first lays out, the second paints what the layout moved.
  for (int i = 0; i < 2; ++i) QApplication::processEvents();
  const QPixmap picture = window.grab();
  const QString file = FDir + "/" + name + ".png";
  if (!picture.save(file, "PNG")) throw std::runtime_error("cannot write the screenshot " + file.toStdString());
  FWritten << file;
  if (wasHidden) window.hide();
  return file;
}

int TScreenshotDialogs::Exec(QDialog& dialog) {
  ++FCount;
  QString name = FNextName;
  // FCount also counts named dialogs, so an unnamed one after a named one becomes "dialog-2".
  if (name.isEmpty()) name = dialog.objectName().isEmpty() ? QString("dialog-%1").arg(FCount) : dialog.objectName();
  const int result = FNextResult;
  const std::function<void(QDialog&)> prepare = std::move(FPrepare);
  // Cleared before prepare runs: the prepared values serve one dialog, and prepare may call Next
  // for the following one.
  FNextName.clear();
  FNextResult = 0;
  FPrepare = nullptr;
  dialog.show();
  if (prepare) prepare(dialog);
  FSession.Save(dialog, name);
  dialog.done(result);
  return result;
}
