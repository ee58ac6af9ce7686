/*
 * Turns messages into dated lines, appends them to a file and hands the bare message to the
 * listeners. LogMsg does both under FLock, the lock that also guards the file name, the size limit
 * and the listener list. Until SetFileName has been called with a name, messages reach the
 * listeners alone.
 */
#include "EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "DateTime.h"
#include "Folders.h"

namespace {
// The texts are padded to nine characters, so messages line up whatever their type.
const char* Prefix(TMsgType type) {
  switch (type) {
    case TMsgType::mtInfo:
      return "Info:    ";
    case TMsgType::mtWarning:
      return "Warning: ";
    case TMsgType::mtError:
      return "Error:   ";
  }
  return "";
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) return false;
    done += size_t(n);
  }
  return true;
}
}  // namespace

void TEventLog::SetFileName(const std::string& fileName) {
  if (fileName.empty()) return;
  const std::string dir = ExtractFileDir(fileName);
  // Done before the lock is taken, so that logging threads don't wait for the folder work.
  if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir, 0700);
  std::lock_guard<std::mutex> g(FLock);
  FFileName = fileName;
  FSeparatorPending = true;
}

std::string TEventLog::FileName() const {
  std::lock_guard<std::mutex> g(FLock);
  return FFileName;
}

void TEventLog::SetSizeLimitKB(int32_t kb) {
  std::lock_guard<std::mutex> g(FLock);
  FSizeLimitKB = kb;
}

int32_t TEventLog::SizeLimitKB() const {
  std::lock_guard<std::mutex> g(FLock);
  return FSizeLimitKB;
}

TEventLog::TListenerId TEventLog::AddListener(TCustomLogMsgProc listener) {
  std::lock_guard<std::mutex> g(FLock);
  // Ids count up and are not given out again, so an old id can't remove a later listener.
  const TListenerId id = FNextId++;
  FListeners.push_back({id, std::move(listener)});
  return id;
}

void TEventLog::RemoveListener(TListenerId id) {
  std::lock_guard<std::mutex> g(FLock);
  for (size_t i = 0; i < FListeners.size(); ++i)
    if (FListeners[i].Id == id) {
      // The check keeps the last entry from being moved onto itself.
      if (i + 1 != FListeners.size()) FListeners[i] = std::move(FListeners.back());
      FListeners.pop_back();
      return;
    }
}

int TEventLog::ListenerCount() const {
  std::lock_guard<std::mutex> g(FLock);
  return int(FListeners.size());
}

void TEventLog::LogMsg(const std::string& msg, TMsgType type, TMsgSignificance significance) {
  std::lock_guard<std::mutex> g(FLock);
  // The time is taken under the lock, so stamps are read in the order of the lines.
  WriteToFile(FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) + "    " + Prefix(type) + msg);
  // An empty function can be registered, and calling it would throw.
  for (const auto& l : FListeners)
    if (l.Proc) l.Proc(msg, type, significance);
}

// The caller must hold FLock.
void TEventLog::WriteToFile(const std::string& line) {
  if (FFileName.empty()) return;
  struct stat st {};
  // A file of 10485759 bytes still grows at the limit of 10240 KB; one of 10485760 is moved. The
  // 64-bit product can't overflow for large limits.
  if (FSizeLimitKB > 0 && stat(FFileName.c_str(), &st) == 0 && st.st_size >= int64_t(FSizeLimitKB) * 1024)
    std::rename(FFileName.c_str(), ChangeFileExt(FFileName, ".old").c_str());
  const int fd = open(FFileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text;
  if (FSeparatorPending) {
    for (int i = 0; i < 3; ++i) text += std::string(55, '-') + "\r\n";
  }
  text += line + "\r\n";
  // The separator stays armed after a failed write, so the next line that succeeds carries it.
  if (WriteAll(fd, text)) FSeparatorPending = false;
  close(fd);
}

TEventLog& EventLog() {
  static TEventLog log;
  return log;
}
