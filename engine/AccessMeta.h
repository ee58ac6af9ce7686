#pragma once
// TAccessDatabase: the Microsoft Access source. Name is the file; the connection string is
// the Jet (".mdb") or ACE (".accdb") provider string for it; after connecting the server
// kind is Access whatever the provider words say. A file with a database password opens
// with that password (Password); encrypted files cannot be read and raise an error that
// says so. One thread at a time.
#include <string>

#include "ADOXMeta.h"

class TAccessDatabase : public TADOXDatabase {
 public:
  std::string ClassName() const override { return "TAccessDatabase"; }
  std::string GetConnectionString() const override;
  std::string GetCatalogName() const override;
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return false; }

 protected:
  bool DoConnect() override;
};
