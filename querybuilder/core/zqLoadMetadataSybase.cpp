// The catalogue of Sybase (Adaptive Server Anywhere and Adaptive Server Enterprise).
#include "TextUtils.h"
#include "zqLoadMetadataShared.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

namespace {
// These are the result columns of sp_tables, which marks system tables and views by type. The
// schemas listed add a second test, by owner.
const TzqObjectColumns kSpTables{.Schema = "TABLE_OWNER",
                                 .Name = "TABLE_NAME",
                                 .Type = "TABLE_TYPE",
                                 .Tables = {"TABLE"},
                                 .SystemTables = {"SYSTEM TABLE"},
                                 .Views = {"VIEW"},
                                 .SystemViews = {"SYSTEM VIEW"},
                                 .SystemSchemas = {"sys", "rs_systabgroup"}};
// The query gives one row per column pair, so FOREIGN_KEY_ID is needed to gather the rows of one
// key. It selects no database names, hence no database columns here.
const TzqRelationColumns kAnywhereRelations{.MasterSchema = "PK_SCHEMA_NAME",
                                            .MasterName = "PK_TABLE_NAME",
                                            .KeyFields = "PK_FIELD_NAME",
                                            .ChildSchema = "FK_SCHEMA_NAME",
                                            .ChildName = "FK_TABLE_NAME",
                                            .ChildFields = "FK_FIELD_NAME",
                                            .RelationId = "FOREIGN_KEY_ID"};
// Differs from the Anywhere set by the two database columns: sysreferences stores a database id
// for either side of a key.
const TzqRelationColumns kASERelations{.MasterDatabase = "PK_DATABASE_NAME",
                                       .MasterSchema = "PK_SCHEMA_NAME",
                                       .MasterName = "PK_TABLE_NAME",
                                       .KeyFields = "PK_FIELD_NAME",
                                       .ChildDatabase = "FK_DATABASE_NAME",
                                       .ChildSchema = "FK_SCHEMA_NAME",
                                       .ChildName = "FK_TABLE_NAME",
                                       .ChildFields = "FK_FIELD_NAME",
                                       .RelationId = "FOREIGN_KEY_ID"};

// True when the first value of the query contains at least one of the words, compared with case.
// An empty result, a NULL and a refused statement all give false, so a probe can be sent to a
// server of any kind.
bool FirstFieldContains(TzqBaseMetadataProvider* m, const std::string& sql, std::initializer_list<const char*> words) {
  try {
    auto ds = m->OpenQuery(sql);
    std::string v;
    if (!FirstValue(ds.get(), v)) return false;
    for (const char* w : words)
      if (v.find(w) != std::string::npos) return true;
  } catch (const Exception&) {
    // A probe of a server of another kind: a refused statement means "not this server".
  }
  return false;
}
bool SybaseIsAnywhere(TzqBaseMetadataProvider* m) {
  return FirstFieldContains(m, "select xp_msver('CompanyName')", {"Sybase", "iAnywhere"});
}
bool SybaseIsASE(TzqBaseMetadataProvider* m) {
  // The version banner holds more than the product name, so the words are searched for inside it
  // and not compared with the whole text.
  return FirstFieldContains(m, "select @@version", {"Adaptive Server Enterprise"});
}

// The foreign keys of Adaptive Server Anywhere (prefix p: "<database>." or empty).
std::string AnywhereRelationsSQL(const std::string& p) {
  // The placeholder stands directly before the owner: with p "sales." the text "%0:sSYS.SYSTABLE"
  // becomes "sales.SYS.SYSTABLE", with an empty p just "SYS.SYSTABLE". The final order by keeps
  // the column pairs of one key on adjacent rows.
  return StringReplace(
      "select   pktbluser.user_name as PK_SCHEMA_NAME, pktbl.table_name as PK_TABLE_NAME, pkcol.column_name as "
      "PK_FIELD_NAME,   fktbluser.user_name as FK_SCHEMA_NAME, fktbl.table_name as FK_TABLE_NAME, "
      "fkcol.column_name as FK_FIELD_NAME,   fkcols.foreign_key_id as FOREIGN_KEY_ID from SYSFOREIGNKEY fk   inner "
      "join %0:sSYS.SYSFKCOL fkcols on fk.foreign_table_id=fkcols.foreign_table_id and "
      "fk.foreign_key_id=fkcols.foreign_key_id   inner join %0:sSYS.SYSCOLUMN pkcol on "
      "fk.primary_table_id=pkcol.table_id and fkcols.primary_column_id=pkcol.column_id   inner join "
      "%0:sSYS.SYSCOLUMN fkcol on fk.foreign_table_id=fkcol.table_id and fkcols.foreign_column_id =fkcol.column_id   "
      "inner join %0:sSYS.SYSTABLE pktbl on fk.primary_table_id=pktbl.table_id   inner join %0:sSYS.SYSUSERPERM "
      "pktbluser on pktbluser.user_id=pktbl.creator   inner join %0:sSYS.SYSTABLE fktbl on "
      "fk.foreign_table_id=fktbl.table_id   inner join %0:sSYS.SYSUSERPERM fktbluser on "
      "fktbluser.user_id=fktbl.creator order by fk.foreign_table_id, fk.foreign_key_id",
      "%0:s", p);
}

// The foreign keys of Adaptive Server Enterprise: sysreferences holds up to four column
// pairs per row, read as one row per pair.
std::string ASERelationsSQL(const std::string& p, const std::string& dbLiteral) {
  std::string pairs;
  // Each pass adds a select over one numbered pair, refkey1 with fokey1 and so on. An unused pair
  // has 0 in fokey, so a key of two columns gives rows from the first two selects and none from
  // the others.
  for (int k = 1; k <= 4; ++k) {
    const std::string n = IntToStr(k);
    if (k > 1) pairs += " union all ";
    pairs += "select pk_database_id = pmrydbid, pk_table_id = reftabid, pk_field_id = refkey" + n +
             ", fk_database_id = frgndbid, fk_table_id = tableid, fk_field_id = fokey" + n +
             ", foreign_key_id=constrid from " + p + "dbo.sysreferences where fokey" + n + "!=0";
  }
  // Ids are turned into names on the server. Where db_name gives NULL, isnull puts dbLiteral in
  // its place. Ordering by both tables and then by the constraint keeps the rows of one key
  // together.
  return "select r.pk_table_id, pk_database_name = isnull(db_name(r.pk_database_id), " + dbLiteral +
         "), pk_schema_name = user_name(pko.uid), pk_table_name = object_name(r.pk_table_id, r.pk_database_id), "
         "pk_field_name = col_name(r.pk_table_id,r.pk_field_id,r.pk_database_id), r.fk_table_id, "
         "fk_database_name = isnull(db_name(r.fk_database_id), " +
         dbLiteral +
         "), fk_schema_name = user_name(fko.uid), fk_table_name = object_name(r.fk_table_id, r.fk_database_id), "
         "fk_field_name = col_name(r.fk_table_id,r.fk_field_id,r.fk_database_id), r.foreign_key_id from (" +
         pairs + ") r, " + p + "dbo.sysobjects pko, " + p +
         "dbo.sysobjects fko where (r.pk_table_id=pko.id) and (r.fk_table_id=fko.id) order by pk_table_id, "
         "fk_table_id, foreign_key_id";
}
}  // namespace

int SybaseIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  // The second probe is sent only when the first fails. There is no answer 1 here: a server that
  // is neither of the two gives 0.
  return SybaseIsAnywhere(m) || SybaseIsASE(m) ? 2 : 0;
}

// DB_ID() without an argument is the current database. A null result leads Prefix to return an
// empty text.
std::unique_ptr<TSQLQualifiedName> SybaseGetDefaultDatabaseName(TzqSQLContext& ctx) {
  return DefaultDbByQuery(ctx, "select cast(DB_NAME(DB_ID()) as varchar(255))", false);
}

// Puts the user's own schema before dbo. For the user dbo one entry is added, not two. The result
// tells whether this call added something, so it stays true if an error comes after the first
// addition.
bool SybaseGetDefaultSchemaNames(TzqSQLContext& ctx, TSQLIdentifiersCollection& list) {
  bool added = false;
  if (!CanExec(ctx)) return false;
  try {
    auto ds = ctx.MetadataProvider()->OpenQuery("select cast(user_name() as varchar(255))");
    std::string v;
    if (FirstValue(ds.get(), v)) {
      list.AddIdentifier(v);
      added = true;
    }
    // The caller's list may hold dbo already. If the query above throws, this step is skipped as
    // well.
    if (!list.ContainsIdentifierText("dbo")) {
      list.AddIdentifier("dbo");
      added = true;
    }
  } catch (const std::exception& e) {
    LogSwallowed("Default schemas", e.what());
  }
  return added;
}

bool SybaseGetDatabasesList(TzqSQLContext& ctx, TSQLQualifiedNamesList& list) {
  if (!CanExec(ctx)) return false;
  try {
    // Connecting inside the try turns a failed connection into a logged message and the result
    // false, not an exception for the caller.
    if (!ctx.MetadataProvider()->GetConnected()) ctx.MetadataProvider()->Connect();
    TzqMetadataDatabasesFetcherFromQuery f(ctx);
    f.SQL = "exec sp_databases";
    f.NameFieldName = "DATABASE_NAME";
    f.Fetch(list);
    return true;
  } catch (const std::exception& e) {
    LogSwallowed("Databases list", e.what());
    return false;
  }
}

bool SybaseLoadMetadataObjects(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                               TSQLQualifiedName* db) {
  if (!CanExec(ctx)) return false;
  // A system procedure called with a database name in front works on that database: for sales the
  // statement is "exec sales.dbo.sp_tables". The statement itself takes no filter; the filter is
  // handed on to LoadObjects.
  return LoadObjects(ctx, Empty(db) ? "exec dbo.sp_tables" : "exec " + db->GetSQL() + ".dbo.sp_tables", kSpTables, c,
                     filter, db);
}

bool SybaseLoadMetadataRelations(TzqSQLContext& ctx, TzqMetadataContainer& c, TzqMetadataFilter* filter,
                                 TSQLQualifiedName* db) {
  TzqBaseMetadataProvider* m = ctx.MetadataProvider();
  if (!CanExec(ctx)) return false;
  // The two servers keep foreign keys in different system tables, so the kind found here selects
  // both the SQL and its column set. A server that is neither ends the call before any catalogue
  // query.
  const bool anywhere = SybaseIsAnywhere(m);
  if (!anywhere && !SybaseIsASE(m)) return false;
  auto current = SybaseGetDefaultDatabaseName(ctx);
  const std::string p = Prefix(ctx, db, current.get());
  if (anywhere) return LoadRelations(ctx, AnywhereRelationsSQL(p), kAnywhereRelations, c, filter, db);
  // The database name is passed as the fallback only when the query goes to another database, that
  // is, when p is not empty.
  const std::string dbLiteral = CatalogueLiteral(p.empty() || Empty(db) ? "" : db->GetSQL());
  return LoadRelations(ctx, ASERelationsSQL(p, dbLiteral), kASERelations, c, filter, db);
}
