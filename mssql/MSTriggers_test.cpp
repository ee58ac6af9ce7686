#include "MSTriggers.h"

#include <gtest/gtest.h>

#include "MSObjectTestSupport.h"

namespace {

using namespace mstest;
using E = TMSTriggerEvent;

// The order matters: the rows of the 2005 test are plain vectors matched to these names by
// position, so "definition" is value 6, "assembly" value 13 and "aexecasid" value 16. A column
// inserted in the middle shifts the row helper and the numeric indexes used for the CLR rows.
const std::vector<std::string> kColumns2005 = {"id",
                                               "name",
                                               "type",
                                               "is_disabled",
                                               "is_not_for_replication",
                                               "is_instead_of_trigger",
                                               "definition",
                                               "execute_as_principal_id",
                                               "execas",
                                               "ins",
                                               "upd",
                                               "dlt",
                                               "cmt",
                                               "assembly",
                                               "assembly_class",
                                               "assembly_method",
                                               "aexecasid",
                                               "aexecas"};

// The triggers of [dbo].[T] on SQL Server 2005, one query.
std::string Triggers2005SQL() {
  // This has to equal the generated query character for character, since the answer is registered
  // under this text. The three joins to sys.trigger_events give one row per trigger with a column
  // per event, and the body comes from sys.sql_modules for type TR but from sys.assembly_modules
  // for type TA.
  return "SELECT o.object_id AS id, o.name, o.type, o.is_disabled, o.is_not_for_replication, o.is_instead_of_trigger, "
         "c.definition, c.execute_as_principal_id, ue.name AS execas, ei.is_first AS ins, eu.is_first AS upd, "
         "ed.is_first AS dlt, CAST(p.[value] AS nvarchar(max)) AS cmt, a.name AS assembly, am.assembly_class, "
         "am.assembly_method, am.execute_as_principal_id AS aexecasid, ue2.name AS aexecas FROM sys.triggers o INNER "
         "JOIN sys.objects t ON t.object_id = o.parent_id INNER JOIN sys.schemas u ON t.schema_id = u.schema_id LEFT "
         "OUTER JOIN sys.trigger_events ei ON ei.object_id = o.object_id AND ei.type = 1 LEFT OUTER JOIN "
         "sys.trigger_events eu ON eu.object_id = o.object_id AND eu.type = 2 LEFT OUTER JOIN sys.trigger_events ed ON "
         "ed.object_id = o.object_id AND ed.type = 3 LEFT OUTER JOIN sys.sql_modules c ON o.type = 'TR' AND "
         "o.object_id = c.object_id LEFT OUTER JOIN sys.database_principals ue ON ue.principal_id = "
         "c.execute_as_principal_id LEFT OUTER JOIN sys.assembly_modules am ON o.type = 'TA' AND o.object_id = "
         "am.object_id LEFT OUTER JOIN sys.assemblies a ON a.assembly_id = am.assembly_id LEFT OUTER JOIN "
         "sys.database_principals ue2 ON ue2.principal_id = am.execute_as_principal_id LEFT OUTER JOIN "
         "sys.extended_properties p ON p.major_id = o.object_id AND p.name = 'MS_Description' WHERE t.name = N'T' AND "
         "u.name = N'dbo' OPTION (ROBUST PLAN)";
}

// Uses no server rows: everything comes from the setters, which shows that a trigger can be
// scripted without ever having been read.
TEST(MSTriggerText, EventsAndDefinition) {
  // Events are listed in bit order: insert is 1 and delete is 4, so the mask 5 gives "INSERT,
  // DELETE" with no gap for the missing update.
  EXPECT_EQ(TriggerEventsText(TriggerEvent(E::msteInsert) | TriggerEvent(E::msteDelete)), "INSERT, DELETE");
  EXPECT_EQ(TriggerEventsText(0), "");

  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "T");
  TMSTrigger* trg = table.Triggers().Add();
  trg->SetName("trg");
  // The schema was never set on the trigger; it comes from the table that owns it.
  EXPECT_EQ(trg->Schema(), "dbo");
  trg->SetEvents(TriggerEvent(E::msteUpdate));
  trg->SetTrigType(TMSTriggerType::msttInsteadOf);
  trg->SetSQL("RETURN");
  trg->SetWithAppend(true);
  trg->SetNotForRepl(true);
  trg->SetWithEncryption(true);
  trg->SetExecAs(TMSExecContext::msecUser);
  // The quote in the name must be doubled in the script, giving 'O''Brien', or the literal would
  // end early.
  trg->SetExecAsUser("O'Brien");
  trg->SetComment("audit");
  EXPECT_EQ(trg->GetCreateSQL(),
            "CREATE TRIGGER [dbo].[trg] ON [dbo].[T]\r\nWITH ENCRYPTION, EXECUTE AS 'O''Brien'\r\nINSTEAD OF UPDATE\r\n"
            "WITH APPEND\r\nNOT FOR REPLICATION\r\nAS\r\nRETURN\r\nGO\r\n\r\n"
            "EXEC sp_addextendedproperty 'MS_Description', N'audit', 'schema', N'dbo', 'table', N'T', 'trigger', "
            "N'trg'\r\nGO");
  // ALTER leaves out WITH APPEND.
  EXPECT_EQ(trg->GetAlterTriggerSQL(),
            "ALTER TRIGGER [dbo].[trg] ON [dbo].[T]\r\nWITH ENCRYPTION, EXECUTE AS 'O''Brien'\r\nINSTEAD OF UPDATE\r\n"
            "NOT FOR REPLICATION\r\nAS\r\nRETURN\r\nGO");
  EXPECT_EQ(trg->GetDropSQL("trg"), "DROP TRIGGER [dbo].[trg]\r\nGO");

