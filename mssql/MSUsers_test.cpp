/*
 * Checks the T-SQL that a database's users and schemas produce, using a scripted connection in
 * place of a server. A test registers rows under the exact query text, taken from the same getter
 * the model uses, so a refresh finds its answer. A whole refresh of users reads principals, role
 * memberships and statement permissions, and all three answers have to be registered before it
 * starts. The tests then edit the loaded objects and compare whole scripts, so each expectation
 * depends on the edits made before it in the same test.
 */
#include "MSUsers.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The reference cast throws std::bad_cast when the collection has another type, so a wrong kind
// fails the test at once.
TMSUsers& Users(TTestDatabase& t) {
  return dynamic_cast<TMSUsers&>(t->Collection(K::Users));
}
TMSSchemas& Schemas(TTestDatabase& t) {
  return dynamic_cast<TMSSchemas&>(t->Collection(K::Schemas));
}

// Stands for SQL NULL in the answer rows, which differs from "": in Principals2005 the user w has
// an empty type, while plain has a NULL login.
const Variant N = Variant::Null();

TEST(MSUsers, QueriesPerVersion) {
  // One database per query form: 9 reads the sys catalogue views, 8 reads sysusers with
  // sysproperties for the comment, and 7 reads sysusers without a cmt column.
  TTestDatabase t9("9.00.3042"), t8("8.00.2039"), t7("7.00.623");
  EXPECT_EQ(Users(t9).GetRefreshSQL("", ""),
            "SELECT u.principal_id AS id, u.name, u.create_date AS createdate, u.modify_date AS updatedate, u.type, "
            "u.default_schema_name, lo.name AS loginname, CAST(p.[value] AS nvarchar(max)) AS cmt FROM "
            "sys.database_principals u LEFT OUTER JOIN sys.server_principals lo ON u.sid = lo.sid LEFT OUTER JOIN "
            "sys.extended_properties p ON p.major_id = u.principal_id AND p.class = 4 AND p.name = 'MS_Description' "
            "ORDER BY u.name");
  // A name replaces the ORDER BY with a filter, and its apostrophe is doubled inside the literal:
  // O'Hara becomes N'O''Hara'.
  EXPECT_EQ(Users(t8).GetRefreshSQL("O'Hara", ""),
            "SELECT u.uid AS id, u.name, u.createdate, u.updatedate, u.hasdbaccess, u.isntgroup, u.isntuser, "
            "u.issqluser, u.isaliased, u.issqlrole, u.isapprole,  lo.loginname, CAST(p.[value] AS nvarchar(4000)) AS "
            "cmt FROM sysusers u LEFT OUTER JOIN master..syslogins lo ON u.sid = lo.sid LEFT OUTER JOIN sysproperties "
            "p ON p.id = 0 AND p.smallid = u.uid AND p.type = 2 AND p.name = 'MS_Description' WHERE (u.islogin = 0 or "
            "u.hasdbaccess = 1) AND u.name = N'O''Hara' OPTION (ROBUST PLAN)");
  EXPECT_EQ(Users(t7).GetRefreshSQL("", ""),
            "SELECT u.uid AS id, u.name, u.createdate, u.updatedate, u.hasdbaccess, u.isntgroup, u.isntuser, "
            "u.issqluser, u.isaliased, u.issqlrole, u.isapprole,  lo.loginname FROM sysusers u LEFT OUTER JOIN "
            "master..syslogins lo ON u.sid = lo.sid WHERE (u.islogin = 0 or u.hasdbaccess = 1) ORDER BY u.name "
            "OPTION (ROBUST PLAN)");
  // The name is compared with both sides of a membership, so one query gives the roles a user is
  // in and the members a role has.
  EXPECT_EQ(Users(t8).GetMembershipSQL("r", true),
            "SELECT u.name AS member, r.name AS role FROM sysmembers m INNER JOIN sysusers u ON u.uid = m.memberuid "
            "INNER JOIN sysusers r ON r.uid = m.groupuid WHERE u.name = N'r' OR r.name = N'r' OPTION (ROBUST PLAN)");
  // In sysprotects the id 0 marks statement permissions as opposed to those on objects. A uid of 5
  // needs no name in the result; -1 asks for all principals and adds u.name, by which the rows can
  // be told apart.
  EXPECT_EQ(Users(t8).GetStatementPermissionsSQL(5),
            "SELECT p.action, p.protecttype FROM sysprotects p WHERE p.id = 0 AND p.uid = 5 OPTION (ROBUST PLAN)");
  EXPECT_EQ(Users(t8).GetStatementPermissionsSQL(-1),
            "SELECT p.action, p.protecttype, u.name FROM sysprotects p INNER JOIN sysusers u ON u.uid = p.uid WHERE "
            "p.id = 0 ORDER BY u.name OPTION (ROBUST PLAN)");
  EXPECT_EQ(Schemas(t9).GetRefreshSQL("s", ""),
            "SELECT s.schema_id AS id, s.name, pr.name AS principal, CAST(p.[value] AS nvarchar(max)) AS cmt FROM "
            "sys.schemas s LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id = s.principal_id LEFT OUTER "
            "JOIN sys.extended_properties p ON p.class = 3 AND p.major_id = s.schema_id AND p.name = "
            "'MS_Description' WHERE s.name = N's'");
  // Before 2005 there are no separate schemas to read, so the query text is empty.
  EXPECT_EQ(Schemas(t8).GetRefreshSQL("", ""), "");
}

