// The catalogue of SQLite: the sqlite_master table of a database ("main" or an attached one).
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// No schema column is named because sqlite_master has none.
const TzqObjectColumns kObjects{.Name = "NAME", .Type = "TYPE", .Tables = {"table"}, .Views = {"view"}};
}

int SQLiteIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  // The table is particular to SQLite, so a query that runs is enough for the answer 2.
  return ProbeRuns(m, "select NAME from sqlite_master", 2);
}

bool SQLiteLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  // An attached database, say archive, is read from archive.sqlite_master; any spelling of main is
  // turned into lower case.
  std::string d = "main";
  if (!Empty(db)) {
    d = db->GetRealNameSQL();
    if (SameText(d, "main")) d = "main";
  }
  return LoadObjects(ctx, "select * from " + d + ".sqlite_master", kObjects, c, filter, db);
}
