/*
 * Checks the DDL trigger collection and its items against a test connection that is given rows for
 * exact query texts. The texts the collection should send are spelled out once in the first test;
 * the later tests mostly ask the collection for its own query and answer that. A loaded fixture
 * then supplies four triggers, and the tests compare the create, change and rename scripts and the
 * dependencies made from them. An answer has to be registered before the refresh that asks for it.
 */
#include "MSDDLTriggers.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// Collection makes the object on first use. The cast to a reference throws std::bad_cast when the
// kind is bound to another class, so a wrong case in the factory ends the test at once.
TMSDDLTriggers& Triggers(TTestDatabase& t) {
  return dynamic_cast<TMSDDLTriggers&>(t->Collection(K::DDLTriggers));
}

// Values are matched to columns by position, fifteen to a row, with onserver as the sixth. A
// column added to the refresh query has to be added here and in each row at the same place.
TRows TriggerRows(std::vector<std::vector<Variant>> values) {
  return Text({"id", "name", "type", "is_disabled", "is_not_for_replication", "onserver", "definition",
               "execute_as_principal_id", "execas", "cmt", "assembly", "assembly_class", "assembly_method", "aexecasid",
               "aexecas"},
              std::move(values));
}

// Null is not the same as empty text here: a null definition on a row of type TR is what makes a
// trigger count as encrypted.
const Variant N = Variant::Null();