  // SQL Server 7.0 has no INSTEAD OF triggers and no EXECUTE AS: the trigger is written with FOR.
  TTestDatabase old("7.00.1063");
  TMSTable& t7 = AddTable(*old, "dbo", "T");
  // The same INSTEAD OF setting as above, but the server version decides what is written: the
  // expected text has FOR INSERT and no WITH line.
  TMSTrigger* trg7 = t7.Triggers().Add();
  trg7->SetName("trg");
  trg7->SetEvents(TriggerEvent(E::msteInsert));
  trg7->SetTrigType(TMSTriggerType::msttInsteadOf);
  trg7->SetSQL("RETURN");
  EXPECT_EQ(trg7->GetCreateSQL(), "CREATE TRIGGER [dbo].[trg] ON [dbo].[T]\r\nFOR INSERT\r\nAS\r\nRETURN\r\nGO");
}

// Six rows cover the ways a trigger's text and execution context can arrive: principal 0 with no
// name (caller), -2 (owner), a real principal id with its name (user), a null definition
// (encrypted), and two CLR triggers whose text is an external name.
TEST(MSTriggerRead, Triggers2005) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "T");
  const Variant n = Variant::Null();
  auto row = [&](const char* name, const char* type, const Variant& definition, const Variant& principal,
                 const Variant& execas) {
    // Values 3 to 5 are the disabled, replication and INSTEAD OF flags, all off. Value 9 marks the
    // insert event; update and delete stay null, which reads as not set, so these triggers come
    // out as FOR INSERT.
    return std::vector<Variant>{"1", name, type, "0", "0", "0", definition, principal, execas,
                                "1", n,    n,    n,   n,   n,   n,          n,         n};
  };
  std::vector<Variant> clr = row("clr", "TA", n, n, n);
  // A CLR trigger takes its context from value 16, the principal of the assembly module, and not
  // from value 7, which is null here. The -2 is what makes ExecAs the owner further down.
  clr[13] = "A", clr[14] = "B", clr[15] = "C", clr[16] = "-2";
  std::vector<Variant> clrNoClass = row("clr2", "TA", n, n, n);
  // The class, value 14, stays null while the method is given. The external name then stops at the
  // assembly: "[A]", not "[A].[C]".
  clrNoClass[13] = "A", clrNoClass[15] = "C";
  t.Conn->Answer(Triggers2005SQL(),
                 Text(kColumns2005,
                      {row("caller", "TR", "CREATE TRIGGER caller ON T FOR INSERT AS SELECT 1", "0", n),
                       row("owner", "TR",
                           "-- keeps the history\r\nCREATE TRIGGER owner ON T WITH EXECUTE AS OWNER FOR INSERT AS\r\n"
                           "  SELECT 2\r\n",
                           "-2", n),
                       row("user", "TR", "CREATE TRIGGER [user] ON T WITH EXECUTE AS 'dbo_user' FOR INSERT AS SELECT 3",
                           "5", "dbo_user"),
                       row("hidden", "TR", n, "0", n), clr, clrNoClass}));
  table.Triggers().Refresh();
  TMSTriggers& tr = table.Triggers();
  ASSERT_EQ(tr.Count(), 6);
  EXPECT_EQ(tr.GetItem(0)->SQL(), "SELECT 1");
  EXPECT_EQ(tr.GetItem(0)->ExecAs(), TMSExecContext::msecCaller);
  EXPECT_EQ(tr.GetItem(1)->SQL(), "  SELECT 2");  // the AS of EXECUTE AS is passed over
  // The text before CREATE is kept apart from the body, so that a leading comment survives both
  // the CREATE and the ALTER statement.
  EXPECT_EQ(tr.GetItem(1)->Prefix(), "-- keeps the history\r\n");
  EXPECT_EQ(
      tr.GetItem(1)->GetCreateSQL(),
      "-- keeps the history\r\nCREATE TRIGGER [dbo].[owner] ON [dbo].[T]\r\nWITH EXECUTE AS OWNER\r\nFOR INSERT\r\n"
      "AS\r\n  SELECT 2\r\nGO");
  // Changing the body of a trigger that was read yields one ALTER with the new body, while prefix,
  // context and event are carried over from what was loaded.
  tr.GetItem(1)->SetSQL("SELECT 22");
  EXPECT_EQ(
      tr.GetItem(1)->GetChangesSQL(),
      "-- keeps the history\r\nALTER TRIGGER [dbo].[owner] ON [dbo].[T]\r\nWITH EXECUTE AS OWNER\r\nFOR INSERT\r\n"
      "AS\r\nSELECT 22\r\nGO");
  EXPECT_EQ(tr.GetItem(2)->ExecAs(), TMSExecContext::msecUser);
  EXPECT_EQ(tr.GetItem(2)->ExecAsUser(), "dbo_user");
  EXPECT_NE(tr.GetItem(2)->GetCreateSQL().find("WITH EXECUTE AS 'dbo_user'\r\n"), std::string::npos);

  // An encrypted trigger says so and is never scripted as if its text were known.
  TMSTrigger* hidden = tr.GetItem(3);
  // Nothing in the row says "encrypted": for a TR trigger the null definition alone leads to this
  // state.
  EXPECT_TRUE(hidden->WithEncryption());
  EXPECT_EQ(hidden->SQL(), kEncryptedBody);
  EXPECT_EQ(hidden->GetCreateSQL(),
            "/* The trigger [dbo].[hidden] is encrypted: its text cannot be read and it is not scripted. */\r\nGO");
  // An ALTER has to repeat the whole body, so even a change of one option cannot be written while
  // the body is unknown; an exception is raised in place of a statement holding the placeholder.
  hidden->SetNotForRepl(true);
  EXPECT_THROW(hidden->GetChangesSQL(), Exception);
  hidden->SetSQL("SELECT 4");  // a new text makes it scriptable again
  EXPECT_NE(hidden->GetChangesSQL().find("ALTER TRIGGER [dbo].[hidden] ON [dbo].[T]\r\nWITH ENCRYPTION, EXECUTE AS "
                                         "CALLER\r\nFOR INSERT\r\nNOT FOR REPLICATION\r\nAS\r\nSELECT 4\r\nGO"),
            std::string::npos);

  EXPECT_TRUE(tr.GetItem(4)->IsCLR());
  EXPECT_EQ(tr.GetItem(4)->SQL(), "[A].[B].[C]");
  EXPECT_EQ(tr.GetItem(4)->ExecAs(), TMSExecContext::msecOwner);
  EXPECT_NE(tr.GetItem(4)->GetCreateSQL().find("\r\nAS\r\nEXTERNAL NAME [A].[B].[C]\r\nGO"), std::string::npos);
  EXPECT_EQ(tr.GetItem(5)->SQL(), "[A]");
}

