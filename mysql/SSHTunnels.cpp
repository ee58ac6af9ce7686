/*
 * Opens, shares and closes SSH port forwardings for database connections. OpenTunnel looks for a
 * tunnel with the same settings, else logs in, checks the server key, binds a loopback port and
 * starts a worker thread; ReleaseTunnel gives up one use and destroys the tunnel with the last.
 * One mutex guards the tunnel list, key store, prompt and random generator; it stays held through
 * connect and login, except while a prompt or notice runs. Bytes move in TSSHItem::Run, which
 * takes no lock and has the session to itself from its start until the destructor has joined it.
 */
#include "SSHTunnels.h"

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "Registry.h"
#include "TextUtils.h"

const char* const kSSHKeyPath = "Software\\Orlanek\\SSH";

namespace {

// Server keys in the user's registry store under kSSHKeyPath, one string value per
// "host:port" holding "<type> <base64 key>".
class TRegistryKeyStore : public ISSHKeyStore {
 public:
  // A missing key or value gives nullopt, which CheckServerKey takes as a server seen for the
  // first time.
  std::optional<std::string> Get(const std::string& hostPort) override {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(kSSHKeyPath) || !reg.ValueExists(hostPort)) return std::nullopt;
    return reg.ReadString(hostPort);
  }
  // Called before authentication, so a store that cannot be opened makes Login fail and free the
  // session.
  void Put(const std::string& hostPort, const std::string& key) override {
    TRegistry reg(HKEY_CURRENT_USER);
    if (!reg.OpenKey(kSSHKeyPath, true))
      throw ESSHError(std::string("Cannot open the store of SSH server keys \"") + kSSHKeyPath + "\"");
    reg.WriteValue(hostPort, TRegValue::String(key));
  }
  // The text follows the word "remove" in the message about a changed key and has to read on from
  // it.
  std::string Where(const std::string& hostPort) const override {
    return "the value \"" + hostPort + "\" of the key \"" + std::string(kSSHKeyPath) + "\" in the file " +
           TRegistry::StoreFile(HKEY_CURRENT_USER);
  }
};

// Per thread, because OpenTunnel checks the key on its caller's thread: a notice set on one thread
// does not hear of keys stored by another.
thread_local TSSHKeyNoticeScope::TNotice tlsKeyNotice;

std::string SshError(ssh_session s) {
  return s ? ssh_get_error(s) : "out of memory";
}

// One forwarded local connection.
struct TForward {
  // The struct has no destructor: copying it into the list hands over both handles, and only
  // CloseForward frees them.
  int Fd = -1;
  ssh_channel Channel = nullptr;
};

// One tunnel. It lives behind a unique_ptr, so its address, which the worker keeps, stays the same
// when the list of tunnels grows.
struct TSSHItem {
  int RefCount = 1;
  // What the tunnel was opened with: a tunnel is shared only by identical settings.
  std::string SSHHost, Login, Password, KeyFile, KeyPassphrase, DestHost;
  int SSHPort = 0, DestPort = 0, LocalPort = 0;
  bool UseKeyFile = false;
  ssh_session Session = nullptr;
  int ListenFd = -1;
  std::thread Worker;
  // Set by the destroying thread and read by the worker in each round, hence atomic.
  std::atomic<bool> Stop{false};
  std::string LastError;

  // The worker must be joined before the listener and the session go, since it uses both without a
  // lock. Also runs for an item whose opening failed half way: then Worker is not joinable and
  // ListenFd may still be -1.
  ~TSSHItem() {
    Stop = true;
    if (Worker.joinable()) Worker.join();
    if (ListenFd >= 0) ::close(ListenFd);
    if (Session) {
      if (ssh_is_connected(Session)) ssh_disconnect(Session);
      ssh_free(Session);
    }
  }

  void Run();
};

// Resets what it frees, so a second call does nothing.
void CloseForward(TForward& f) {
  if (f.Channel) {
    if (ssh_channel_is_open(f.Channel)) ssh_channel_close(f.Channel);
    ssh_channel_free(f.Channel);
    f.Channel = nullptr;
  }
  if (f.Fd >= 0) {
    ::close(f.Fd);
    f.Fd = -1;
  }
}

