#include "MySQLTables.h"

TMyTables::TMyTables(TPersistent* owner) : TMetaTables(owner) {}
