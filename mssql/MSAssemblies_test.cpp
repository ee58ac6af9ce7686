/*
 * Drives the assembly collection through canned query answers and compares the T-SQL text it
 * produces. The fixture registers rows for the refresh query and the file query, runs one whole
 * refresh, and hands out the two loaded assemblies. The cases then edit an assembly and read
 * GetChangesSQL, which depends on the loaded state and on what AcceptApplied last took over as the
 * new baseline. Expected scripts are compared as whole strings, so line breaks and indentation
 * count too.
 */
#include "MSAssemblies.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

TMSAssemblies& Assemblies(TTestDatabase& t) {
  return dynamic_cast<TMSAssemblies&>(t->Collection(K::Assemblies));
}

// Two assemblies read by a whole refresh: Tools with two files, Hidden (invisible) with one.
struct TLoaded {
  TTestDatabase T{"9.00.3042"};
  TLoaded() {
    // Answers are registered under the text of the query, so both must be in place before Refresh
    // runs and must use the same arguments as the refresh itself.
    T.Conn->Answer(Assemblies(T).GetRefreshSQL("", ""),
                   Text({"id", "name", "permission_set", "is_visible", "clr_name", "create_date", "principal", "cmt"},
                        {{"65536", "Hidden", "3", "0", "hidden, version=1.0", "2020-01-02", "", Variant::Null()},
                         {"65537", "Tools", "2", "1", "tools, version=2.0", "2020-01-02", "dbo", "O'Neil's"}}));
    // File rows name their assembly in the third column, which is how h.dll ends up with Hidden
    // and the other two files with Tools.
    T.Conn->Answer(Assemblies(T).GetFilesSQL(""),
                   Text({"file_id", "name", "assembly"},
                        {{"1", "h.dll", "Hidden"}, {"1", "tools.dll", "Tools"}, {"2", "tools.pdb", "Tools"}}));
    Assemblies(T).Refresh();
  }
  // Items keep the order of the answered rows, so index 0 is Hidden and index 1 is Tools.
  TMSAssembly& Hidden() { return *Assemblies(T).GetItem(0); }
  TMSAssembly& Tools() { return *Assemblies(T).GetItem(1); }
};

TEST(MSAssemblies, Queries) {
  TTestDatabase t("9.00.3042");
  // The quote in the name must come out doubled inside the N'...' literal: a'b becomes N'a''b'.
  EXPECT_EQ(Assemblies(t).GetRefreshSQL("a'b", ""),
            "SELECT a.assembly_id AS id, a.name, a.permission_set, a.is_visible, a.clr_name, a.create_date, pr.name "
            "AS principal, CAST(p.[value] AS nvarchar(max)) AS cmt FROM sys.assemblies a LEFT OUTER JOIN "
            "sys.database_principals pr ON pr.principal_id = a.principal_id LEFT OUTER JOIN sys.extended_properties p "
            "ON p.major_id = a.assembly_id AND p.class = 5 AND p.name = 'MS_Description' WHERE a.name = N'a''b'");
  EXPECT_EQ(Assemblies(t).GetFilesSQL("a'b"),
            "SELECT f.file_id, f.name, a.name AS assembly FROM sys.assembly_files f INNER JOIN sys.assemblies a ON "
            "a.assembly_id = f.assembly_id WHERE a.name = N'a''b' ORDER BY f.file_id");
  // A server before SQL Server 2005 gives an empty query, as sys.assemblies does not exist there.
  TTestDatabase old("8.00.2039");
  EXPECT_EQ(Assemblies(old).GetRefreshSQL("", ""), "");
}

