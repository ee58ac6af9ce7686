#pragma once
// The task scheduler's options, shared by the service and the agent: the XML options in
// "config.xml" of the scheduler's data folder (TSchedulerXmlOptions), and the registry
// options of older versions (TSchedulerOptions), read once to take over an older
// installation. The service engine reads the file when it opens and writes it when it
// closes; the agent does the same. Plain objects, one thread at a time.
#include <cstdint>
#include <string>

#include "StoringClasses.h"
#include "XMLStorage.h"

class TSchedulerXmlOptions : public TXMLStorage {
 public:
  // The defaults; DataDir is the scheduler's data folder with a trailing "/".
  TSchedulerXmlOptions();
  std::string ClassName() const override { return "TSchedulerXmlOptions"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();

  bool NoticeOnMinimize = true;
  bool ConfirmExit = true;
  std::string DataDir;  // folder of the task database
  bool MinimizeToTrayOnStartup = true;
  bool PauseScheduler = false;  // taken over from older versions, not acted upon
  int32_t MaxActivityItems = 100;
  int32_t MaxLogItems = 100;
};

// The settings of older versions under HKEY_CURRENT_USER, in the scheduler's registry key.
class TSchedulerOptions : public TRegStoringComponent {
 public:
  // The defaults of the XML options, RunAsService false, key set to the scheduler's.
  TSchedulerOptions();
  std::string ClassName() const override { return "TSchedulerOptions"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();

  bool NoticeOnMinimize = true;
  bool ConfirmExit = true;
  std::string DataDir;
  bool MinimizeToTrayOnStartup = true;
  bool PauseScheduler = false;
  bool RunAsService = false;
};

// The scheduler's data folder (no trailing "/") and its options file in it.
std::string SchedulerDataDir();
std::string SchedulerConfigFileName();