// The principals of a SQL Server 2000 database, read by a whole refresh.
struct T2000 {
  // Initialised before the constructor body runs, so the connection is there when the answers are
  // registered.
  TTestDatabase T{"8.00.2039"};
  T2000() {
    // Each row is a different case: Sales has two role flags set, bob has no kind flag, old is an
    // alias, and Sales has no login.
    T.Conn->Answer(Users(T).GetRefreshSQL("", ""),
                   Text({"id", "name", "createdate", "updatedate", "hasdbaccess", "isntgroup", "isntuser", "issqluser",
                         "isaliased", "issqlrole", "isapprole", "loginname", "cmt"},
                        {{"1", "dbo", N, N, "1", "0", "0", "1", "0", "0", "0", "sa", N},
                         {"5", "Sales", N, N, "0", "0", "0", "0", "0", "1", "1", N, "the sales people"},
                         {"6", "ann", N, N, "1", "0", "0", "1", "0", "0", "0", "ann_login", "Ann's user"},
                         {"7", "bob", N, N, "1", "0", "0", "0", "0", "0", "0", "bob", N},
                         {"8", "old", N, N, "0", "0", "0", "0", "1", "0", "0", "oldlogin", N}}));
    // db_owner is not among the principals above, yet it has to appear in bob's roles.
    T.Conn->Answer(Users(T).GetMembershipSQL("", false),
                   Text({"member", "role"}, {{"ann", "Sales"}, {"bob", "Sales"}, {"bob", "db_owner"}}));
    // The action 999 and the name nobody match nothing that the tests look at; the refresh has to
    // get past both rows.
    T.Conn->Answer(
        Users(T).GetStatementPermissionsSQL(-1),
        Text({"action", "protecttype", "name"},
             {{"198", "205", "ann"}, {"207", "206", "ann"}, {"999", "205", "ann"}, {"203", "204", "nobody"}}));
    Users(T).Refresh();
  }
  // Takes only names from the rows answered above, because the lookup result is dereferenced
  // directly.
  TMSUser& Get(const std::string& name) { return *static_cast<TMSUser*>(Users(T).FindByName(name)); }
};

