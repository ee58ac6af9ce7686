// Tarvosk: the migration wizard. Arguments: an optional project file to load;
// "--language FILE.lng" to show the forms in a language; "--screenshots DIR" to write a
// picture of every page and dialog into DIR and end.
#include <QStringList>
#include <cstdio>
#include <exception>

#include "BaseAppConsts.h"
#include "BaseDM.h"
#include "LogFunx.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "Screenshots.h"
#include "VersionInfo.h"
#include "WizardApplication.h"
#include "WizardF.h"
#include "WizardScreenshots.h"

int main(int argc, char** argv) {
  SetVersionResource({{"FileVersion", TV_PROGRAM_VERSION}, {"ProductName", "Tarvosk"}});
  TApplication app(argc, argv);
  SetAppConstsClass(&TMyAppConsts::Instance());
  ApplyApplicationTitle();
  int result = 0;
  try {
    InitMyEngine();
    QStringList args = app.arguments();
    args.removeFirst();
    const std::optional<QString> screenshots = TScreenshotSession::TakeDirectoryArgument(args);
    const std::optional<QString> language = TakeLanguageArgument(args);
    TdmBase& dm = TdmBase::Instance();
    TdmGlobal::Instance();
    if (language) dm.SelectLanguageFile(language->toStdString());
    if (screenshots) {
      const QStringList files = WriteWizardScreenshots(*screenshots);
      std::printf("%lld pictures written into %s\n", static_cast<long long>(files.size()),
                  screenshots->toStdString().c_str());
    } else {
      std::vector<std::string> arguments;
      for (const QString& a : args) arguments.push_back(a.toStdString());
      std::unique_ptr<TfmMyWizard> form = TfmMyWizard::Create(arguments);
      form->show();
      result = app.exec();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Tarvosk: %s\n", e.what());
    result = 1;
  }
  DoneMyEngine();
  return result;
}