TEST(MSAssemblies, RowsAndCreateText) {
  TLoaded l;
  EXPECT_EQ(l.Tools().Permission(), TMSAssemblyPermission::msapExternalAccess);
  EXPECT_EQ(l.Hidden().Permission(), TMSAssemblyPermission::msapUnsafe);
  EXPECT_EQ(l.Tools().Files().size(), 2u);
  // After a load both lists agree; later file changes are worked out as the difference between
  // them.
  EXPECT_EQ(l.Tools().LoadedFiles(), l.Tools().Files());
  EXPECT_FALSE(l.Tools().GetModified());
  // AUTHORIZATION appears because the row has the principal dbo, and the comment O'Neil's is
  // written with both quotes doubled.
  EXPECT_EQ(
      l.Tools().GetCreateSQL(),
      "CREATE ASSEMBLY [Tools]\r\n  AUTHORIZATION [dbo]\r\nFROM \r\n  N'tools.dll',\r\n  N'tools.pdb'\r\nWITH "
      "PERMISSION_SET = EXTERNAL_ACCESS\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'O''Neil''s', "
      "'ASSEMBLY', N'Tools'\r\nGO");
  // The empty principal leaves AUTHORIZATION out and the null comment adds no property statement.
  // Visibility needs its own ALTER after the CREATE.
  EXPECT_EQ(l.Hidden().GetCreateSQL(),
            "CREATE ASSEMBLY [Hidden]\r\nFROM \r\n  N'h.dll'\r\nWITH PERMISSION_SET = UNSAFE\r\nGO\r\n\r\nALTER "
            "ASSEMBLY [Hidden]\r\nWITH VISIBILITY = OFF\r\nGO");

  // permission_set 3 is UNSAFE; values outside 1 to 3 count as SAFE.
  TTestDatabase t("9.00.3042");
  for (const char* set : {"0", "4"}) {
    t.Conn->Answer(Assemblies(t).GetRefreshSQL("", ""),
                   Text({"id", "name", "permission_set", "is_visible"}, {{"1", "a", set, "1"}}));
    t.Conn->Answer(Assemblies(t).GetFilesSQL(""), Text({"file_id", "name", "assembly"}, {}));
    Assemblies(t).Refresh();
    EXPECT_EQ(Assemblies(t).GetItem(0)->Permission(), TMSAssemblyPermission::msapSafe) << set;
  }
}

TEST(MSAssemblies, AlterTexts) {
  TLoaded l;
  TMSAssembly& tools = l.Tools();
  tools.UnCheckData = true;  // alone it writes nothing
  EXPECT_EQ(tools.GetChangesSQL(), "");

  tools.SetPermission(TMSAssemblyPermission::msapUnsafe);
  EXPECT_EQ(tools.GetChangesSQL(),
            "ALTER ASSEMBLY [Tools]\r\n  WITH\r\n    PERMISSION_SET = UNSAFE,\r\n    UNCHECKED DATA\r\nGO");
  tools.UnCheckData = false;
  EXPECT_EQ(tools.GetChangesSQL(), "ALTER ASSEMBLY [Tools]\r\n  WITH PERMISSION_SET = UNSAFE\r\nGO");
  // A single option stays on the WITH line; with two, they move to indented lines of their own
  // separated by a comma.
  tools.SetVisible(false);
  EXPECT_EQ(tools.GetChangesSQL(),
            "ALTER ASSEMBLY [Tools]\r\n  WITH\r\n    PERMISSION_SET = UNSAFE,\r\n    VISIBILITY = OFF\r\nGO");

  // One of two files removed, one added; then every loaded file removed.
  tools.AcceptApplied();
  // AcceptApplied has made UNSAFE and OFF the baseline, so only the file difference is scripted.
  // The kept tools.dll appears in neither list.
  tools.SetFiles({{"tools.dll", 1}, {"extra.dll", 0}});
  EXPECT_EQ(tools.GetChangesSQL(),
            "ALTER ASSEMBLY [Tools]\r\n  DROP FILE \r\n    N'tools.pdb'\r\n  ADD FILE FROM \r\n    "
            "N'extra.dll'\r\nGO");
  // Neither loaded file is left, which gives DROP FILE ALL instead of a list. The earlier
  // extra.dll was never applied, so it is not dropped.
  tools.SetFiles({{"new.dll", 0}});
  tools.SetVisible(true);
  EXPECT_EQ(tools.GetChangesSQL(),
            "ALTER ASSEMBLY [Tools]\r\n  WITH VISIBILITY = ON\r\n  DROP FILE ALL\r\n  ADD FILE FROM \r\n    "
            "N'new.dll'\r\nGO");
}

TEST(MSAssemblies, KeepsItsName) {
  TLoaded l;
  // The refused rename must leave no trace: the name stays and no change is recorded.
  EXPECT_THROW(l.Tools().SetName("Tools2"), Exception);
  EXPECT_EQ(l.Tools().GetName(), "Tools");
  EXPECT_EQ(l.Tools().GetChangesSQL(), "");
  // A new assembly may be named freely.
  auto* fresh = static_cast<TMSAssembly*>(Assemblies(l.T).Add());
  // With a Created entry pending, the server does not know the assembly yet, so the second SetName
  // is accepted as well.
  fresh->SetName("a");
  fresh->ChangeList().Add(mk::Created, "");
  fresh->SetName("b");
  EXPECT_EQ(fresh->GetName(), "b");
}

}  // namespace