// Worker loop: each round polls the listener, the session's socket and the local sockets, accepts
// at most one connection, then moves data both ways for each forward. One thread does it all, so
// the session needs no locking.
void TSSHItem::Run() {
  std::list<TForward> forwards;
  // One buffer serves all forwards and both directions, because each piece read is written out
  // before the next read.
  std::vector<char> buf(64 * 1024);
  // True when a round moved data: the next poll then returns at once, as more may wait, even
  // inside libssh where the socket does not show it. An idle poll ends after 50 ms at the latest,
  // so that Stop is looked at again.
  bool busy = false;
  while (!Stop) {
    std::vector<pollfd> fds;
    fds.push_back({ListenFd, POLLIN, 0});
    fds.push_back({ssh_get_fd(Session), POLLIN, 0});
    for (auto& f : forwards) fds.push_back({f.Fd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), busy ? 0 : 50);
    busy = false;
    if (fds[0].revents & POLLIN) {
      const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        TForward f;
        f.Fd = fd;
        // A channel that cannot be opened ends only this local connection; the tunnel keeps
        // listening.
        f.Channel = ssh_channel_new(Session);
        if (!f.Channel ||
            ssh_channel_open_forward(f.Channel, DestHost.c_str(), DestPort, "127.0.0.1", LocalPort) != SSH_OK) {
          LastError = "The SSH server " + SSHHost + " could not open a channel to " + DestHost + ":" +
                      std::to_string(DestPort) + ": " + SshError(Session);
          CloseForward(f);
        } else {
          forwards.push_back(f);
        }
      }
    }
    // Forwards accepted above were not polled yet: only the first `polled` have an entry.
    const size_t polled = fds.size() - 2;
    // Position in the list as it was polled. It also steps when a forward is erased, so it stays
    // in line with fds: with two polled forwards and the first erased, the second is still read at
    // i = 1, entry 3.
    size_t i = 0;
    for (auto it = forwards.begin(); it != forwards.end(); ++i) {
      TForward& f = *it;
      bool done = false;
      if (i < polled && (fds[i + 2].revents & (POLLIN | POLLHUP | POLLERR))) {
        // Zero means the local client closed its side. EINTR and EAGAIN only mean nothing was read
        // now, and the forward is kept for the next round.
        const ssize_t n = ::recv(f.Fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n > 0) {
          if (ssh_channel_write(f.Channel, buf.data(), static_cast<uint32_t>(n)) != n) done = true;
          busy = true;
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
          done = true;
        }
      }
      // Runs for each forward whatever poll said, since data for any channel arrives over the one
      // session socket. It drains the channel until nothing is ready.
      while (!done) {
        const int n = ssh_channel_read_nonblocking(f.Channel, buf.data(), static_cast<uint32_t>(buf.size()), 0);
        if (n == SSH_ERROR) {
          done = true;
          break;
        }
        // Nothing ready or end of stream; the end is recognised after the loop, once the data
        // before it has been passed on.
        if (n <= 0) break;
        busy = true;
        size_t sent = 0;
        while (sent < static_cast<size_t>(n)) {
          // send may take only a part, say 40000 of 65536 bytes; the loop then goes on at offset
          // 40000. MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE
          // that would end the process.
          const ssize_t w = ::send(f.Fd, buf.data() + sent, n - sent, MSG_NOSIGNAL);
          if (w < 0) {
            if (errno == EINTR) continue;
            done = true;
            break;
          }
          sent += static_cast<size_t>(w);
        }
      }
      if (!done && (ssh_channel_is_eof(f.Channel) || ssh_channel_is_closed(f.Channel))) done = true;
      if (done) {
        CloseForward(f);
        it = forwards.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& f : forwards) CloseForward(f);
}

class TSSHGlobal {
 public:
  std::mutex Lock;
  std::vector<std::unique_ptr<TSSHItem>> Items;
  std::unique_ptr<ISSHKeyStore> KeyStore = std::make_unique<TRegistryKeyStore>();
  TSSHHostKeyPrompt HostKeyPrompt;
  std::mt19937 Random{std::random_device{}()};

  // Call with Lock held. localPort 0 matches a tunnel on any local port, another value only the
  // tunnel on that port.
  TSSHItem* Find(const ISSHTunnelSettings& s, const std::string& destHost, int destPort, int localPort) {
    for (auto& it : Items) {
      if (it->DestHost != destHost || it->DestPort != destPort) continue;
      if (localPort != 0 && it->LocalPort != localPort) continue;
      if (it->SSHHost != s.GetSSHHost() || it->SSHPort != s.GetSSHPort() || it->Login != s.GetSSHLogin() ||
          it->UseKeyFile != s.GetSSHUseKeyFile())
        continue;
      // Only the credential in use counts: a differing password does not matter for a key file
      // login, nor a key file for a password login.
      if (it->UseKeyFile ? it->KeyFile != s.GetSSHKeyFile() : it->Password != s.GetSSHPassword()) continue;
      return it.get();
    }
    return nullptr;
  }
  // Call with Lock held. At most one item can match, as two listeners cannot be bound to the same
  // loopback port.
  TSSHItem* FindByLocalPort(int localPort) {
    for (auto& it : Items)
      if (it->LocalPort == localPort) return it.get();
    return nullptr;
  }
  bool PortTaken(int port) { return FindByLocalPort(port) != nullptr; }
};

TSSHGlobal& Global() {
  static TSSHGlobal g;
  return g;
}

std::string HostPort(const std::string& host, int port) {
  return host + ":" + std::to_string(port);
}

// The fingerprint of a server key as OpenSSH prints it ("SHA256:" and base64).
std::string KeyFingerprint(ssh_key key) {
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0 || !hash) return std::string();
  char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
  ssh_clean_pubkey_hash(&hash);
  const std::string result = text ? text : "";
  ssh_string_free_char(text);
  return result;
}

