#pragma once
// Server-neutral bases for the server objects that are not tables: the host connection
// (THost) with its accounts and their grants, server variables and processes; and the
// items a managed database owns besides tables: to-do entries, user-defined functions and
// reports kept in files of the database's report folder. Reading and writing the server is
// left to subclasses (TMyHost, TMyUsers, ...). Same thread rules as BaseMeta.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "BaseMeta.h"
#include "Stream.h"
#include "StringList.h"

class THost;
class TMetaUser;
class TMetaGrants;
class TMetaGrant;

// Login dialog of the user interface: the title (what is logged into), the user name in and
// out and the password out; answers whether the user confirmed. Installed by the program
// with a user interface; without one a login prompt is an error.
using TMetaLoginDialog = std::function<bool(const std::string& title, std::string& userName, std::string& password)>;
void SetMetaLoginDialog(TMetaLoginDialog dialog);
// Calls the installed dialog; raises Exception naming the title when none is installed.
bool ShowMetaLoginDialog(const std::string& title, std::string& userName, std::string& password);

// Process-wide login hook of hosts (none by default): answers whether the login went on.
using THostLoginHook = std::function<bool(THost& host)>;
void SetHostLoginHook(THostLoginHook hook);

// The accounts of a host.
class TMetaUsers : public TClassCollection {
 public:
  TMetaUsers(THost* host, TMetaItemClass itemClass) : TClassCollection(std::move(itemClass)), FHost(host) {}
  std::string ClassName() const override { return "TMetaUsers"; }
  THost* Host() const { return FHost; }
  TPersistent* GetOwner() const override;
  bool Loading() const { return FLoading; }

  // Clears the collection and reads all accounts.
  virtual void Load() = 0;
  TMetaUser* Add();
  TMetaUser* GetItem(int index) const;
  // Load with the loading flag set (cleared also on failure).
  void Refresh();
  void Assign(const TPersistent& source) override;

 private:
  THost* FHost;
  bool FLoading = false;
};

// One account of a host.
class TMetaUser : public TCollectionItem {
 public:
  TMetaUser() = default;
  ~TMetaUser() override = default;
  std::string ClassName() const override { return "TMetaUser"; }

  std::string Password;
  bool Loading = false;  // changes are not flagged while set
  bool Modified = false;
  bool PasswordChanged = false;

  // Writes the account's pending changes to the server.
  virtual void Apply() = 0;
  virtual void RefreshGrants() {}
  virtual std::unique_ptr<TMetaGrants> CreateGrants();
  virtual void SetName(const std::string& value);
  const std::string& GetName() const { return FName; }
  TMetaGrants& Grants();
  void SetModified(bool value) { Modified = value; }
  bool IsLoading() const;
  void Assign(const TPersistent& source) override;

 private:
  std::string FName;
  std::unique_ptr<TMetaGrants> FGrants;
};

// The privileges of one account.
class TMetaGrants : public TClassCollection {
 public:
  TMetaGrants(TMetaUser* user, TMetaItemClass itemClass) : TClassCollection(std::move(itemClass)), FUser(user) {}
  std::string ClassName() const override { return "TMetaGrants"; }
  TMetaUser* User() const { return FUser; }
  TPersistent* GetOwner() const override { return FUser; }
  bool Loading() const { return FLoading; }
  bool Applying() const { return FApplying; }

  // Writes the pending grants and revokes.
  virtual void DoApply() {}
  // Reads the account's grants.
  virtual void Load() {}
  // The statements of all grants, one per line (CRLF between non-empty texts).
  virtual std::string GetSQL() const;
  TMetaGrant* Add();
  TMetaGrant* GetItem(int index) const;
  void Apply();
  void Refresh();
  void Assign(const TPersistent& source) override;

 private:
  TMetaUser* FUser;
  bool FLoading = false;
  bool FApplying = false;
};

// One privilege of an account on one object.
class TMetaGrant : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TMetaGrant"; }
  bool Modified = false;
  virtual bool GetModified() const { return Modified; }
  virtual std::string GetSQL() const { return {}; }
  const std::string& ObjectName() const { return FObjectName; }
  void SetObjectName(const std::string& value);
  TMetaUser* GetUser() const;
  void Assign(const TPersistent& source) override;

 private:
  bool IsLoading() const;
  std::string FObjectName;
};

// Connection object of a database server; owned by whoever created it.
class THost {
 public:
  THost() = default;
  virtual ~THost() = default;
  THost(const THost&) = delete;
  THost& operator=(const THost&) = delete;

  virtual int32_t QueryInterface(const std::string& iid, void** obj);
  virtual int32_t _AddRef() { return -1; }
  virtual int32_t _Release() { return -1; }
  virtual std::string GetUserName() const { return FUserName; }
  virtual std::string GetHostName() const { return FHostName; }
  virtual std::string GetPassword() const { return FPassword; }
  virtual bool GetLoginPrompt() const { return FLoginPrompt; }
  virtual void SetUserName(const std::string& value);
  virtual void SetHostName(const std::string& value);
  virtual void SetPassword(const std::string& value);
  virtual void SetLoginPrompt(bool value) { FLoginPrompt = value; }
  // The users collection for this host (made on first use of Users()).
  virtual std::unique_ptr<TMetaUsers> CreateUsers() = 0;
  virtual bool GetConnected() const = 0;
  virtual void SetConnected(bool value) = 0;
  virtual void SetDatabaseName(const std::string& name) = 0;
  virtual std::string GetDatabaseName() const = 0;
  virtual void Refresh();
  // Login step: true without a prompt; else the login hook or the login dialog.
  virtual bool Connect();
  virtual void Disconnect();
  virtual void GetDatabaseNames(TStringList& list);

