#pragma once
// TEventLog: the scheduler programs' plain text log. Each message becomes one line
// "<yyyy-mm-dd hh:nn:ss>    <Info:    |Warning: |Error:   ><message>" + CR LF in the log file
// (UTF-8, owner-only, opened and closed for every line so that it can be read, copied or
// deleted at any time), and is handed to every listener. A program run's first line comes
// after three lines of 55 dashes. A file that has reached the size limit is moved to the
// same name with the extension ".old" (replacing an older one) before the next line.
// A line that cannot be written is lost; the listeners still get the message.
//
// Safe from any thread: one lock serialises the messages, and the file write and the
// listener calls of one message end before the next begins. Listeners run on the logging
// thread with that lock held: they must return at once and must not log or add or remove
// listeners themselves. After RemoveListener returns, the listener is never called again.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

enum class TMsgType : uint8_t { mtInfo, mtWarning, mtError };
enum class TMsgSignificance : uint8_t { msLow, msMedium, msHigh };

using TCustomLogMsgProc = std::function<void(const std::string& msg, TMsgType type, TMsgSignificance significance)>;

class TEventLog {
 public:
  using TListenerId = uint64_t;

  TEventLog() = default;
  TEventLog(const TEventLog&) = delete;
  TEventLog& operator=(const TEventLog&) = delete;

  // Ignores an empty name. Otherwise creates the file's folder with its missing parents
  // (owner-only), keeps the name and arms the separator for the next line.
  void SetFileName(const std::string& fileName);
  std::string FileName() const;
  // The size at which the file is moved aside, in KB (10240); 0 or less: never.
  void SetSizeLimitKB(int32_t kb);
  int32_t SizeLimitKB() const;

  // Appends the listener; the list grows as needed. The id removes it again.
  TListenerId AddListener(TCustomLogMsgProc listener);
  // Removes the listener: the last one takes its place, so the order of the rest may change.
  // An unknown id is ignored.
  void RemoveListener(TListenerId id);
  int ListenerCount() const;

  void LogMsg(const std::string& msg, TMsgType type, TMsgSignificance significance);
  void LogInfo(const std::string& msg, TMsgSignificance significance = TMsgSignificance::msLow) {
    LogMsg(msg, TMsgType::mtInfo, significance);
  }
  void LogError(const std::string& msg, TMsgSignificance significance = TMsgSignificance::msHigh) {
    LogMsg(msg, TMsgType::mtError, significance);
  }
  // Nothing to do: every line is closed when written. Called before the log is freed.
  void Close() {}

 private:
  void WriteToFile(const std::string& line);

  struct TListener {
    TListenerId Id;
    TCustomLogMsgProc Proc;
  };
  mutable std::mutex FLock;
  std::string FFileName;
  bool FSeparatorPending = false;
  std::vector<TListener> FListeners;
  TListenerId FNextId = 1;
  int32_t FSizeLimitKB = 10240;
};

// The process-wide event log of the running scheduler program.
TEventLog& EventLog();