TEST(MSUsers, Rows2000) {
  T2000 t;
  EXPECT_TRUE(t.Get("dbo").GetIsSystem());
  EXPECT_EQ(t.Get("Sales").UserKind(), TMSUserType::msutSqlRole);  // the first flag wins
  // A NULL login reads as an empty string.
  EXPECT_EQ(t.Get("Sales").Login(), "");
  EXPECT_EQ(t.Get("bob").UserKind(), TMSUserType::msutSSUser);  // no flag at all
  EXPECT_EQ(t.Get("old").UserKind(), TMSUserType::msutAlias);
  EXPECT_EQ(t.Get("ann").Login(), "ann_login");
  EXPECT_EQ(t.Get("ann").GetComment(), "Ann's user");
  // One membership row serves two principals: the row ann, Sales puts ann among the members of
  // Sales and Sales among the roles of ann. Loaded entries carry 0 as their second value.
  EXPECT_EQ(t.Get("Sales").Members(), std::vector<TMSMembership>({{"ann", 0}, {"bob", 0}}));
  EXPECT_EQ(t.Get("bob").Roles(), std::vector<TMSMembership>({{"Sales", 0}, {"db_owner", 0}}));
  // The loaded pair 198, 205 becomes state 2 (granted) at index 5, CREATE TABLE; the pair 207, 206
  // becomes state 1 (denied) at index 6, CREATE VIEW. The index is the position in the permission
  // list that the GRANT script below spells out.
  EXPECT_EQ(t.Get("ann").StatementPermissionState(5), 2);
  EXPECT_EQ(t.Get("ann").StatementPermissionState(6), 1);
  // Loading fills the properties without counting as an edit, otherwise every refreshed user would
  // yield a change script.
  EXPECT_FALSE(t.Get("ann").GetModified());

  // The user has to exist before its extended property can be attached, so the comment comes
  // second, in a batch of its own.
  EXPECT_EQ(t.Get("ann").GetCreateSQL(),
            "EXEC sp_grantdbaccess N'ann_login', N'ann'\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', "
            "N'Ann''s user', 'user', N'ann'\r\nGO");
  EXPECT_EQ(t.Get("old").GetCreateSQL(), "EXEC sp_addalias N'oldlogin', N'old'\r\nGO");
  // sp_dropalias takes the login and not the alias name, hence oldlogin here and not old.
  EXPECT_EQ(t.Get("old").GetDropSQL(), "EXEC sp_dropalias N'oldlogin'\r\nGO");
  // The members follow the role because sp_addrolemember needs it to exist. The comment loaded for
  // Sales is not part of a role's script.
  EXPECT_EQ(t.Get("Sales").GetCreateSQL(),
            "EXEC sp_addrole N'Sales'\r\nGO\r\n\r\nEXEC sp_addrolemember N'Sales', N'ann'\r\nGO\r\n\r\nEXEC "
            "sp_addrolemember N'Sales', N'bob'\r\nGO");
  EXPECT_EQ(t.Get("bob").GetDropSQL(), "EXEC sp_revokedbaccess N'bob'\r\nGO");
  EXPECT_THROW(t.Get("bob").SetName("robert"), Exception);  // no statement renames a user here
}

