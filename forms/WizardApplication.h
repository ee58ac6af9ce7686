#pragma once
// TApplication: the program's application object. An exception that escapes an event
// handler is written to the debug log and shown in an error dialog, and the program goes
// on (Qt itself must never see an exception). UI thread only.
#include <QApplication>
#include <optional>
#include <string>

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception with the application's standard display (an error dialog) after
// writing it to the debug log.
void ShowApplicationException(const std::exception& e);

// Takes "--language FILE" (or "--language=FILE") out of the arguments; nullopt when
// absent. Raises std::runtime_error when the switch has no file.
std::optional<QString> TakeLanguageArgument(QStringList& args);
