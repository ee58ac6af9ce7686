// Plannock <ProductID> <Project File>: asks the Corvane Task Scheduler Agent to open its
// task editor for a new task of the product (1 for Tarvosk) and the saved project, and
// waits until the user has closed it. Messages are shown in dialogs; the exit code is 0.
#include <QApplication>
#include <QDBusConnection>

#include "TaskDialogProgram.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  args.removeFirst();
  return RunPlannock(args, QDBusConnection::sessionBus());
}
