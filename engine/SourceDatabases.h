#pragma once
// The source database object of a project's connection settings: the ODBC, OLE DB-style or
// Access reader the connection kind names, with the name, login and timeouts of the
// settings, not yet connected. The console runner, the wizard and the tools make their
// sources here, so that a project reaches the same reader everywhere.
#include <memory>

class TCoreDatabase;
class TSourceConnectionInfo;

std::unique_ptr<TCoreDatabase> CreateSourceDatabase(const TSourceConnectionInfo& info);