  TMetaUsers& Users();
  bool UseTransactions = true;

 protected:
  virtual void* GetInterfaceEntry(const std::string& iid);

 private:
  std::string FHostName, FUserName, FPassword;
  bool FLoginPrompt = false;
  std::unique_ptr<TMetaUsers> FUsers;
};

// Server variables of a host.
class TVariable : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TVariable"; }
  const std::string& Value() const { return FValue; }
  const std::string& Name() const { return FName; }
  void SetValue(const std::string& v) {
    if (v != FValue) FValue = v;
  }
  void SetName(const std::string& v) {
    if (v != FName) FName = v;
  }
  void Assign(const TPersistent& source) override;

 private:
  std::string FValue, FName;
};

class TVariables : public TClassCollection {
 public:
  TVariables(THost* host, TMetaItemClass itemClass) : TClassCollection(std::move(itemClass)), FHost(host) {}
  std::string ClassName() const override { return "TVariables"; }
  THost* Host() const { return FHost; }
  // Clears and re-reads the server's variables.
  virtual void Refresh() = 0;
  TVariable* Add() { return static_cast<TVariable*>(AddNew()); }
  TVariable* GetItem(int index) const { return static_cast<TVariable*>(TCollection::GetItem(index)); }
  void Assign(const TPersistent& source) override;

 private:
  THost* FHost;
};

// Process list of a host; subclasses add the columns of a process.
class TProcess : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TProcess"; }
};

class TProcesses : public TClassCollection {
 public:
  TProcesses(THost* host, TMetaItemClass itemClass) : TClassCollection(std::move(itemClass)), FHost(host) {}
  std::string ClassName() const override { return "TProcesses"; }
  THost* Host() const { return FHost; }
  virtual void Refresh() = 0;
  TProcess* Add() { return static_cast<TProcess*>(AddNew()); }
  void Assign(const TPersistent& source) override;

 private:
  THost* FHost;
};

// A to-do entry of a managed database; stored with the database's settings.
class TToDoItem : public TCollectionItem {
 public:
  std::string ClassName() const override { return "TToDoItem"; }
  const TPropTable* Published() const override;
  int16_t Priority = 0;
  std::string ObjectName;
  std::string Category;
  std::string UserName;
  std::string Action;
  void Assign(const TPersistent& source) override;
};

class TToDoItems : public TOwnedCollection<TToDoItem> {
 public:
  std::string ClassName() const override { return "TToDoItems"; }
};

// A user-defined function held in a shared library.
class TMetaUDF : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMetaUDF"; }
  const std::string& LibName() const { return FLibName; }
  virtual void SetLibName(const std::string& value);
  void Assign(const TPersistent& source) override;

 private:
  std::string FLibName;
};

class TMetaUDFs : public TMetaItemsCollection {
 public:
  TMetaUDFs(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaUDF>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaUDFs"; }
  TMetaUDF* Add() { return static_cast<TMetaUDF*>(AddNew()); }
  TMetaUDF* GetItem(int index) const { return static_cast<TMetaUDF*>(TCollection::GetItem(index)); }
  void Assign(const TPersistent& source) override;
};

// Every failure of a report file.
class EFileReport : public Exception {
 public:
  using Exception::Exception;
};

// Report kinds.
constexpr char kReportNoFile = '\x1f';
constexpr char kReportFrf = ' ';
constexpr char kReportFrp = '!';

// ".frf" for ' ', ".frp" for '!', empty otherwise.
std::string ReportFileExt(char kind);
// Folder + "/" (when missing) + name + ext. Raises EFileReport for a name that is empty or
// holds a path separator, ".." or NUL, so that no file outside the folder is reached.
std::string ReportFileName(const std::string& folder, const std::string& name, const std::string& ext);

// A report of a database kept in a file of the database's ReportDir, which follows the
// report's name at ApplyChanges: a rename moves the file, an alteration rewrites it, a drop
// deletes it (to the desktop's trash).
class TMetaReport : public TMetaItem {
 public:
  TMetaReport();
  ~TMetaReport() override;
  std::string ClassName() const override { return "TMetaReport"; }

  char ReportKind = kReportNoFile;
  TMemoryStream& Content() { return *FContent; }
  const TMemoryStream& Content() const { return *FContent; }
  bool IsFileReport() const { return ReportKind == kReportFrf || ReportKind == kReportFrp; }

  void Assign(const TPersistent& source) override;
  void DoRefresh() override;
  void ApplyChanges() override;
  void SetModified(bool value) override;
  void BeforeDestruction() override;

 private:
  // The report folder of a connected manager database; false when there is none.
  bool ReportDir(std::string& dir) const;
  void EnsureReportDir(const std::string& dir) const;
  void DeleteReportFile();
  std::unique_ptr<TMemoryStream> FContent;
};

class TMetaReports : public TMetaItemsCollection {
 public:
  TMetaReports(TPersistent* owner, TMetaItemClass itemClass = TMetaItemClass::Of<TMetaReport>())
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMetaReports"; }
  // RefreshIfNeeded, then the first report with that name (the collection's case rule) and kind.
  TMetaReport* FindReport(const std::string& name, char kind);
  TMetaReport* GetItem(int index) const { return static_cast<TMetaReport*>(TCollection::GetItem(index)); }
  TMetaReport* Insert(int index) { return static_cast<TMetaReport*>(TCollection::Insert(index)); }
};