TEST(MSTriggerChanges, EnableAndDisable) {
  TTestDatabase t("9.00.1399");
  TMSTable& table = AddTable(*t, "dbo", "T");
  TMSTrigger* trg = table.Triggers().Add();
  trg->SetName("trg");
  trg->SetEvents(TriggerEvent(E::msteInsert));
  trg->SetSQL("RETURN");
  // After this call the setup above no longer counts as a change, so the next GetChangesSQL holds
  // the disabling statement alone, without an ALTER TRIGGER.
  Settle(*trg);
  trg->SetDisabled(true);
  EXPECT_EQ(trg->GetChangesSQL(), "ALTER TABLE [dbo].[T]\r\nDISABLE TRIGGER [trg]\r\nGO");
  EXPECT_EQ(trg->GetAfterCreateSQL(), "ALTER TABLE [dbo].[T]\r\nDISABLE TRIGGER [trg]\r\nGO");
  // CREATE TRIGGER cannot express the disabled state, so the script has to carry it as a second
  // batch after the first GO.
  EXPECT_TRUE(EndsWith(trg->GetCreateSQL(), "\r\nGO\r\n\r\nALTER TABLE [dbo].[T]\r\nDISABLE TRIGGER [trg]\r\nGO"));
  Settle(*trg);
  trg->SetDisabled(false);
  EXPECT_EQ(trg->GetChangesSQL(), "ALTER TABLE [dbo].[T]\r\nENABLE TRIGGER [trg]\r\nGO");

  // ALTER TABLE does not reach a view: its triggers are enabled and disabled by name.
  EXPECT_EQ(TriggerEnableSQL(9, "s", "trg", "V", true, false), "ENABLE TRIGGER [s].[trg] ON [s].[V]\r\nGO");
  EXPECT_EQ(TriggerEnableSQL(9, "s", "trg", "V", true, true), "DISABLE TRIGGER [s].[trg] ON [s].[V]\r\nGO");
  // Version 8 has no statement for a trigger on a view, so the call throws and does not return an
  // empty string that a caller could mistake for success.
  EXPECT_THROW(TriggerEnableSQL(8, "s", "trg", "V", true, true), Exception);
}