TEST(MSUsers, MembershipAndPermissionChanges) {
  T2000 t;
  TMSUser& sales = t.Get("Sales");
  // Both edits stay pending in the model; the two scripts below treat them differently.
  sales.AddMember("carl");
  sales.RemoveMember("bob");
  // Dropping the role: the members on the server leave it first; carl never joined.
  EXPECT_EQ(sales.GetDropSQL(),
            "EXEC sp_droprolemember N'Sales', N'ann'\r\nGO\r\n\r\nEXEC sp_droprolemember N'Sales', N'bob'\r\nGO\r\n\r\n"
            "EXEC sp_droprole N'Sales'\r\nGO");
  // Only the differences are scripted, removals before additions: ann stays a member and is not
  // named.
  EXPECT_EQ(sales.GetChangesSQL(),
            "EXEC sp_droprolemember N'Sales', N'bob'\r\nGO\r\n\r\nEXEC sp_addrolemember N'Sales', N'carl'\r\nGO");
  // The role membership procedures cannot run inside a user transaction on this server generation.
  EXPECT_FALSE(sales.UsesTransaction());

  TMSUser& ann = t.Get("ann");
  // The later calls override the loop: index 8, BACKUP LOG, ends as denied and index 6, CREATE
  // VIEW, as revoked. The script groups the rest into one GRANT, which names CREATE TABLE too,
  // although ann held it from the load.
  for (int i = 0; i < kMSStatementPermissionCount; ++i) ann.GrantStatementPermission(i);
  ann.DenyStatementPermission(8);
  ann.RevokeStatementPermission(6);
  EXPECT_TRUE(ann.UsesTransaction());
  EXPECT_EQ(ann.GetChangesSQL(),
            "GRANT CREATE DATABASE, CREATE DEFAULT, CREATE FUNCTION, CREATE PROCEDURE, CREATE RULE, CREATE TABLE, "
            "BACKUP DATABASE TO [ann]\r\nGO\r\n\r\nDENY BACKUP LOG TO [ann]\r\nGO\r\n\r\nREVOKE CREATE VIEW FROM "
            "[ann]\r\nGO");
  // Makes the pending states the new base: index 0 stays granted (2), index 6 has no entry (0),
  // and nothing is left to script.
  ann.AcceptApplied();
  EXPECT_EQ(ann.StatementPermissionState(0), 2);
  EXPECT_EQ(ann.StatementPermissionState(6), 0);
  EXPECT_EQ(ann.GetChangesSQL(), "");

  // All nine are named, not ALL: in a database other than master ALL leaves CREATE DATABASE out.
  TMSUser& bob = t.Get("bob");
  for (int i = 0; i < kMSStatementPermissionCount; ++i) bob.GrantStatementPermission(i);
  // The first 32 characters are enough to tell a list of names from ALL.
  EXPECT_EQ(bob.GetChangesSQL().substr(0, 32), "GRANT CREATE DATABASE, CREATE DE");
}

TEST(MSUsers, Principals2005) {
  TTestDatabase t("9.00.3042");
  const std::vector<std::string> columns = {
      "id", "name", "createdate", "updatedate", "type", "default_schema_name", "loginname", "cmt"};
  // The type selects the clause: C gives FOR CERTIFICATE with the login column as its name, S
  // without a login gives no FOR clause, R gives a role, and the empty type of w falls back to a
  // user for a login.
  t.Conn->Answer(Users(t).GetRefreshSQL("", ""), Text(columns, {{"1", "dbo", N, N, "S", "dbo", "sa", N},
                                                                {"5", "x", N, N, "C", N, "y", N},
                                                                {"6", "plain", N, N, "S", N, N, N},
                                                                {"7", "R", N, N, "R", N, N, N},
                                                                {"8", "w", N, N, "", "sales", "DOM\\w", "note"}}));
  // The refresh asks for memberships and permissions as well, so both get an answer, here without
  // rows.
  t.Conn->Answer(Users(t).GetMembershipSQL("", false), Text({"member", "role"}, {}));
  t.Conn->Answer(Users(t).GetStatementPermissionsSQL(-1), Text({"action", "protecttype", "name"}, {}));
  Users(t).Refresh();
  // Looks the user up afresh on each call, so after a rename the new name has to be passed.
  auto get = [&](const std::string& n) { return static_cast<TMSUser*>(Users(t).FindByName(n)); };
  EXPECT_EQ(get("x")->GetCreateSQL(), "CREATE USER [x]\r\n  FOR CERTIFICATE [y]\r\nGO");
  EXPECT_EQ(get("plain")->GetCreateSQL(), "CREATE USER [plain]\r\nGO");
  EXPECT_EQ(get("w")->UserKind(), TMSUserType::msutSSUser);
  EXPECT_EQ(get("w")->GetCreateSQL(),
            "CREATE USER [w]\r\n  FOR LOGIN [DOM\\w]\r\n  WITH DEFAULT_SCHEMA = [sales]\r\nGO\r\n\r\nEXEC "
            "sp_addextendedproperty 'MS_Description', N'note', 'user', N'w'\r\nGO");
  EXPECT_EQ(get("R")->GetCreateSQL(), "CREATE ROLE [R]\r\nGO");
  EXPECT_EQ(get("w")->GetDropSQL(), "DROP USER [w]\r\nGO");

  // Renames.
  get("w")->SetName("w2");
  // The statement addresses the user by the name the server still knows, w, while the collection
  // already finds it as w2.
  EXPECT_EQ(get("w2")->GetChangesSQL(), "ALTER USER [w]\r\n  WITH NAME = [w2]\r\nGO");
  get("R")->SetName("R2");
  EXPECT_EQ(get("R2")->GetChangesSQL(), "ALTER ROLE [R] WITH NAME = [R2]\r\nGO");

  // A new default schema, then a login change: no transaction for the login.
  get("plain")->SetDefaultSchema("s]1");
  // A closing bracket is doubled inside a bracketed name: s]1 becomes [s]]1].
  EXPECT_EQ(get("plain")->GetChangesSQL(), "ALTER USER [plain]\r\n  WITH DEFAULT_SCHEMA = [s]]1]\r\nGO");
  EXPECT_TRUE(get("plain")->UsesTransaction());
  get("plain")->SetLogin("pl");
  // The schema change is still pending, but the one login change decides for the whole script.
  EXPECT_FALSE(get("plain")->UsesTransaction());

  // The database finds the current user's default schema through the principal.
  t.Conn->Answer(Users(t).GetRefreshSQL("w2", ""), Text(columns, {{"8", "w2", N, N, "U", "sales", "DOM\\w", N}}));
  t.Conn->UnknownQueriesEmpty = true;
  EXPECT_EQ(get("w2")->DefaultSchema(), "sales");
}

