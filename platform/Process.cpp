/*
 * Starts programs directly from an argument vector and reports failures as EOSError. Names are
 * first resolved to an executable path, then the argument and environment arrays are built, and
 * last the process is created. RunProcess spawns, pumps the pipes until they close and then reaps
 * the program. StartDetached forks twice and learns through a pipe whether the exec worked;
 * opening a file and running elevated both go through it.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TextUtils.h"

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

[[noreturn]] void RaiseOS(int err, const std::string& what) {
  throw EOSError(err, what + ": " + std::strerror(err));
}

std::string ResolveOrRaise(const std::string& program) {
  if (program.empty()) throw EOSError(ENOENT, "Cannot start a program: no program name given");
  std::string path = FindProgram(program);
  if (path.empty()) {
    // A path that exists but cannot be run gives EACCES; a missing path, or a bare name not found
    // in PATH, gives ENOENT.
    const int err = program.find('/') != std::string::npos && access(program.c_str(), F_OK) == 0 ? EACCES : ENOENT;
    RaiseOS(err, "Cannot start " + program);
  }
  return path;
}

// argv/envp arrays built before a fork, so that the child only calls async-signal-safe functions.
struct CArgs {
  std::vector<std::string> Strings;
  std::vector<char*> Ptrs;
  CArgs(const std::string& arg0, const std::vector<std::string>& args) {
    Strings.reserve(args.size() + 1);
    Strings.push_back(arg0);
    Strings.insert(Strings.end(), args.begin(), args.end());
    Finish();
  }
  explicit CArgs(const std::vector<std::string>& strings) : Strings(strings) { Finish(); }
  void Finish() {
    // Pointers are taken once the list is complete: adding a string later could move the others
    // and leave these dangling. The closing null is what exec expects as the end of the array.
    for (auto& s : Strings) Ptrs.push_back(s.data());
    Ptrs.push_back(nullptr);
  }
  char** Data() { return Ptrs.data(); }
};

// Entries in extra replace inherited ones of the same name: A=1 and B=2 with an extra B=3 give
// A=1, B=3.
std::vector<std::string> BuildEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& x : extra)
      if (x.substr(0, x.find('=')) == name) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Owns one descriptor and closes it on scope end, also when an exception leaves the function.
// Copying is barred, since two owners would close the same number twice.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : FFd(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return FFd; }
  void Reset(int fd) {
    Close();
    FFd = fd;
  }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }

 private:
  int FFd = -1;
};

void MakePipe(Fd& readEnd, Fd& writeEnd) {
  int p[2];
  // Close-on-exec keeps both ends out of started programs, except where a dup2 puts one on a
  // standard stream.
  if (pipe2(p, O_CLOEXEC) != 0) RaiseOS(errno, "Cannot create a pipe");
  readEnd.Reset(p[0]);
  writeEnd.Reset(p[1]);
}

}  // namespace

std::string FindProgram(const std::string& name) {
  if (name.empty()) return std::string();
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  const char* pathEnv = std::getenv("PATH");
  const std::string path = pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
  for (const auto& dir : SplitString(path, ':')) {
    if (dir.empty() || dir[0] != '/') continue;  // relative PATH entries are not searched
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return std::string();
}

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const TProcessOptions& options) {
  const std::string path = ResolveOrRaise(program);
  CArgs argv(program, args);
  CArgs envp(BuildEnv(options.ExtraEnv));

  Fd outRead, outWrite, errRead, errWrite, inParent, inChild;
  // Merging needs the output pipe even when CaptureOutput is off; Errors then stays empty, as both
  // streams share one pipe.
  const bool captureOut = options.CaptureOutput || options.MergeErrors;
  const bool captureErr = options.CaptureErrors && !options.MergeErrors;
  if (captureOut) MakePipe(outRead, outWrite);
  if (captureErr) MakePipe(errRead, errWrite);
  if (options.Input) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) RaiseOS(errno, "Cannot create a socket pair");
    inParent.Reset(sv[0]);
    inChild.Reset(sv[1]);
    // The pair is cut down to one direction, parent to child. A socket is used rather than a pipe
    // so that send can suppress SIGPIPE.
    shutdown(inParent.Get(), SHUT_RD);
    shutdown(inChild.Get(), SHUT_WR);
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (options.Input)
    posix_spawn_file_actions_adddup2(&fa, inChild.Get(), 0);
  else
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (captureOut) posix_spawn_file_actions_adddup2(&fa, outWrite.Get(), 1);
  if (options.MergeErrors)
    posix_spawn_file_actions_adddup2(&fa, outWrite.Get(), 2);
  else if (captureErr)
    posix_spawn_file_actions_adddup2(&fa, errWrite.Get(), 2);
  if (!options.WorkingDir.empty()) posix_spawn_file_actions_addchdir_np(&fa, options.WorkingDir.c_str());

  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.Data(), envp.Data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) RaiseOS(rc, "Cannot start " + program);
  // The parent must drop its copies of the child's ends. While it held a write end, the reads
  // below would never see end of file.
  outWrite.Close();
  errWrite.Close();
  inChild.Close();

  TProcessResult result;
  std::string input = options.Input.value_or(std::string());
  size_t written = 0;
  // Input that is set but empty is closed at once, so the program reads end of file.
  if (options.Input && input.empty()) inParent.Close();
  // Non-blocking, so that a large input cannot stall the loop while the program itself waits for
  // its output to be read.
  if (inParent.Get() >= 0) fcntl(inParent.Get(), F_SETFL, fcntl(inParent.Get(), F_GETFL) | O_NONBLOCK);

  char buf[65536];
  // Serves the open streams together, since filling one pipe while waiting on another would
  // deadlock. The indexes follow what is still open: with output closed, errors get 0 and input 1.
  while (outRead.Get() >= 0 || errRead.Get() >= 0 || inParent.Get() >= 0) {
    pollfd fds[3];
    int n = 0;
    int outIdx = -1, errIdx = -1, inIdx = -1;
    if (outRead.Get() >= 0) {
      outIdx = n;
      fds[n++] = {outRead.Get(), POLLIN, 0};
    }
    if (errRead.Get() >= 0) {
      errIdx = n;
      fds[n++] = {errRead.Get(), POLLIN, 0};
    }
    if (inParent.Get() >= 0) {
      inIdx = n;
      fds[n++] = {inParent.Get(), POLLOUT, 0};
    }
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    auto drain = [&](int idx, Fd& fd, std::string& sink) {
      // A hang-up is read as well, because data may still be waiting in the pipe; the stream
      // closes when read returns 0 or fails for a reason other than an interruption.
      if (idx < 0 || !(fds[idx].revents & (POLLIN | POLLHUP | POLLERR))) return;
      const ssize_t got = ::read(fd.Get(), buf, sizeof buf);
      if (got > 0)
        sink.append(buf, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR)
        fd.Close();
    };
    drain(outIdx, outRead, result.Output);
    drain(errIdx, errRead, result.Errors);
    if (inIdx >= 0 && (fds[inIdx].revents & (POLLOUT | POLLHUP | POLLERR))) {
      // A send may take just part: of 100 bytes it accepts 60, written becomes 60 and the next
      // round offers the last 40. A program that stops reading early yields an error here, which
      // closes the input without failing the run.
      const ssize_t put = send(inParent.Get(), input.data() + written, input.size() - written, MSG_NOSIGNAL);
      if (put > 0) written += static_cast<size_t>(put);
      if ((put < 0 && errno != EINTR && errno != EAGAIN) || written >= input.size()) inParent.Close();
    }
  }

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) RaiseOS(errno, "Cannot wait for " + program);
  }
  if (WIFEXITED(status))
    result.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.Signal = WTERMSIG(status);
  return result;
}

void StartDetached(const std::string& program, const std::vector<std::string>& args, const std::string& workingDir) {
  const std::string path = ResolveOrRaise(program);
  CArgs argv(program, args);
  CArgs envp(BuildEnv({}));
  Fd errRead, errWrite;
  // Carries the errno of a failed start back to the caller. A successful exec closes the write
  // end, so an empty read means success.
  MakePipe(errRead, errWrite);

  const pid_t child = fork();
  if (child < 0) RaiseOS(errno, "Cannot start " + program);
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    setsid();
    // The middle process exits at once and is reaped below, so the program is left to the system
    // to reap and no zombie stays with the caller.
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    int err = 0;
    if (!workingDir.empty() && chdir(workingDir.c_str()) != 0) err = errno;
    if (!err) {
      const int nul = open("/dev/null", O_RDONLY);
      if (nul >= 0 && nul != 0) {
        dup2(nul, 0);
        close(nul);
      }
      execve(path.c_str(), argv.Data(), envp.Data());
      err = errno;
    }
    ssize_t ignored = write(errWrite.Get(), &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  // Without this the read below would wait forever after a successful start.
  errWrite.Close();
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got;
  do {
    got = ::read(errRead.Get(), &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof err)) RaiseOS(err, "Cannot start " + program);
  // Nothing came through the pipe, yet the middle process failed: its own fork did not succeed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) RaiseOS(EAGAIN, "Cannot start " + program);
}

void OpenWithAssociatedProgram(const std::string& fileOrUrl) {
  const std::string opener = FindProgram("xdg-open");
  if (opener.empty()) throw EOSError(ENOENT, "Cannot open " + fileOrUrl + ": xdg-open is not installed");
  // A name beginning with "-" would be read as an option.
  const std::string target = (!fileOrUrl.empty() && fileOrUrl[0] == '-') ? "./" + fileOrUrl : fileOrUrl;
  StartDetached(opener, {target});
}

void StartElevated(const std::string& program, const std::vector<std::string>& args) {
  std::string path = ResolveOrRaise(program);
  // A name holding a slash comes back as given and may be relative, so it is made absolute before
  // pkexec gets it. A PATH hit is absolute already.
  if (path[0] != '/') {
    char* full = realpath(path.c_str(), nullptr);
    if (!full) RaiseOS(errno, "Cannot start " + program);
    path = full;
    std::free(full);
  }
  const std::string pkexec = FindProgram("pkexec");
  if (pkexec.empty())
    throw EOSError(ENOENT, "Cannot start " + program + " with administrator rights: pkexec is not installed");
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  // Returns once pkexec itself runs; a request the user declines is not reported here.
  StartDetached(pkexec, all);
}

std::string QuoteShellArgument(const std::string& arg) {
  if (arg.empty()) return "''";
  bool plain = true;
  // The zero byte is excluded first because strchr would match it against the list's terminator.
  for (unsigned char c : arg)
    if (!(std::isalnum(c) || (c != 0 && std::strchr("_@%+=:,./-", c)))) plain = false;
  if (plain) return arg;
  std::string out = "'";
  for (char c : arg) {
    // A quote cannot appear inside single quotes, so the text is closed, an escaped quote added
    // and the text reopened: it's becomes 'it'\''s'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string FormatCommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string out = QuoteShellArgument(program);
  for (const auto& a : args) out += " " + QuoteShellArgument(a);
  return out;
}