// Before SQL Server 2005 a long text arrives in pieces: the first two with the trigger's
// row, the others from a second query.
TEST(MSTriggerRead, PiecesOfOneTrigger2000) {
  TTestDatabase t("8.00.2039");
  TMSTable& table = AddTable(*t, "dbo", "T");
  TMSTrigger* trg = table.Triggers().Add();
  trg->SetName("tr");
  // The head is 45 characters long, so the first piece is 45 + 3954 + 1 = 4000, exactly one full
  // piece. It ends in a space on purpose: trimming a piece before joining it would lose that space
  // and fail the comparison of the definition.
  const std::string head = "CREATE TRIGGER tr ON T INSTEAD OF DELETE AS\r\n";
  const std::string a = head + std::string(4000 - head.size() - 1, 'a') + " ", b(4000, 'b'), c(2000, 'c');
  // The row carries pieces 1 and 2 as sql and sql2. Since sql2 is filled, there may be more, which
  // leads to the second query.
  t.Conn->Answer(
      "SELECT o.id, o.name, ObjectProperty(o.id, 'ExecIsUpdateTrigger') AS upd, ObjectProperty(o.id, "
      "'ExecIsDeleteTrigger') AS dlt, ObjectProperty(o.id, 'ExecIsInsertTrigger') AS ins, ObjectProperty(o.id, "
      "'ExecIsAfterTrigger') AS after, ObjectProperty(o.id, 'ExecIsTriggerDisabled') AS dsbl, c.encrypted, CASE WHEN "
      "(o.status & 4096) <> 0 THEN 1 ELSE 0 END AS nrpl, CASE WHEN c.encrypted = '1' THEN '' ELSE c.text END AS sql, "
      "CASE WHEN c.encrypted = '1' THEN '' ELSE c2.text END AS sql2, CAST(p.[value] AS nvarchar(4000)) AS cmt, "
      "ObjectProperty(o.id, 'ExecIsInsteadOfTrigger') AS instead FROM sysobjects o LEFT OUTER JOIN syscomments c ON "
      "o.id = c.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON o.id = c2.id AND c2.colid = 2 AND c.number = "
      "c2.number INNER JOIN sysobjects t ON t.id = o.parent_obj INNER JOIN sysusers u ON t.uid = u.uid LEFT OUTER "
      "JOIN sysproperties p ON p.id = o.id AND p.name = 'MS_Description' WHERE t.name = N'T' AND u.name = N'dbo' AND "
      "o.name = N'tr' OPTION (ROBUST PLAN)",
      Text({"id", "name", "upd", "dlt", "ins", "dsbl", "encrypted", "nrpl", "sql", "sql2", "cmt", "instead"},
           {{"3", "tr", "0", "1", "0", "0", "0", "1", a, b, "note", "1"}}));
  // Starts at colid 3, because the first two pieces came with the row, and is sorted by colid,
  // because the pieces are simply appended in the order they arrive.
  t.Conn->Answer(
      "SELECT c.text FROM syscomments c INNER JOIN sysobjects o ON o.id = c.id INNER JOIN sysobjects po ON po.id = "
      "o.parent_obj INNER JOIN sysusers u ON u.uid = po.uid WHERE c.colid > 2 AND po.name = N'T' AND u.name = N'dbo' "
      "AND o.name = N'tr' ORDER BY c.colid OPTION (ROBUST PLAN)",
      Text({"text"}, {{c}}));
  trg->Refresh();
  EXPECT_EQ(trg->Definition(), a + b + c);
  // The body is split off after joining: 10000 characters in all less the head of 45 leaves 9955,
  // with the space at the first seam still in place.
  EXPECT_EQ(trg->SQL(), std::string(4000 - head.size() - 1, 'a') + " " + b + c);
  EXPECT_EQ(trg->TrigType(), TMSTriggerType::msttInsteadOf);
  EXPECT_EQ(trg->GetEventsText(), "DELETE");
  EXPECT_TRUE(trg->NotForRepl());
  EXPECT_EQ(trg->GetComment(), "note");
}

}  // namespace
