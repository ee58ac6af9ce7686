#pragma once
// Process-wide SSH tunnel manager of MySQL connections. A tunnel is one logged-in
// libssh session plus a listener on 127.0.0.1:<local port>; every local connection is
// forwarded through a direct-tcpip channel to the destination host and port as seen from
// the SSH server. Tunnels are shared by connections with the same SSH server, login,
// authentication and destination, counted, and closed when their last user releases them.
// Server keys are stored per SSH host and port and checked on every later connect; a
// changed key is refused. A key seen for the first time is shown to the host key prompt
// when one is set (and stored only when it accepts), else accepted as it is. All functions
// are safe to call from any thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Exception.h"

class ESSHError : public Exception {
 public:
  using Exception::Exception;
};

// The SSH settings of a connection; the manager reads them and hands back the local port.
class ISSHTunnelSettings {
 public:
  virtual ~ISSHTunnelSettings() = default;
  virtual std::string GetSSHLogin() const = 0;
  virtual void SetSSHLogin(const std::string& v) = 0;
  virtual std::string GetSSHPassword() const = 0;
  virtual void SetSSHPassword(const std::string& v) = 0;
  virtual std::string GetSSHHost() const = 0;
  virtual void SetSSHHost(const std::string& v) = 0;
  virtual int GetSSHPort() const = 0;
  virtual void SetSSHPort(int v) = 0;
  virtual std::string GetSSHKeyFile() const = 0;
  virtual void SetSSHKeyFile(const std::string& v) = 0;
  virtual std::string GetSSHKeyPassphrase() const = 0;
  virtual void SetSSHKeyPassphrase(const std::string& v) = 0;
  virtual int GetLocalPort() const = 0;
  virtual void SetLocalPort(int v) = 0;
  virtual bool GetSSHEnabled() const = 0;
  virtual void SetSSHEnabled(bool v) = 0;
  virtual bool GetSSHUseKeyFile() const = 0;
  virtual void SetSSHUseKeyFile(bool v) = 0;
};

// Persistent store of accepted server keys, by "host:port". The default store keeps them
// in the user's registry store under "Software\Orlanek\SSH".
class ISSHKeyStore {
 public:
  virtual ~ISSHKeyStore() = default;
  virtual std::optional<std::string> Get(const std::string& hostPort) = 0;
  virtual void Put(const std::string& hostPort, const std::string& key) = 0;
  // Where the user finds the stored key of hostPort, to remove it by hand: for the default
  // store the value, its key and the store's file.
  virtual std::string Where(const std::string& hostPort) const {
    return "the value \"" + hostPort + "\" of the key \"Software\\Orlanek\\SSH\" in the settings store";
  }
};

// Opens or shares the tunnel for the destination; on return settings.GetLocalPort() is the
// local port to connect to (on 127.0.0.1). Raises ESSHError naming the SSH host on failure.
void OpenTunnel(ISSHTunnelSettings& settings, const std::string& destHost, const std::string& destPort);
// Gives up one use of the tunnel listening on localPort; unknown ports are ignored.
void ReleaseTunnel(int localPort);
// No passphrase request is made by the connect sequences.
int KeyPassphraseState(ISSHTunnelSettings& settings);

// Asked about the key of an SSH server seen for the first time: hostPort "host:port",
// keyType "ssh-ed25519", fingerprint as OpenSSH prints it ("SHA256:..."). True accepts the
// key (it is then stored); false refuses the connection. Called on the connecting thread,
// without the manager's lock held.
using TSSHHostKeyPrompt =
    std::function<bool(const std::string& hostPort, const std::string& keyType, const std::string& fingerprint)>;
// Replaces the prompt; an empty one accepts keys seen first without asking.
void SetSSHHostKeyPrompt(TSSHHostKeyPrompt prompt);

// While it lives, a key seen for the first time and stored without a prompt (an unattended
// run) is told to its notice on this thread: one line naming the server and the key's
// fingerprint, for the run's log. Scopes nest; the innermost is told.
class TSSHKeyNoticeScope {
 public:
  using TNotice = std::function<void(const std::string& line)>;
  explicit TSSHKeyNoticeScope(TNotice notice);
  ~TSSHKeyNoticeScope();
  TSSHKeyNoticeScope(const TSSHKeyNoticeScope&) = delete;
  TSSHKeyNoticeScope& operator=(const TSSHKeyNoticeScope&) = delete;

 private:
  TNotice FPrevious;
};

// For tests and diagnostics: the use count of the tunnel on a local port (0 when none),
// the number of open tunnels, and the store of server keys (replaces the default; null
// restores it).
int TunnelRefCount(int localPort);
int TunnelCount();
void SetSSHKeyStore(std::unique_ptr<ISSHKeyStore> store);
// The registry key path of the default store.
extern const char* const kSSHKeyPath;
