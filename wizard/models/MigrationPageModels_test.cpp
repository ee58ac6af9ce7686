// The rules of the migration wizard's pages, without widgets or an application object:
// what each choice enables, what Next checks and what a rule unticks.
#include "MigrationPageModels.h"

#include <gtest/gtest.h>

#include "StringList.h"

namespace {

// One model goes through the whole sequence, so each expectation rests on the choices made before
// it. The schema filter is ticked before any schemas are given, which shows that the enable
// depends on the source's list and not on the tick.
TEST(ExtractPage, SpecificObjectsEnableTheFiltersAndASchemaMustBeChosen) {
  TExtractPageModel page;
  EXPECT_FALSE(page.Enables().TablesLike) << "everything is extracted by default";
  EXPECT_TRUE(page.ReadsIndices() && page.ReadsKeys() && page.ReadsForeignKeys());
  page.ExtractAll = false;
  page.OnlySchema = true;
  EXPECT_FALSE(page.Enables().OnlySchema) << "a source without schemas offers no schema filter";
  TStringList schemas;
  schemas.Add("public");
  schemas.Add("sales");
  // Two names give three entries because the placeholder takes index 0: "public" is 1 and "sales"
  // is 2.
  page.SetSourceSchemas(schemas);
  ASSERT_EQ(page.Schemas.size(), 3u);
  EXPECT_EQ(page.Schemas[0], "(Select the schema)");
  const TExtractPageEnables on = page.Enables();
  EXPECT_TRUE(on.OnlySchema && on.Schema && on.TablesLike && on.SkipBoxes);
  EXPECT_FALSE(on.Mask) << "the mask waits for its box";
  EXPECT_FALSE(page.CanGoNext()) << "the placeholder is no schema";
  page.SchemaIndex = 2;
  EXPECT_TRUE(page.CanGoNext());
  page.TablesLike = true;
  page.Mask = "ord*";
  EXPECT_EQ(page.NoTablesText(), "from the schema 'sales' like as 'ord*'");
  EXPECT_EQ(page.Filter().Schema, "sales");
  page.SkipIndices = true;
  EXPECT_FALSE(page.ReadsIndices());
  // An empty list unticks the schema filter by itself. Next passes again although the table mask
  // is still ticked, since the mask asks for no schema.
  page.SetSourceSchemas(TStringList());
  EXPECT_FALSE(page.OnlySchema) << "a source without schemas unticks the schema filter";
  EXPECT_TRUE(page.CanGoNext());
}

TEST(MigrationTypePage, DataOnlySkipsTheStructurePagesAndNamesTheTarget) {
  TMigrationTypePageModel page;
  EXPECT_EQ(page.TransferPageCaption("MySQL"), "Transfer type.");
  page.DataOnly = true;
  EXPECT_EQ(page.TransferPageCaption("MySQL"), "Target MySQL database.");
  EXPECT_EQ(page.TransferPageComment("MySQL"), "Specify target MySQL database connection information.");
  EXPECT_EQ(TMigrationTypePageModel::StructurePages().size(), 4u);
}

TEST(TransferTypePage, WhatEachModeNeedsBeforeNext) {
  TTransferTypePageModel page;
  bool destinationOk = false;
  // The lambda captures the local by reference, so changing destinationOk later changes the answer
  // of the next CanGoNext without setting the callback again.
  page.DestinationSettingsOk = [&] { return destinationOk; };
  EXPECT_FALSE(page.CanGoNext()) << "online: the destination's own check";
  destinationOk = true;
  EXPECT_TRUE(page.CanGoNext());
  EXPECT_FALSE(page.Enables().AddCreateDatabase) << "online writes no CREATE DATABASE";

  page.Direct = false;
  // The source's folder and extension are dropped: "/data/Northwind.mdb" gives the name
  // "Northwind", which becomes the database name and, with "/out" and ".sql", the script file.
  page.SetScriptDefaults("/data/Northwind.mdb", "/out");
  EXPECT_EQ(page.FileName, "/out/Northwind.sql");
  EXPECT_EQ(page.DatabaseName, "Northwind");
  EXPECT_TRUE(page.IsScriptMode());
  page.AddCreateDatabase = true;
  // A name of blanks counts as none, because names are trimmed: " shop " passes below and comes
  // out as "shop".
  page.DatabaseName = "  ";
  EXPECT_TRUE(page.Enables().DatabaseName);
  EXPECT_FALSE(page.CanGoNext()) << "CREATE DATABASE needs a name";
  page.DatabaseName = " shop ";
  EXPECT_TRUE(page.CanGoNext());
  EXPECT_EQ(page.TargetDatabaseName(), "shop");
  // The database name is valid at this point, so the blank file name alone must stop Next.
  page.FileName = " ";
  EXPECT_FALSE(page.CanGoNext()) << "a script needs a file";

  // A data-only run transfers online and writes no database.
  page.DataOnly = true;
  // Direct is still false and CREATE DATABASE still ticked from the steps above. Setting DataOnly
  // changes neither field; Normalize does.
  page.Normalize();
  EXPECT_TRUE(page.Direct);
  EXPECT_FALSE(page.AddCreateDatabase);
  EXPECT_FALSE(page.Enables().TransferChoice);
  EXPECT_FALSE(page.IsScriptMode());
}

// Setting a field runs no rule. Each block sets the fields first and then calls the method that
// applies the rule, as the page's own code would.
TEST(DataOptionsPage, EachRuleUnticksWhatItDisables) {
  TDataOptionsPageModel page;
  page.RollbackOnError = true;
  page.CommitBlock = true;
  page.RollbackChanged();
  EXPECT_FALSE(page.CommitBlock) << "a rolled-back run commits no blocks";
  EXPECT_FALSE(page.Enables().CommitBlock);

  page.UseTransactions = true;
  EXPECT_TRUE(page.Enables().UseTransactions) << "offered until a source says otherwise";
  // An empty list means the source offers no transactions: the tick goes as well as the enable.
  // The next call brings the offer back and chooses the first level.
  page.SourceConnected({});
  EXPECT_FALSE(page.UseTransactions);
  EXPECT_FALSE(page.Enables().UseTransactions);
  page.SourceConnected({"Read committed", "Serializable"});
  EXPECT_EQ(page.IsolationIndex, 0);
  EXPECT_TRUE(page.Enables().UseTransactions);

  page.RaiseErrorOnInvalidCharacters = true;
  page.EncodingIndex = 0;
  page.EncodingChanged();
  EXPECT_FALSE(page.RaiseErrorOnInvalidCharacters) << "no character set, nothing to check";

  page.ExtractPictures = true;
  EXPECT_TRUE(page.Enables().ExtractPictures) << "a loaded option waits for the source";
  page.PageShown(false);
  EXPECT_FALSE(page.ExtractPictures);

  page.EnableSQLLog = true;
  // Rollback is ticked again so that script mode has something to clear; clearing it is what makes
  // block commits available below.
  page.RollbackOnError = true;
  page.InsertComments = true;
  page.SetScriptMode(true);
  EXPECT_FALSE(page.EnableSQLLog);
  EXPECT_FALSE(page.RollbackOnError);
  EXPECT_TRUE(page.InsertComments);
  EXPECT_TRUE(page.Enables().CommitBlock) << "without rollback blocks may be committed again";
  page.SetScriptMode(false);
  EXPECT_FALSE(page.InsertComments) << "block comments belong to script files";
  EXPECT_TRUE(page.Enables().EnableSQLLog);
}

// Only a part of each text is searched for, so the rest of the sentence may be reworded without
// breaking the test.
TEST(ConnectionTypePage, TheSourcePageCommentFollowsTheType) {
  TConnectionTypePageModel page;
  EXPECT_NE(page.SourcePageComment().find("ODBC data source"), std::string::npos);
  page.Type = TSourceConnectionType::Access;
  EXPECT_NE(page.SourcePageComment().find("MS Access database"), std::string::npos);
}

}  // namespace
