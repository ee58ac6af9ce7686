// The column editor's rules without widgets: what each type takes by server version, the
// defaults a chosen type brings, the name check and what is written back.
#include "MyEditColumnModel.h"

#include <gtest/gtest.h>

#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"

namespace {

// Gives each test a fresh table with an auto-increment `id` and a VARCHAR(40) `name`. Editing
// `name` shows the effect of another column holding AUTO_INCREMENT; editing `id` shows the column
// that holds it.
class ColumnEditorModel : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMyEngine();
    Database.AssumeServerVersion("5.7.0");
    Table = Database.MyTables().Add();
    Table->SetName("t");
    Id = Table->MyFields().Add();
    Id->SetName("id");
    Id->SetFieldType(TMyFieldType::myftInteger);
    Id->SetFlags({TMyFieldFlag::myffAutoIncrement, TMyFieldFlag::myffNotNull});
    Name = Table->MyFields().Add();
    Name->SetName("name");
    Name->SetFieldType(TMyFieldType::myftVarChar);
    Name->SetSize(40);
    Name->SetCollation("utf8mb4_bin");
  }
  TMyCatalogDatabase Database;
  TMyTable* Table = nullptr;
  TMyField* Id = nullptr;
  TMyField* Name = nullptr;
};

TEST_F(ColumnEditorModel, EachTypeEnablesWhatItTakesAndBringsItsDefaults) {
  struct Case {
    const char* Type;
    bool Size, Precision, Values, Unsigned, Charset;
    const char* DefaultSize;
    const char* DefaultPrecision;
  };
  // DefaultSize and DefaultPrecision are compared only where the row's Size or Precision is true,
  // so the "20" and "0" of ENUM are never checked.
  const Case cases[] = {
      {"DECIMAL", true, true, false, true, false, "11", "0"},  {"DOUBLE", true, true, false, true, false, "15", "3"},
      {"VARCHAR", true, false, false, false, true, "20", "0"}, {"ENUM", false, false, true, false, false, "20", "0"},
      {"TEXT", false, false, false, false, true, "20", "0"},
  };
  TEditColumnModel model;
  model.SetDatabase(&Database, 50700);
  // Loading `name` finds AUTO_INCREMENT on `id`, which keeps it disabled in every row, even for
  // DECIMAL, which takes UNSIGNED.
  model.Load(*Table, *Name);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    model.TypeName = c.Type;
    // Ticked again for each row, so that TypeChanged has something to clear: it stays for DECIMAL
    // and DOUBLE and goes for the others.
    model.Unsigned = true;
    model.TypeChanged();
    const TEditColumnEnables on = model.Enables();
    EXPECT_EQ(on.Size, c.Size);
    EXPECT_EQ(on.Precision, c.Precision);
    EXPECT_EQ(on.Values, c.Values);
    EXPECT_EQ(on.Unsigned, c.Unsigned);
    EXPECT_EQ(model.Unsigned, c.Unsigned) << "a type without UNSIGNED unticks it";
    EXPECT_EQ(on.Charset, c.Charset);
    EXPECT_FALSE(on.AutoIncrement) << "id is the table's auto-increment column";
    if (c.Size) {
      EXPECT_EQ(model.Size, c.DefaultSize);
    }
    if (c.Precision) {
      EXPECT_EQ(model.Precision, c.DefaultPrecision);
    }
    if (!c.Charset) {
      EXPECT_EQ(model.Charset, "") << "the character set goes back to the default";
    }
  }
}

TEST_F(ColumnEditorModel, LoadsChecksTheNameAndSavesWhatItShows) {
  TEditColumnModel model;
  model.SetDatabase(&Database, 50700);
  model.Load(*Table, *Name);
  EXPECT_EQ(model.Size, "40");
  EXPECT_EQ(model.Collation, "utf8mb4_bin");
  EXPECT_EQ(model.Charset, "utf8mb4");
  // Differs from the existing `id` only in letter case, and the message quotes the name as edited.
  model.Name = "ID";
  ASSERT_TRUE(model.CheckName(*Table, *Name).has_value());
  EXPECT_EQ(*model.CheckName(*Table, *Name), "Field 'ID' already exists in the table.");
  // The spaces show that both the check and Save use the trimmed name.
  model.Name = " colour ";
  EXPECT_FALSE(model.CheckName(*Table, *Name).has_value());
  model.TypeName = "ENUM";
  model.TypeChanged();
  model.Values = "red, it's";
  // ENUM takes no size, so TypeChanged left the loaded "40" in place; emptying it makes Save fall
  // back to 1.
  model.Size = "";
  // Set after TypeChanged, which would clear both for ENUM. Save therefore has to reject the
  // collation itself, by the type.
  model.Charset = "utf8mb4";
  model.Collation = "utf8mb4_general_ci";
  model.Save(*Name);
  EXPECT_EQ(Name->GetName(), "colour");
  EXPECT_EQ(Name->FieldType(), TMyFieldType::myftEnum);
  EXPECT_EQ(Name->Size(), 1) << "an empty size saves 1";
  EXPECT_EQ(Name->GetPureValues(), "red,it's");
  EXPECT_EQ(Name->Collation(), "") << "the editor offers ENUM no character set";
  model.TypeName = "VARCHAR";
  // Brings VARCHAR's default size of 20, replacing the empty text; the charset and collation are
  // then accepted because the type takes them.
  model.TypeChanged();
  model.Charset = "utf8mb4";
  model.Collation = "utf8mb4_general_ci";
  model.Save(*Name);
  EXPECT_EQ(Name->Collation(), "utf8mb4_general_ci");
  EXPECT_EQ(Name->Size(), 20);

  // The auto-increment column itself may keep it.
  model.Load(*Table, *Id);
  // Load skips the edited column when it looks for AUTO_INCREMENT, so `id` doesn't block itself.
  EXPECT_TRUE(model.Enables().AutoIncrement);
  EXPECT_TRUE(model.AutoIncrement);
}

TEST_F(ColumnEditorModel, AnOldServerHasNoCharsetAndSavesNoCollation) {
  TMyCatalogDatabase old;
  old.AssumeServerVersion("4.0.0");
  TEditColumnModel model;
  model.SetDatabase(&old, 40000);
  EXPECT_FALSE(model.HasCharsetAndComment());
  // The column still carries utf8mb4_bin from SetUp, but 40000 is below the 4.1 limit, so Load
  // leaves the charset empty.
  model.Load(*Table, *Name);
  EXPECT_EQ(model.Charset, "");
  // Saving clears the collation the column had, rather than leaving it untouched.
  model.Save(*Name);
  EXPECT_EQ(Name->Collation(), "");
  const std::vector<std::string> types = model.TypeNames();
  EXPECT_NE(std::find(types.begin(), types.end(), "VARCHAR"), types.end());
}

}  // namespace
