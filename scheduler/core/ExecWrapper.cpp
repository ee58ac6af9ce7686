/*
 * Runs a project through Execute and turns its numeric code into a task result, while DoWriteMsg
 * gathers the product's messages in FLog.
 */
#include "ExecWrapper.h"

TTaskResult TAppComExecWrapper::Run(const std::string& projectFile, const std::string& logFile, std::string& msg,
                                    std::string& log) {
  FLog.clear();
  std::string resultMsg;
  const int code = Execute(projectFile, logFile, resultMsg);
  TTaskResult result = TTaskResult::trNone;
  switch (code) {
    case 0:
      result = TTaskResult::trSuccess;
      break;
    case 1:
      result = TTaskResult::trFailure;
      break;
    case 2:
      result = TTaskResult::trErrors;
      break;
    case 3:
      result = TTaskResult::trAbort;
      break;
    default:
      break;
  }
  // Reached when Execute returns; if it throws, the caller's log and msg keep their old values.
  log = FLog;
  msg = resultMsg;
  return result;
}

void TAppComExecWrapper::DoWriteMsg(const std::string& msg) {
  if (!FLog.empty()) FLog += "\r\n";
  FLog += msg;
}