TEST(MSUsers, ApplicationRolePasswordIsAskedForWhenTheScriptRuns) {
  TTestDatabase t("9.00.3042");
  t.Conn->Open();
  auto* role = static_cast<TMSUser*>(Users(t).Add());
  role->SetName("App's");
  role->SetUserKind(TMSUserType::msutAppRole);
  // The Created entry marks the role as new, so the script adds it.
  role->ChangeList().Add(mk::Created, "");
  const std::string script = role->GetChangesSQL();
  // The script holds a parameter in place of the password. Its name is built from the role name,
  // with the apostrophe written as its hex code: App's becomes App_27s.
  EXPECT_EQ(script, "EXEC sp_addapprole N'App''s', $(AppRolePassword_App_27s)\r\nGO");
  EXPECT_FALSE(role->UsesTransaction());

  // Nobody answers: nothing runs.
  EXPECT_THROW(role->ApplyChanges(), Exception);
  EXPECT_TRUE(t.Conn->Statements("exec: ").empty());
  // The role still counts as new after the refusal, so the same change can be applied again later.
  EXPECT_TRUE(role->ChangeList().HasKind(mk::Created));

  std::vector<std::string> asked;
  // Returning true tells the model that a value was supplied. The value contains an apostrophe, so
  // quoting is tested along with the substitution.
  t->OnSecret = [&](const std::string& parameter, const std::string& prompt, std::string& value) {
    asked.push_back(parameter + " | " + prompt);
    value = "s3cr'et!";
    return true;
  };
  // A failing statement: the message never repeats the password.
  t.Conn->Fail("EXEC sp_addapprole N'App''s', N's3cr''et!'\r\n", "Password s3cr'et! rejected for N's3cr''et!'", 1);
  try {
    role->ApplyChanges();
    ADD_FAILURE() << "the failure was not reported";
  } catch (const std::exception& e) {
    const std::string message = e.what();
    // Searches for the part before the apostrophe, which is the same in both forms.
    EXPECT_EQ(message.find("s3cr"), std::string::npos) << message;
    EXPECT_NE(message.find("EXEC sp_addapprole N'App''s', N'***'"), std::string::npos) << message;
  }
  // The failed attempt left the change pending, so a second call runs it; only this success clears
  // the modified state.
  role->ApplyChanges();
  EXPECT_EQ(asked.back(), "AppRolePassword_App_27s | Password of application role 'App's'");
  // The statement is sent without GO, which is a separator for client tools and not T-SQL.
  EXPECT_EQ(t.Conn->Statements("exec: ").back(), "EXEC sp_addapprole N'App''s', N's3cr''et!'\r\n");
  EXPECT_FALSE(role->GetModified());

  role->ChangePassword();
  // A password change on an existing role uses another procedure but the same parameter name.
  EXPECT_EQ(role->GetChangesSQL(), "EXEC sp_approlepassword N'App''s', $(AppRolePassword_App_27s)\r\nGO");
  EXPECT_EQ(role->GetDropSQL(), "EXEC sp_dropapprole N'App''s'\r\nGO");
  // The model keeps no password: it is not among the stored properties.
  EXPECT_EQ(role->Published()->Find("Password"), nullptr);
}

