/*
 * Turns exceptions that escape event handling into a log entry and a dialog, and takes the
 * language switch out of an argument list.
 */
#include "WizardApplication.h"

#include <stdexcept>

#include "LogFunx.h"
#include "MsgDialogs.h"

// QApplication keeps referring to argc and argv, so both must outlive this object.
TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void ShowApplicationException(const std::exception& e) {
  try {
    TLog::Write(std::string("Unhandled error: ") + e.what());
  } catch (const std::exception&) {
    // The message is still shown below.
  }
  ShowErrorMessage(QString::fromStdString(e.what()));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowApplicationException(e);
  }
  // Reached only after a caught exception; Qt is told that the event was not handled.
  return false;
}

std::optional<QString> TakeLanguageArgument(QStringList& args) {
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--language") {
      if (i + 1 >= args.size() || args[i + 1].isEmpty())
        throw std::runtime_error("--language needs the language file (.lng) to use");
      const QString file = args[i + 1];
      // Switch and file go together, and the search ends here: app --language de.lng x becomes app
      // x. An error leaves the list unchanged.
      args.remove(i, 2);
      return file;
    }
    if (args[i].startsWith("--language=")) {
      const QString file = args[i].mid(QString("--language=").size());
      if (file.isEmpty()) throw std::runtime_error("--language needs the language file (.lng) to use");
      args.removeAt(i);
      return file;
    }
  }
  return std::nullopt;
}