// lock is the manager's: it is let go while the prompt asks about a new key.
void CheckServerKey(ssh_session s, const std::string& host, int port, std::unique_lock<std::mutex>& lock) {
  // lock is held on entry and held again on return and on each throw, because the store and the
  // caller's later steps need it.
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(s, &key) != SSH_OK)
    throw ESSHError("Cannot read the key of SSH server " + HostPort(host, port) + ": " + SshError(s));
  char* b64 = nullptr;
  const int rc = ssh_pki_export_pubkey_base64(key, &b64);
  const std::string type = ssh_key_type_to_char(ssh_key_type(key)) ? ssh_key_type_to_char(ssh_key_type(key)) : "";
  const std::string fingerprint = KeyFingerprint(key);
  ssh_key_free(key);
  if (rc != SSH_OK || !b64) throw ESSHError("Cannot read the key of SSH server " + HostPort(host, port));
  const std::string text = type + " " + b64;
  ssh_string_free_char(b64);
  TSSHGlobal& g = Global();
  const auto stored = g.KeyStore->Get(HostPort(host, port));
  if (!stored) {
    // Works on a copy, since SetSSHHostKeyPrompt may replace the shared one while the lock is
    // released. Other threads can open tunnels while the user thinks.
    if (TSSHHostKeyPrompt prompt = g.HostKeyPrompt) {
      lock.unlock();
      bool accepted = false;
      try {
        accepted = prompt(HostPort(host, port), type, fingerprint);
      } catch (...) {
        lock.lock();
        throw;
      }
      lock.lock();
      if (!accepted)
        throw ESSHError("The key of SSH server " + HostPort(host, port) + " (" + fingerprint +
                        ") was not accepted; the connection is cancelled.");
      g.KeyStore->Put(HostPort(host, port), text);
      return;
    }
    g.KeyStore->Put(HostPort(host, port), text);
    // Nobody was asked: the run's log says which key is trusted from now on.
    if (tlsKeyNotice) {
      const std::string line = "The SSH server " + HostPort(host, port) +
                               " was not known: its key is stored and trusted from now on (" + type + " " +
                               fingerprint + ").";
      // The notice runs unlocked like the prompt, so it may itself call functions of the manager
      // without a deadlock.
      lock.unlock();
      try {
        tlsKeyNotice(line);
      } catch (...) {
        lock.lock();
        throw;
      }
      lock.lock();
    }
    return;
  }
  // Type and key are compared as one string, so a server that now offers a key of another type is
  // refused too.
  if (*stored != text)
    throw ESSHError("The key of SSH server " + HostPort(host, port) + " (now " + fingerprint +
                    ") has changed since it was first accepted; the connection is refused. If the server's key was "
                    "replaced on purpose, remove " +
                    g.KeyStore->Where(HostPort(host, port)) + " and connect again.");
}

