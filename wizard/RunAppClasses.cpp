#include "RunAppClasses.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "Process.h"
#include "Stream.h"
#include "TextUtils.h"

extern char** environ;

namespace {

[[noreturn]] void RaiseSystemError(int error, const std::string& what) {
  throw EOSError(error, what + ": " + (error ? std::strerror(error) : "Unknown system error!"));
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// All bytes the pipe holds now (it is non-blocking).
std::string Drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return bytes;
}

struct TPipe {
  int Fd[2] = {-1, -1};
  void Open() {
    if (::pipe2(Fd, O_CLOEXEC) != 0) RaiseSystemError(errno, "Cannot create a pipe");
    ::fcntl(Fd[0], F_SETFL, ::fcntl(Fd[0], F_GETFL) | O_NONBLOCK);
  }
  void CloseWrite() {
    if (Fd[1] >= 0) ::close(Fd[1]);
    Fd[1] = -1;
  }
  ~TPipe() {
    for (int fd : Fd)
      if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool TExecProcess::ReadOutput(int fd, bool final) {
  const std::string piece = Drain(fd);
  if (!piece.empty() && OutputStream) OutputStream->WriteString(piece);
  if (!OnOutputLine) return !piece.empty();
  if (piece.empty() && (!final || PendingOutput.empty())) return false;
  PendingOutput += piece;
  if (final) {
    // The rest ends without its last line break too, as lines delivered while the program ran
    // do: whether the program's last piece came before or after it ended changes nothing.
    std::string rest = std::exchange(PendingOutput, std::string());
    if (!rest.empty() && rest.back() == '\n') {
      rest.pop_back();
      if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    }
    OnOutputLine(rest);
  } else if (piece.find('\n') != std::string::npos) {
    const size_t last = PendingOutput.rfind('\n');
    std::string lines = PendingOutput.substr(0, last);
    if (!lines.empty() && lines.back() == '\r') lines.pop_back();
    PendingOutput.erase(0, last + 1);
    OnOutputLine(lines);
  }
  return !piece.empty();
}

bool TExecProcess::Execute() {
  Terminated = false;
  ExitCode = 0;
  PendingOutput.clear();
  TPipe errors, output;
  errors.Open();
  if (CaptureOutput) output.Open();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors.Fd[1], 2);
  if (CaptureOutput) posix_spawn_file_actions_adddup2(&actions, output.Fd[1], 1);
  if (!Trim(CurrentDirectory).empty()) posix_spawn_file_actions_addchdir_np(&actions, CurrentDirectory.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(Program.c_str()));
  for (const std::string& a : Arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, Program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) RaiseSystemError(rc, "Cannot start \"" + Program + "\"");
  errors.CloseWrite();
  output.CloseWrite();
  ProcessHandle = pid;
  struct TClear {
    pid_t& Handle;
    ~TClear() { Handle = 0; }
  } clear{ProcessHandle};

  int64_t lastActivity = NowMs();
  bool errorsOpen = true, outputOpen = true;
  for (;;) {
    if (CaptureOutput && ReadOutput(output.Fd[0], false)) lastActivity = NowMs();
    const std::string err = Drain(errors.Fd[0]);
    if (!err.empty()) {
      lastActivity = NowMs();
      if (OnErrorOutput) OnErrorOutput(err);
    }
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno != EINTR) RaiseSystemError(errno, "Cannot read the exit code of \"" + Program + "\"");
    if (done == pid) {
      ExitCode = WIFEXITED(status) ? static_cast<uint32_t>(WEXITSTATUS(status))
                                   : 128u + static_cast<uint32_t>(WTERMSIG(status));
      break;
    }
    if (NowMs() - lastActivity > TimeoutMs) throw ETimeoutError();
    if (Terminated) return false;
    // A pipe the program has closed is watched no more (it would wake poll at once).
    pollfd fds[2] = {{errorsOpen ? errors.Fd[0] : -1, POLLIN, 0},
                     {CaptureOutput && outputOpen ? output.Fd[0] : -1, POLLIN, 0}};
    ::poll(fds, 2, 200);
    if (fds[0].revents & POLLHUP && !(fds[0].revents & POLLIN)) errorsOpen = false;
    if (fds[1].revents & POLLHUP && !(fds[1].revents & POLLIN)) outputOpen = false;
  }
  // What the program wrote before it ended.
  const std::string err = Drain(errors.Fd[0]);
  if (!err.empty() && OnErrorOutput) OnErrorOutput(err);
  if (CaptureOutput) ReadOutput(output.Fd[0], true);
  return ExitCode == 0;
}