TEST(MSUsers, OwnMembershipInAnotherLetterCase) {
  TTestDatabase t("8.00.2039");
  const std::string one = Users(t).GetRefreshSQL("Ann", "");
  // Only five columns are answered; loading has to cope with the absence of the others, such as
  // cmt.
  t.Conn->Answer(one, Text({"id", "name", "hasdbaccess", "issqluser", "loginname"}, {{"6", "Ann", "1", "1", "ann"}}));
  t.Conn->Answer(Users(t).GetMembershipSQL("Ann", false), Text({"member", "role"}, {{"ANN", "Sales"}}));
  // The 6 comes from the id column of the first answer, so the user's own row has to be loaded
  // before this query can be built.
  t.Conn->Answer(Users(t).GetStatementPermissionsSQL(6), Text({"action", "protecttype"}, {{"222", "204"}}));
  auto* ann = static_cast<TMSUser*>(Users(t).Add());
  ann->SetName("Ann");
  ann->Refresh();
  // The server returned ANN for the user Ann. An exact comparison would miss that this row is the
  // user's own membership.
  EXPECT_EQ(ann->Roles(), std::vector<TMSMembership>({{"Sales", 0}}));
  EXPECT_TRUE(ann->Members().empty());
  // The pair 222, 204 gives state 3 at index 3, CREATE PROCEDURE, distinct from the 2 of a plain
  // grant.
  EXPECT_EQ(ann->StatementPermissionState(3), 3);
}

TEST(MSUsers, Schemas) {
  TTestDatabase t("9.00.3042");
  t.Conn->Answer(Schemas(t).GetRefreshSQL("", ""),
                 Text({"id", "name", "principal", "cmt"},
                      {{"1", "dbo", "dbo", N}, {"4", "guest", "guest", N}, {"5", "sales", "ann", "Sales data"}}));
  Schemas(t).Refresh();
  // The schema dbo does not count as a system object although the user dbo does; guest does.
  EXPECT_FALSE(Schemas(t).GetItem(0)->GetIsSystem());
  EXPECT_TRUE(Schemas(t).GetItem(1)->GetIsSystem());
  TMSSchema& sales = *Schemas(t).GetItem(2);
  EXPECT_EQ(sales.GetCreateSQL(),
            "CREATE SCHEMA [sales]\r\n  AUTHORIZATION [ann]\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', "
            "N'Sales data', 'schema', N'sales'\r\nGO");
  EXPECT_EQ(sales.GetDropSQL(), "DROP SCHEMA [sales]\r\nGO");
  // As with users on 2000, a rename is refused at once and not left to fail when the script runs.
  EXPECT_THROW(sales.SetName("sales2"), Exception);
  // Emptying a loaded comment has to drop the property on the server, not set it to an empty text.
  sales.SetComment("");
  EXPECT_EQ(sales.GetChangesSQL(), "EXEC sp_dropextendedproperty 'MS_Description', 'schema', N'sales'\r\nGO");
}

}  // namespace