// Returns a logged-in session that the caller must free; on failure it frees the session itself
// and throws.
ssh_session Login(const ISSHTunnelSettings& s, std::unique_lock<std::mutex>& lock) {
  const std::string host = s.GetSSHHost();
  // Zero or a negative port means 22.
  const int port = s.GetSSHPort() > 0 ? s.GetSSHPort() : 22;
  const std::string where = HostPort(host, port);
  ssh_session ss = ssh_new();
  if (!ss) throw ESSHError("Cannot create an SSH session for " + where);
  try {
    long timeout = 20;
    int p = port;
    ssh_options_set(ss, SSH_OPTIONS_HOST, host.c_str());
    ssh_options_set(ss, SSH_OPTIONS_PORT, &p);
    ssh_options_set(ss, SSH_OPTIONS_USER, s.GetSSHLogin().c_str());
    ssh_options_set(ss, SSH_OPTIONS_TIMEOUT, &timeout);
    int no = 0;
    // Keeps libssh from reading the OpenSSH configuration files, which could override the options
    // set here.
    ssh_options_set(ss, SSH_OPTIONS_PROCESS_CONFIG, &no);
    if (ssh_connect(ss) != SSH_OK) throw ESSHError("Cannot connect to SSH server " + where + ": " + SshError(ss));
    // Must come before authentication, so that a password is not sent to a server whose key was
    // refused.
    CheckServerKey(ss, host, port, lock);
    int rc;
    if (s.GetSSHUseKeyFile()) {
      ssh_key priv = nullptr;
      const std::string pass = s.GetSSHKeyPassphrase();
      if (ssh_pki_import_privkey_file(s.GetSSHKeyFile().c_str(), pass.empty() ? nullptr : pass.c_str(), nullptr,
                                      nullptr, &priv) != SSH_OK)
        throw ESSHError("Cannot read the SSH private key file \"" + s.GetSSHKeyFile() + "\"");
      rc = ssh_userauth_publickey(ss, nullptr, priv);
      ssh_key_free(priv);
    } else {
      rc = ssh_userauth_password(ss, nullptr, s.GetSSHPassword().c_str());
    }
    // Anything but full success counts as failure, including a partial one where the server wants
    // a further method.
    if (rc != SSH_AUTH_SUCCESS)
      throw ESSHError("SSH login as \"" + s.GetSSHLogin() + "\" at " + where + " failed: " + SshError(ss));
    return ss;
  } catch (...) {
    if (ssh_is_connected(ss)) ssh_disconnect(ss);
    ssh_free(ss);
    throw;
  }
}

// Binds 127.0.0.1:port; returns the listening socket or -errno.
int Listen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -errno;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    // Saved first, because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return -e;
  }
  return fd;
}

}  // namespace

