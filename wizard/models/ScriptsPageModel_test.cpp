// The additional scripts page without widgets: which script a row stands for, when a row is
// bold and an editor takes input, and the page's texts.
#include "ScriptsPageModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Each case writes through Lines and then looks into the fields of Scripts directly, so a mix-up
// of side or moment shows up as a line in the wrong list.
TEST(ScriptsPage, EachScriptRowReachesItsOwnSideAndScript) {
  struct Case {
    TUserScriptKind Kind;
    bool Source, Before;
    const char* Caption;
  };
  const Case cases[] = {
      {TUserScriptKind::SourceBefore, true, true, "Source database script before import:"},
      {TUserScriptKind::SourceAfter, true, false, "Source database script after import:"},
      {TUserScriptKind::DestBefore, false, true, "MariaDB database script before import:"},
      {TUserScriptKind::DestAfter, false, false, "MariaDB database script after import:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    // A new page for each case keeps the lines and abort flags of earlier cases out of the checks
    // that the other side is untouched.
    TScriptsPageModel page;
    page.Lines(c.Kind).Add("DELETE FROM t");
    TUserDBScripts& side = c.Source ? page.Scripts.SourceDB : page.Scripts.DestDB;
    const TUserDBScripts& other = c.Source ? page.Scripts.DestDB : page.Scripts.SourceDB;
    const TStringList& script = c.Before ? side.BeforeImport : side.AfterImport;
    ASSERT_EQ(script.Count(), 1);
    EXPECT_EQ(script[0], "DELETE FROM t");
    EXPECT_EQ((c.Before ? side.AfterImport : side.BeforeImport).Count(), 0);
    // Counts are not negative, so a sum of 0 means that both lists of the other side are empty.
    EXPECT_EQ(other.BeforeImport.Count() + other.AfterImport.Count(), 0);
    EXPECT_EQ(TScriptsPageModel::HasAbortBox(c.Kind), c.Before);
    // This is done for the "after" kinds too, although they have no box: the flag is the side's,
    // and AbortOnError refuses only Root.
    page.AbortOnError(c.Kind) = true;
    EXPECT_TRUE(side.AbortOnError);
    EXPECT_FALSE(other.AbortOnError);
    EXPECT_EQ(TScriptsPageModel::EditorCaption(c.Kind, "MariaDB"), c.Caption);
  }
  TScriptsPageModel page;
  // Root has no list to refer to, so Lines must throw, while HasAbortBox can simply answer false.
  EXPECT_THROW(page.Lines(TUserScriptKind::Root), std::invalid_argument);
  EXPECT_FALSE(TScriptsPageModel::HasAbortBox(TUserScriptKind::Root));
}

TEST(ScriptsPage, ARowIsBoldWithTextAndOnlyTheShownEditorTakesInput) {
  TScriptsPageModel page;
  EXPECT_FALSE(page.TabVisible) << "offered in data-only runs only";
  page.SetDataOnly(true);
  EXPECT_TRUE(page.TabVisible);

  // The text holds only line breaks, spaces and a tab. HasText has to judge the characters, as the
  // mere presence of lines would make the row bold.
  page.Lines(TUserScriptKind::DestAfter).SetText("\n   \n\t\n");
  EXPECT_FALSE(page.HasText(TUserScriptKind::DestAfter)) << "blank lines are no script";
  // The statement is added behind the blank lines, so HasText must look beyond the start of the
  // script.
  page.Lines(TUserScriptKind::DestAfter).Add("UPDATE t SET done = 1");
  EXPECT_TRUE(page.HasText(TUserScriptKind::DestAfter));
  EXPECT_FALSE(page.HasText(TUserScriptKind::Root));

  const TUserScriptKind kinds[] = {TUserScriptKind::SourceBefore, TUserScriptKind::SourceAfter,
                                   TUserScriptKind::DestBefore, TUserScriptKind::DestAfter};
  // Shown starts as Root, which matches none of the four script kinds, so no editor is enabled
  // yet.
  for (const TUserScriptKind kind : kinds) EXPECT_FALSE(page.EditorEnabled(kind)) << "the hint is shown first";
  page.Shown = TUserScriptKind::DestBefore;
  // Choosing one page must enable its editor and leave the other three disabled.
  for (const TUserScriptKind kind : kinds)
    EXPECT_EQ(page.EditorEnabled(kind), kind == TUserScriptKind::DestBefore) << static_cast<int>(kind);
}

// Each row is flattened to one string: two spaces if it is a script row, the caption, "=" and the
// number of its kind. The destination's first script becomes "  Before import=3". One comparison
// thus checks order, nesting, caption and kind. The numbers follow the declaration order of
// TUserScriptKind, so reordering that enum changes the expected strings.
TEST(ScriptsPage, TheTreeHasBothDatabasesWithTheirTwoScripts) {
  std::vector<std::string> rows;
  for (const TScriptsPageModel::TTreeRow& row : TScriptsPageModel::Tree("MySQL"))
    rows.push_back((row.Script ? "  " : "") + row.Caption + "=" + std::to_string(static_cast<int>(row.Kind)));
  EXPECT_EQ(rows, (std::vector<std::string>{"Source database=0", "  Before import=1", "  After import=2",
                                            "MySQL database=0", "  Before import=3", "  After import=4"}));
  EXPECT_NE(TScriptsPageModel::Hint().find("BEFORE the import process starts"), std::string::npos);
}

// The source scripts' editors speak the source server's dialect; kinds without one of their
// own get standard SQL.
TEST(ScriptsPage, TheSourceEditorsSpeakTheSourceServersDialect) {
  // Access has to give the same dialect as MSSQL. Unknown, Paradox and Informix have no case of
  // their own in SourceDialect and reach its default branch.
  const std::pair<TServerKind, TSQLDialect> cases[] = {
      {ServerKind::MSSQL, TSQLDialect::sqlMSSQL2K},     {ServerKind::Access, TSQLDialect::sqlMSSQL2K},
      {ServerKind::Oracle, TSQLDialect::sqlOracle},     {ServerKind::InterBase, TSQLDialect::sqlInterbase75},
      {ServerKind::MySQL, TSQLDialect::sqlMySQL5},      {ServerKind::PostgreSQL, TSQLDialect::sqlPostgreSQL},
      {ServerKind::DB2, TSQLDialect::sqlDB2},           {ServerKind::Firebird, TSQLDialect::sqlFirebird2},
      {ServerKind::Unknown, TSQLDialect::sqlStandard},  {ServerKind::Paradox, TSQLDialect::sqlStandard},
      {ServerKind::Informix, TSQLDialect::sqlStandard},
  };
  for (const auto& [kind, dialect] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(TScriptsPageModel::SourceDialect(kind), dialect);
  }
  // A null source is a valid argument and must give the same standard SQL as an unlisted kind,
  // with no names to complete.
  const TScriptsPageModel::TSourceEditing none = TScriptsPageModel::SourceEditing(nullptr);
  EXPECT_EQ(none.Dialect, TSQLDialect::sqlStandard);
  EXPECT_TRUE(none.Tables.empty());
}

}  // namespace