// The length is compared first because the subtraction is unsigned: with a shorter s it would wrap
// around to a huge position and compare would throw.
bool EndsStr(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

TEST(MSDDLTriggers, Queries) {
  TTestDatabase t("9.00.3042");
  const std::string all = Triggers(t).GetRefreshSQL("", "");
  // Both halves of the UNION ALL must give the same columns in the same order. The server half
  // therefore fills the ones it does not read with constants: 0 for is_not_for_replication and ''
  // for cmt.
  EXPECT_EQ(all,
            "SELECT o.object_id AS id, o.name COLLATE database_default AS name, o.type, o.is_disabled, "
            "o.is_not_for_replication, CAST(0 AS bit) AS onserver, c.definition COLLATE database_default AS "
            "definition, c.execute_as_principal_id, ue.name COLLATE database_default AS execas, CAST(p.[value] AS "
            "nvarchar(max)) AS cmt, a.name COLLATE database_default AS assembly, am.assembly_class COLLATE "
            "database_default AS assembly_class, am.assembly_method COLLATE database_default AS assembly_method, "
            "am.execute_as_principal_id AS aexecasid, ue2.name COLLATE database_default AS aexecas FROM sys.triggers o "
            "LEFT OUTER JOIN sys.sql_modules c ON o.type = 'TR' AND o.object_id = c.object_id LEFT OUTER JOIN "
            "sys.database_principals ue ON ue.principal_id = c.execute_as_principal_id LEFT OUTER JOIN "
            "sys.assembly_modules am ON o.type = 'TA' AND o.object_id = am.object_id LEFT OUTER JOIN sys.assemblies a "
            "ON a.assembly_id = am.assembly_id LEFT OUTER JOIN sys.database_principals ue2 ON ue2.principal_id = "
            "am.execute_as_principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
            "p.name = 'MS_Description' WHERE o.parent_class = 0 UNION ALL SELECT o.object_id AS id, o.name COLLATE "
            "database_default AS name, o.type, o.is_disabled, CAST(0 AS bit) AS is_not_for_replication, CAST(1 AS "
            "bit) AS onserver, c.definition COLLATE database_default AS definition, c.execute_as_principal_id, "
            "ue.name COLLATE database_default AS execas, '' AS cmt, a.name COLLATE database_default AS assembly, "
            "am.assembly_class COLLATE database_default AS assembly_class, am.assembly_method COLLATE "
            "database_default AS assembly_method, am.execute_as_principal_id AS aexecasid, ue2.name COLLATE "
            "database_default AS aexecas FROM sys.server_triggers o LEFT OUTER JOIN sys.server_sql_modules c ON "
            "o.type = 'TR' AND o.object_id = c.object_id LEFT OUTER JOIN sys.server_principals ue ON "
            "ue.principal_id = c.execute_as_principal_id LEFT OUTER JOIN sys.server_assembly_modules am ON o.type = "
            "'TA' AND o.object_id = am.object_id LEFT OUTER JOIN master.sys.assemblies a ON a.assembly_id = "
            "am.assembly_id LEFT OUTER JOIN sys.server_principals ue2 ON ue2.principal_id = "
            "am.execute_as_principal_id");
  // The name is filtered in both halves. The database half already has a WHERE and gets an AND,
  // the server half gets its own WHERE, and the quote in it's is doubled to N'it''s'.
  const std::string one = Triggers(t).GetRefreshSQL("it's", "");
  EXPECT_NE(one.find("WHERE o.parent_class = 0 AND o.name = N'it''s' UNION ALL"), std::string::npos);
  EXPECT_TRUE(EndsStr(one, "am.execute_as_principal_id WHERE o.name = N'it''s'")) << one;
  // The scope picks the catalogue views. Only the database form needs parent_class = 0, which
  // keeps the triggers of tables and views out.
  EXPECT_EQ(Triggers(t).GetEventsSQL("d", false),
            "SELECT e.type, e.type_desc, t.name COLLATE database_default AS name FROM sys.events e INNER JOIN "
            "sys.triggers t ON t.object_id = e.object_id WHERE t.parent_class = 0 AND t.name = N'd'");
  EXPECT_EQ(Triggers(t).GetEventsSQL("s", true),
            "SELECT e.type, e.type_desc, t.name COLLATE database_default AS name FROM sys.server_events e INNER JOIN "
            "sys.server_triggers t ON t.object_id = e.object_id WHERE t.name = N's'");

  // A database at level 70 knows no COLLATE clause; before SQL Server 2005 nothing is read.
  t->SetCompatibilityLevel(70);
  // The expected text is derived from the full one by cutting the clause with its trailing space,
  // so "o.name COLLATE database_default AS name" becomes "o.name AS name" with single spaces.
  EXPECT_EQ(Triggers(t).GetRefreshSQL("", ""), StringReplace(all, "COLLATE database_default ", ""));
  EXPECT_EQ(Triggers(t).GetEventsSQL("d", false).find("COLLATE"), std::string::npos);
  TTestDatabase old("8.00.2039");
  EXPECT_EQ(Triggers(old).GetRefreshSQL("", ""), "");
}

// The triggers of a database as a whole refresh reads them: a database trigger and a
// server trigger of the same name, an encrypted one and a CLR one.
struct TLoaded {
  // The member is built before the constructor body runs, so the queries asked for below already
  // follow version 9.00.
  TTestDatabase T{"9.00.3042"};
  TLoaded() {
    // Four cases in one answer: -2 as the principal stands for OWNER, 5 with the name ops for a
    // named user, a null definition for an encrypted trigger, and type TA with its data in the
    // assembly columns.
    T.Conn->Answer(
        Triggers(T).GetRefreshSQL("", ""),
        TriggerRows({
            {"1", "audit", "TR", "0", "0", "0",
             "\r\n-- keeps a log\r\nSET ANSI_NULLS ON\r\nCREATE TRIGGER audit ON DATABASE WITH EXECUTE AS OWNER FOR "
             "CREATE_TABLE AS\r\nPRINT 'as ''AS'' as'\r\n",
             "-2", N, "logs DDL", N, N, N, N, N},
            {"2", "audit", "TR", "1", "0", "1", "CREATE TRIGGER audit ON ALL SERVER FOR CREATE_LOGIN AS PRINT 2", "5",
             "ops", "", N, N, N, N, N},
            {"3", "hidden", "TR", "0", "0", "0", N, "0", N, N, N, N, N, N, N},
            {"4", "clr", "TA", "0", "0", "0", N, N, N, N, "asm", "Ns.Cls", "Fire", "7", "runner"},
        }));
    // Two triggers are named audit, so the name alone cannot place an event. The onserver column
    // does: CREATE_LOGIN with 1 goes to the server trigger, the rows with 0 to the database's.
    T.Conn->Answer(Triggers(T).GetEventsSQL("", false),
                   Text({"type", "type_desc", "name", "onserver"}, {{"21", "CREATE_TABLE", "audit", "0"},
                                                                    {"23", "DROP_TABLE", "audit", "0"},
                                                                    {"1", "CREATE_LOGIN", "audit", "1"},
                                                                    {"21", "CREATE_TABLE", "clr", "0"}}));
    // Refresh comes last, since it sends the two queries answered above.
    Triggers(T).Refresh();
  }
  // The index follows the order of the rows: 0 the database's audit, 1 the server's audit, 2
  // hidden, 3 clr.
  TMSDDLTrigger& Get(int i) { return *Triggers(T).GetItem(i); }
};

TEST(MSDDLTriggers, WholeRefreshReadsEventsAndBodies) {
  TLoaded l;
  ASSERT_EQ(Triggers(l.T).Count(), 4);
  TMSDDLTrigger& db = l.Get(0);
  TMSDDLTrigger& server = l.Get(1);
  // The definition names CREATE_TABLE alone, yet two events are expected: the list comes from the
  // event rows and not from the stored text.
  EXPECT_EQ(db.Events(), std::vector<std::string>({"CREATE_TABLE", "DROP_TABLE"}));
  EXPECT_EQ(server.Events(), std::vector<std::string>({"CREATE_LOGIN"}));
  // The line break after AS and the one at the end are cut off, while the words AS inside the
  // string literal stay part of the body.
  EXPECT_EQ(db.SQL(), "PRINT 'as ''AS'' as'");  // the AS of EXECUTE AS is an option
  EXPECT_EQ(db.ExecAs(), TMSExecContext::msecOwner);
  // The empty line at the start of the stored text is dropped, but the break before CREATE is
  // kept, so the prefix can be put straight in front of a generated statement.
  EXPECT_EQ(db.Prefix(), "-- keeps a log\r\nSET ANSI_NULLS ON\r\n");
  EXPECT_EQ(server.ExecAs(), TMSExecContext::msecUser);
  EXPECT_EQ(server.ExecAsUser(), "ops");
  EXPECT_TRUE(server.Disabled());
  // Loading must leave the object unmodified, or the database's change script would alter triggers
  // that nobody touched.
  EXPECT_FALSE(db.GetModified());

  // CREATE is built from the properties, not copied from the definition, so it shows DROP_TABLE
  // too. The comment follows as a batch of its own, because the trigger has to exist before a
  // property can be attached to it.
  EXPECT_EQ(db.GetCreateSQL(),
            "-- keeps a log\r\nSET ANSI_NULLS ON\r\nCREATE TRIGGER [audit] ON DATABASE\r\nWITH EXECUTE AS "
            "OWNER\r\nFOR CREATE_TABLE, DROP_TABLE\r\nAS\r\nPRINT 'as ''AS'' as'\r\nGO\r\n\r\nEXEC "
            "sp_addextendedproperty 'MS_Description', N'logs DDL', 'trigger', N'audit'\r\nGO");
  // A disabled server trigger: DISABLE TRIGGER after CREATE, no comment.
  EXPECT_EQ(server.GetCreateSQL(),
            "CREATE TRIGGER [audit] ON ALL SERVER\r\nWITH EXECUTE AS 'ops'\r\nFOR CREATE_LOGIN\r\nAS\r\nPRINT "
            "2\r\nGO\r\n\r\nDISABLE TRIGGER [audit] ON ALL SERVER\r\nGO");

  TMSDDLTrigger& hidden = l.Get(2);
  EXPECT_TRUE(hidden.WithEncryption());
  EXPECT_EQ(hidden.SQL(), "/* encrypted */");
  // No event rows were answered for this trigger, so the list after FOR is empty.
  EXPECT_EQ(hidden.GetCreateSQL(),
            "CREATE TRIGGER [hidden] ON DATABASE\r\nWITH ENCRYPTION, EXECUTE AS CALLER\r\nFOR \r\nAS\r\n/* encrypted "
            "*/\r\nGO");

  TMSDDLTrigger& clr = l.Get(3);
  EXPECT_TRUE(clr.IsCLR());
  // The body is put together from the three assembly columns, each in its own brackets. The user
  // comes from aexecas, because execas is null in the row of a CLR trigger.
  EXPECT_EQ(clr.SQL(), "[asm].[Ns.Cls].[Fire]");
  EXPECT_EQ(clr.ExecAsUser(), "runner");
  EXPECT_EQ(clr.GetCreateSQL(),
            "CREATE TRIGGER [clr] ON DATABASE\r\nWITH EXECUTE AS 'runner'\r\nFOR CREATE_TABLE\r\nAS\r\nEXTERNAL NAME "
            "[asm].[Ns.Cls].[Fire]\r\nGO");
}

// Refreshing a single item has to choose its row by scope, because a name may exist on the
// database and on the server at once.
TEST(MSDDLTriggers, OneTriggerReadAgainInItsScope) {
  TLoaded l;
  TMSDDLTrigger& server = l.Get(1);
  // Both scopes answer for the name; the server trigger takes only its own row.
  l.T.Conn->Answer(
      Triggers(l.T).GetRefreshSQL("audit", ""),
      TriggerRows({{"1", "audit", "TR", "0", "0", "0", "CREATE TRIGGER audit ON DATABASE FOR X AS PRINT 1", "0", N, N,
                    N, N, N, N, N},
                   {"2", "audit", "TR", "0", "0", "1", "CREATE TRIGGER audit ON ALL SERVER FOR ALTER_LOGIN AS PRINT 3",
                    "0", N, N, N, N, N, N, N}}));
  // This events query is already bound to one scope, so its rows need no onserver column.
  l.T.Conn->Answer(Triggers(l.T).GetEventsSQL("audit", true),
                   Text({"type", "type_desc", "name"}, {{"2", "ALTER_LOGIN", "audit"}}));
  server.Refresh();
  EXPECT_EQ(server.SQL(), "PRINT 3");
  // The first load had is_disabled 1 and this row has 0, which shows that the state was really
  // replaced.
  EXPECT_FALSE(server.Disabled());
  EXPECT_EQ(server.Events(), std::vector<std::string>({"ALTER_LOGIN"}));

  l.T.Conn->Answer(Triggers(l.T).GetRefreshSQL("hidden", ""),
                   TriggerRows({{"3", "hidden", "TR", "0", "0", "0", N, "0", N, N, N, N, N, N, N}}));
  l.T.Conn->Answer(Triggers(l.T).GetEventsSQL("hidden", false), Text({"type", "type_desc", "name"}, {}));
  l.Get(2).Refresh();
  EXPECT_EQ(l.Get(2).SQL(), "/* encrypted */");

  // No row for the name means that the trigger is not on the server, and the refresh reports that
  // as ENoItem instead of leaving an empty item.
  l.T.Conn->Answer(Triggers(l.T).GetRefreshSQL("gone", ""), TriggerRows({}));
  TMSDDLTrigger* gone = static_cast<TMSDDLTrigger*>(Triggers(l.T).Add());
  gone->SetName("gone");
  EXPECT_THROW(gone->Refresh(), ENoItem);
}

// The steps build on each other: db keeps the body 'changed' and the empty comment from the first
// step, and both show in the script for the other scope.
TEST(MSDDLTriggers, ChangeScripts) {
  TLoaded l;
  TMSDDLTrigger& db = l.Get(0);
  db.SetSQL("PRINT 'changed'");
  // Emptying a comment that was read from the server calls for sp_dropextendedproperty; an empty
  // value is not written.
  db.SetComment("");
  EXPECT_EQ(db.GetChangesSQL(),
            "-- keeps a log\r\nSET ANSI_NULLS ON\r\nALTER TRIGGER [audit] ON DATABASE\r\nWITH EXECUTE AS "
            "OWNER\r\nFOR CREATE_TABLE, DROP_TABLE\r\nAS\r\nPRINT 'changed'\r\nGO\r\n\r\nEXEC "
            "sp_dropextendedproperty 'MS_Description', 'trigger', N'audit'\r\nGO");

  // Disabling alone changes the state with its own statement after the ALTER.
  TMSDDLTrigger& clr = l.Get(3);
  clr.SetDisabled(true);
  EXPECT_EQ(clr.GetChangesSQL(),
            "ALTER TRIGGER [clr] ON DATABASE\r\nWITH EXECUTE AS 'runner'\r\nFOR CREATE_TABLE\r\nAS\r\nEXTERNAL NAME "
            "[asm].[Ns.Cls].[Fire]\r\nGO\r\n\r\nDISABLE TRIGGER [clr] ON DATABASE\r\nGO");

  // Another scope: dropped where it was, created where it goes (a server trigger has no comment).
  db.ResetChangeFlags();
  // The first round of changes is cleared here without being applied, so what follows shows the
  // change of scope alone.
  db.SetModified(false);
  db.SetIsOnServer(true);
  EXPECT_EQ(db.GetChangesSQL(),
            "DROP TRIGGER [audit] ON DATABASE\r\nGO\r\n\r\n-- keeps a log\r\nSET ANSI_NULLS ON\r\nCREATE TRIGGER "
            "[audit] ON ALL SERVER\r\nWITH EXECUTE AS OWNER\r\nFOR CREATE_TABLE, DROP_TABLE\r\nAS\r\nPRINT "
            "'changed'\r\nGO");

  // A rename drops the old trigger and creates the new one; the alteration adds nothing.
  TMSDDLTrigger& server = l.Get(1);
  // The new event list has no ALTER of its own. It appears in the CREATE of the renamed trigger,
  // followed by DISABLE, since a newly created trigger starts out enabled.
  server.SetEvents({"CREATE_LOGIN", "DROP_LOGIN"});
  server.SetName("audit2");
  EXPECT_EQ(server.GetChangesSQL(),
            "DROP TRIGGER [audit] ON ALL SERVER\r\nGO\r\n\r\nCREATE TRIGGER [audit2] ON ALL SERVER\r\nWITH EXECUTE "
            "AS 'ops'\r\nFOR CREATE_LOGIN, DROP_LOGIN\r\nAS\r\nPRINT 2\r\nGO\r\n\r\nDISABLE TRIGGER [audit2] ON ALL "
            "SERVER\r\nGO");
}

TEST(MSDDLTriggers, DependenciesOfADatabaseTrigger) {
  TLoaded l;
  // The query is written out in full, so the row below is delivered only if the trigger sends
  // exactly this text.
  const std::string sql =
      "SELECT o.name, '' AS usrname, o.type, CASE d.class WHEN 0 THEN ro.name WHEN 1 THEN ro.name WHEN 2 THEN t.name "
      "WHEN 3 THEN x.name WHEN 4 THEN f.name END AS depname, CASE d.class WHEN 0 THEN ros.name WHEN 1 THEN ros.name "
      "WHEN 2 THEN ts.name WHEN 3 THEN xs.name WHEN 4 THEN '' END AS depusrname, CASE d.class WHEN 0 THEN ro.type "
      "WHEN 1 THEN ro.type WHEN 2 THEN 'T' WHEN 3 THEN 'XC' WHEN 4 THEN 'PF' END AS deptype, NULL AS parname, NULL AS "
      "partype, pod.name AS depparname, pod.type AS deppartype, NULL AS colname, NULL AS depcolname, d.is_selected "
      "AS readobj, is_updated AS resultobj, is_select_all AS selall FROM sys.sql_dependencies d INNER JOIN "
      "sys.triggers o ON o.object_id = d.object_id LEFT OUTER JOIN sys.objects ro ON ro.object_id = "
      "d.referenced_major_id AND d.class IN (0, 1) LEFT OUTER JOIN sys.schemas ros ON ros.schema_id = ro.schema_id "
      "LEFT OUTER JOIN sys.types t ON t.user_type_id = d.referenced_major_id AND d.class = 2 LEFT OUTER JOIN "
      "sys.schemas ts ON ts.schema_id = t.schema_id LEFT OUTER JOIN sys.xml_schema_collections x ON "
      "x.xml_collection_id = d.referenced_major_id AND d.class = 3 LEFT OUTER JOIN sys.schemas xs ON xs.schema_id = "
      "x.schema_id LEFT OUTER JOIN sys.partition_functions f ON f.function_id = d.referenced_major_id AND d.class = "
      "4 LEFT OUTER JOIN sys.objects pod ON pod.object_id = ro.parent_object_id WHERE o.parent_class = 0 AND o.name "
      "= N'audit'";
  l.T.Conn->Answer(sql, Text({"name", "usrname", "type", "depname", "depusrname", "deptype", "parname", "partype",
                              "depparname", "deppartype", "colname", "depcolname", "readobj", "resultobj", "selall"},
                             {{"audit", "", "TR", "DDLLog", "dbo", "U", N, N, N, N, N, N, "0", "1", "0"}}));
  TMSDependencyList usedBy, uses;
  l.Get(0).GetDependencies(usedBy, uses);
  EXPECT_TRUE(usedBy.empty());
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->ObjectName, "DDLLog");
  EXPECT_EQ(uses[0]->Owner, "dbo");
  EXPECT_EQ(uses[0]->ObjectType, "U");
  // The row has readobj 0 and resultobj 1, so the flags hold the update mark and nothing else.
  EXPECT_EQ(uses[0]->Flags, kDependencyUpdates);

  // A server trigger has no rows in the database's dependencies.
  l.T.Conn->Log.clear();
  // The lists from the call above are passed in again: uses must come back empty although it held
  // DDLLog, and the cleared log proves that no query was sent.
  l.Get(1).GetDependencies(usedBy, uses);
  EXPECT_TRUE(uses.empty());
  EXPECT_TRUE(l.T.Conn->Statements().empty());
}

}  // namespace