void OpenTunnel(ISSHTunnelSettings& settings, const std::string& destHost, const std::string& destPort) {
  TSSHGlobal& g = Global();
  // Held until the tunnel is listed, so a second caller with the same settings normally waits here
  // and then shares it.
  std::unique_lock<std::mutex> lock(g.Lock);
  // "3306" gives 3306; "0", "65536" and text that is no number are refused before any connection
  // is made.
  int64_t dport = 0;
  if (!TryStrToInt64(destPort, dport) || dport <= 0 || dport > 65535)
    throw ESSHError("Invalid MySQL port \"" + destPort + "\" for the SSH tunnel");
  if (TSSHItem* item = g.Find(settings, destHost, static_cast<int>(dport), settings.GetLocalPort())) {
    ++item->RefCount;
    if (settings.GetLocalPort() == 0) settings.SetLocalPort(item->LocalPort);
    return;
  }
  auto item = std::make_unique<TSSHItem>();
  item->SSHHost = settings.GetSSHHost();
  item->SSHPort = settings.GetSSHPort();
  item->Login = settings.GetSSHLogin();
  item->UseKeyFile = settings.GetSSHUseKeyFile();
  item->KeyFile = settings.GetSSHKeyFile();
  item->Password = settings.GetSSHPassword();
  item->DestHost = destHost;
  item->DestPort = static_cast<int>(dport);
  item->Session = Login(settings, lock);

  const int wanted = settings.GetLocalPort();
  // A wanted port held by another tunnel of this process leads to a random one, while a port held
  // by another program is an error.
  if (wanted != 0 && !g.PortTaken(wanted)) {
    const int fd = Listen(wanted);
    if (fd < 0)
      throw ESSHError("Cannot listen on local port " + std::to_string(wanted) +
                      " for the SSH tunnel: " + std::strerror(-fd));
    item->ListenFd = fd;
    item->LocalPort = wanted;
  } else {
    // Gives ports from 1024 to 1024 + 48126 = 49150.
    std::uniform_int_distribution<int> pick(0, 48126);
    for (int attempt = 0;; ++attempt) {
      const int port = 1024 + pick(g.Random);
      if (g.PortTaken(port)) continue;
      const int fd = Listen(port);
      if (fd >= 0) {
        item->ListenFd = fd;
        item->LocalPort = port;
        break;
      }
      // Only a port in use is worth another try; other errors, or a failed bind once attempt has
      // reached 100, end the search.
      if (fd != -EADDRINUSE || attempt >= 100)
        throw ESSHError("Cannot listen on a local port for the SSH tunnel: " + std::string(std::strerror(-fd)));
    }
  }
  // Blocking mode lets ssh_channel_write take the whole buffer, which Run relies on when it
  // compares the result with n.
  ssh_set_blocking(item->Session, 1);
  TSSHItem* raw = item.get();
  raw->Worker = std::thread([raw] { raw->Run(); });
  settings.SetLocalPort(raw->LocalPort);
  // Listed last, so an opening that throws earlier leaves no entry; the unique_ptr then cleans up.
  g.Items.push_back(std::move(item));
}

// With two users the first call lowers the count to 1 and the second destroys the item.
void ReleaseTunnel(int localPort) {
  TSSHGlobal& g = Global();
  std::lock_guard<std::mutex> lock(g.Lock);
  TSSHItem* item = g.FindByLocalPort(localPort);
  if (!item) return;
  if (item->RefCount > 1) {
    --item->RefCount;
    return;
  }
  for (auto it = g.Items.begin(); it != g.Items.end(); ++it)
    if (it->get() == item) {
      // Runs ~TSSHItem under the lock and waits for the worker there; this cannot deadlock, as Run
      // does not take the lock.
      g.Items.erase(it);
      break;
    }
}

int KeyPassphraseState(ISSHTunnelSettings&) {
  return 0;
}

int TunnelRefCount(int localPort) {
  TSSHGlobal& g = Global();
  std::lock_guard<std::mutex> lock(g.Lock);
  TSSHItem* item = g.FindByLocalPort(localPort);
  return item ? item->RefCount : 0;
}

int TunnelCount() {
  TSSHGlobal& g = Global();
  std::lock_guard<std::mutex> lock(g.Lock);
  return static_cast<int>(g.Items.size());
}

void SetSSHHostKeyPrompt(TSSHHostKeyPrompt prompt) {
  TSSHGlobal& g = Global();
  std::lock_guard<std::mutex> lock(g.Lock);
  g.HostKeyPrompt = std::move(prompt);
}

// Keeps the outer notice in FPrevious and the destructor puts it back, so scopes must end on their
// own thread and in reverse order.
TSSHKeyNoticeScope::TSSHKeyNoticeScope(TNotice notice) : FPrevious(std::move(tlsKeyNotice)) {
  tlsKeyNotice = std::move(notice);
}

TSSHKeyNoticeScope::~TSSHKeyNoticeScope() {
  tlsKeyNotice = std::move(FPrevious);
}

// Open tunnels are not affected, because the store is consulted only during login.
void SetSSHKeyStore(std::unique_ptr<ISSHKeyStore> store) {
  TSSHGlobal& g = Global();
  std::lock_guard<std::mutex> lock(g.Lock);
  g.KeyStore = store ? std::move(store) : std::make_unique<TRegistryKeyStore>();
}
