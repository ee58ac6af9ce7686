/*
 * Gives both option objects their starting values and describes how they are stored. Each class
 * has a property table tying a stored name to a member, handed out through the virtual
 * Published(). Folders and registry key are asked for when an object is constructed, so the
 * environment must be set up before that. Five names appear in both tables; the two item limits
 * exist only in the XML options and RunAsService only in the registry ones.
 */
#include "SchedulerOptions.h"

#include "Folders.h"
#include "SchedulerAppConsts.h"

std::string SchedulerDataDir() {
  return TSchedulerAppConsts::Instance().GetDataDir();
}

std::string SchedulerConfigFileName() {
  return TSchedulerAppConsts::Instance().GetConfigFileName();
}

TSchedulerXmlOptions::TSchedulerXmlOptions() : DataDir(IncludeTrailingPathDelimiter(SchedulerDataDir())) {}

const TPropTable& TSchedulerXmlOptions::Props() {
  using T = TSchedulerXmlOptions;
  // Built on the first call and shared by all objects, since it holds pointers to members and no
  // values. The quoted names are the stored ones: changing one cuts off values saved earlier, and
  // a member without an entry is not stored.
  static const TPropTable t(nullptr, {
                                         Prop::Boolean<T>("NoticeOnMinimize", &T::NoticeOnMinimize),
                                         Prop::Boolean<T>("ConfirmExit", &T::ConfirmExit),
                                         Prop::String<T>("DataDir", &T::DataDir),
                                         Prop::Boolean<T>("MinimizeToTrayOnStartup", &T::MinimizeToTrayOnStartup),
                                         Prop::Boolean<T>("PauseScheduler", &T::PauseScheduler),
                                         Prop::Integer<T>("MaxActivityItems", &T::MaxActivityItems),
                                         Prop::Integer<T>("MaxLogItems", &T::MaxLogItems),
                                     });
  return t;
}

const TPropTable* TSchedulerXmlOptions::Published() const {
  return &Props();
}

TSchedulerOptions::TSchedulerOptions() : DataDir(IncludeTrailingPathDelimiter(SchedulerDataDir())) {
  SetRegistryKey(TSchedulerAppConsts::Instance().GetRegistryKey());
}

const TPropTable& TSchedulerOptions::Props() {
  using T = TSchedulerOptions;
  static const TPropTable t(nullptr, {
                                         Prop::Boolean<T>("NoticeOnMinimize", &T::NoticeOnMinimize),
                                         Prop::Boolean<T>("ConfirmExit", &T::ConfirmExit),
                                         Prop::String<T>("DataDir", &T::DataDir),
                                         Prop::Boolean<T>("MinimizeToTrayOnStartup", &T::MinimizeToTrayOnStartup),
                                         Prop::Boolean<T>("PauseScheduler", &T::PauseScheduler),
                                         Prop::Boolean<T>("RunAsService", &T::RunAsService),
                                     });
  return t;
}

const TPropTable* TSchedulerOptions::Published() const {
  return &Props();
}
