#include "BaseConsoleProgram.h"

#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "BaseAppConsts.h"
#include "BaseOptions.h"
#include "Folders.h"
#include "LogFunx.h"
#include "Process.h"
#include "ProgramVersion.h"
#include "Stream.h"
#include "TextFunx.h"
#include "TextUtils.h"

std::vector<std::string> ProcessParameters() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string::size_type start = 0;
  while (start < all.size()) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::string ProgramFileNameOnly() {
  const std::string exe = ProgramFile();
  return ExtractFileName(exe);
}

namespace {
bool SameTextLocale(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && strcasecmp(a.c_str(), b) == 0;
}
}  // namespace

TBaseConsoleProgram::TBaseConsoleProgram() = default;

TBaseConsoleProgram::~TBaseConsoleProgram() = default;

TBaseOptions& TBaseConsoleProgram::Options() {
  if (!FOptions) FOptions = CreateOptions();
  return *FOptions;
}

void TBaseConsoleProgram::SetParameters(std::vector<std::string> params) {
  FParameters = std::move(params);
  FParametersSet = true;
}

const std::vector<std::string>& TBaseConsoleProgram::Parameters() {
  if (!FParametersSet) SetParameters(ProcessParameters());
  return FParameters;
}

int TBaseConsoleProgram::Run() {
  FResultMessage.clear();
  FLogError.clear();
  int result = 1;
  try {
    LoadOptions();
    ParseCommandLine();
    OpenLogFile();
    WriteBanner();
    if (FConsoleOutput && FShowHelp) {
      WriteConsole("");
      ShowUsage();
      result = 3;
    } else {
      result = Execute();
    }
  } catch (const std::exception& e) {
    // Every failure of the run, also one of a library that is not an Exception.
    result = 1;
    FResultMessage = MaskPasswords(e.what());
    WriteConsole(FResultMessage);
    WriteLog(FResultMessage);
  }
  if (!FLogError.empty()) {
    // The run went on without its log; its result says that the log is incomplete.
    if (result == 0 || result == 2) result = 1;
    FResultMessage += (FResultMessage.empty() ? "" : "\r\n") + FLogError;
  }
  CloseLogFile();
  if (FConsoleOutput) {
    if (FPause) {
      WriteConsole("");
      WriteConsole(NamedText("sPleasePressKey", "Press any key to continue . . ."));
      WaitForKey();
    }
    if (FOpenLog && !FLogFileName.empty() && FileExists(FLogFileName)) OpenLogFileWithShell();
  }
  return result;
}

void TBaseConsoleProgram::ParseCommandLine() {
  const auto& params = Parameters();
  FShowHelp = params.empty() || params[0] == "\\?" || params[0] == "\\h" || params[0] == "-h";
  for (const std::string& p : params) {
    if (SameTextLocale(p, "/P"))
      FPause = true;
    else if (SameTextLocale(p, "/A"))
      FAppendLog = true;
    else if (SameTextLocale(p, "/O"))
      FOpenLog = true;
    else if (p.compare(0, 5, "-log=") == 0)
      FLogFileName = p.substr(5);
  }
}

void TBaseConsoleProgram::OpenLogFile() {
  if (FLogFileName.empty()) return;
  // An existing file is emptied only once this run holds it, so that a log in use by
  // another run is left as it is.
  // The log is a regular file (or a character device such as /dev/null): a pipe, a socket,
  // a folder or a disk is refused before it is opened (a pipe would block the open or, once
  // full, the run for good), and again on the open file, which may have been replaced
  // meanwhile.
  const auto refuseNoFile = [this](const struct stat& st) {
    if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
      RaiseConsoleError("The log file \"" + ExpandFileName(FLogFileName) + "\" is not a regular file.");
  };
  struct stat st {};
  const bool exists = ::stat(FLogFileName.c_str(), &st) == 0;
  if (exists) refuseNoFile(st);
  auto stream = std::make_unique<TFileStream>(FLogFileName, FAppendLog || exists ? fmOpenReadWrite : fmCreate, 0600);
  if (::fstat(stream->Handle(), &st) == 0) refuseNoFile(st);
  // A character device (/dev/null, a terminal) is written as it stands: it has no size to
  // empty nor an end to seek, and the runs that share it do not keep it from each other.
  if (S_ISCHR(st.st_mode)) {
    FLogStream = std::move(stream);
    return;
  }
  // A file system without locks leaves the file unlocked; a lock held elsewhere refuses it.
  if (::flock(stream->Handle(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    RaiseConsoleError("The log file \"" + stream->FileName() + "\" is in use by another program.");
  if (FAppendLog)
    stream->Seek(0, TSeekOrigin::soEnd);
  else if (exists)
    stream->SetSize(0);
  FLogStream = std::move(stream);
}

void TBaseConsoleProgram::CloseLogFile() {
  FLogStream.reset();
}

void TBaseConsoleProgram::LoadOptions() {
  Options().Load();
}

void TBaseConsoleProgram::WriteBanner() {
  if (const TBaseAppConsts* consts = GetAppConstsClass()) {
    WriteConsole(consts->GetProductTitle() + " " + GetProgramVersionText());
    WriteConsole("Copyright (c) " + consts->GetCompanyClass().GetCompanyName() + ". All rights reserved.");
  }
  WriteConsole("");
}

void TBaseConsoleProgram::WriteMsg(const std::string& text) {
  WriteConsole(text);
  WriteLog(text);
}

void TBaseConsoleProgram::WriteLog(const std::string& text) {
  if (!FLogStream) return;
  // The log's lines end in CR LF, also those inside a text of several lines.
  std::string line = StringReplace(StringReplace(text, "\r\n", "\n"), "\n", "\r\n");
  line += "\r\n";
  try {
    FLogStream->WriteBuffer(line.data(), static_cast<int64_t>(line.size()));
  } catch (const std::exception& e) {
    // The log cannot take more (its disk is full): the console says so once, the log is
    // closed, and the run goes on to its end on the console, as the user may see what
    // was copied; Run then fails the run.
    FLogStream.reset();
    FLogError = MaskPasswords(e.what());
    WriteConsole(FLogError);
  }
}

namespace {

// The console's lines end in LF only, also those inside a text of several lines.
void PutConsole(const std::string& text, bool endLine) {
  std::string lines = StringReplace(text, "\r\n", "\n");
  if (endLine) lines += '\n';
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

void TBaseConsoleProgram::WriteConsole(const std::string& text) {
  PutConsole(text, true);
}

void TBaseConsoleProgram::WriteConsoleText(const std::string& text) {
  PutConsole(text, false);
}

void TBaseConsoleProgram::RaiseConsoleError(const std::string& text) {
  throw EConsoleError(text);
}

char TBaseConsoleProgram::WaitForKey() {
  const int fd = STDIN_FILENO;
  termios saved{};
  const bool terminal = ::isatty(fd) && ::tcgetattr(fd, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  while (FPendingKey == 0) {
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (p.revents & (POLLERR | POLLNVAL))) break;  // no console to wait on
    if (n == 0) {
      ::usleep(10000);
      continue;
    }
    char c = 0;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // end of input: nobody can press a key
    FPendingKey = c ? c : ' ';
  }
  if (terminal) ::tcsetattr(fd, TCSANOW, &saved);
  const char key = FPendingKey;
  FPendingKey = 0;
  return key;
}

void TBaseConsoleProgram::OpenLogFileWithShell() {
  try {
    OpenWithAssociatedProgram(FLogFileName);
  } catch (const EOSError& e) {
    // The run's result stands; say why the log did not open.
    WriteConsole(e.Message());
  }
}
