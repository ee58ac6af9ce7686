#pragma once
// The MySQL migration project: TMyProjectInfo makes its destination, data options and
// script-file records the MySQL ones (compressed protocol, SSH tunnel, foreign key
// checks, script character set). Every project the programs create is of this class.
// One thread at a time.
#include <string>

#include "ProfileClasses.h"

// The MySQL destination: the base connection plus compression and the SSH tunnel.
class TMyDestConnectionInfo : public TDestConnectionInfo {
 public:
  std::string ClassName() const override { return "TMyDestConnectionInfo"; }
  const TPropTable* Published() const override;
  // From a TMyDestConnectionInfo every member; from a base record the base members only.
  void Assign(const TPersistent& source) override;

  bool CompressData = false;
  bool SSHEnable = false;
  std::string SSHHost;
  std::string SSHPort;
  std::string SSHLogin;
  std::string SSHPassword;    // stored encoded
  std::string SSHPrivateKey;  // key file path, stored as it is
  bool SSHKeyAuth = false;
};

class TMyImportDataOptions : public TImportDataOptions {
 public:
  std::string ClassName() const override { return "TMyImportDataOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  bool DisableForeignKeyChecks = false;
};

// Never stored.
class TMyDestSQLScriptInfo : public TDestSQLScriptInfo {
 public:
  std::string ClassName() const override { return "TMyDestSQLScriptInfo"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;

  std::string FileCharset;  // MySQL character set of the script file; empty: none chosen
  std::string ServerVersion;
};

class TMyProjectInfo : public TProjectInfo {
 public:
  TMyProjectInfo();
  std::string ClassName() const override { return "TMyProjectInfo"; }
  // The inherited test and a non-empty destination port.
  bool IsValid() const override;

  // The records as their MySQL classes; raise when a record is of another class.
  TMyDestConnectionInfo& GetMyDestinationDatabase() const;
  TMyImportDataOptions& GetMyDataOptions() const;
  TMyDestSQLScriptInfo& GetMyDestSQLScript() const;

 protected:
  std::unique_ptr<TDestConnectionInfo> CreateDestinationInfo() override;
  std::unique_ptr<TImportDataOptions> CreateDataOptions() override;
  std::unique_ptr<TDestSQLScriptInfo> CreateDestSQLScriptInfo() override;
};
