// Saves a project with every record kind, loads it into a fresh project, saves that
// again and compares the two files byte for byte.
// Usage: project_roundtrip <output.xml>   (exit 0 when both files are identical)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Exception.h"
#include "MyProfileClasses.h"

namespace {

// Fills an empty project with two tables, their field mappings, user scripts and options. Many
// texts are chosen to strain the file format: semicolons, quotes, angle brackets, ampersands and
// UTF-8 letters. Tables and script lines are added to lists, so this is meant to run once per
// project.
void Fill(TMyProjectInfo& p) {
  auto& src = p.SourceDatabase();
  src.SetConnectionKind(TSourceConnectionKind::sckODBC);
  src.DBName = "DSN=Buchhaltung;UID=leser;Password=Kassen;buch";
  src.ConnectTimeout = 15;
  src.CommandTimeout = 30;
  src.SpecAuth = true;
  src.AccessUser = "leser";
  // The characters <, & and > have a meaning of their own in XML, so this password comes back
  // intact only if saving and loading treat them as text.
  src.AccessPwd = "Zugang<&>2024";
  src.CustomExtract = true;
  src.UseTableMask = true;
  src.TableMask = "Ums*";
  src.SkipForeingKeys = true;

  auto& dst = p.GetMyDestinationDatabase();
  dst.Host = "127.0.0.1";
  dst.Port = "3306";
  dst.Login = "migrator";
  dst.Password = "ziel;geheim";
  dst.DBName = "buchhaltung";
  dst.CompressData = true;
  dst.SSHEnable = true;
  dst.SSHHost = "sprung.example.org";
  dst.SSHPort = "22";
  dst.SSHLogin = "tunnel";
  dst.SSHPassword = "tunnel-pw";
  dst.SSHPrivateKey = "/home/tunnel/.ssh/id_ed25519";
  dst.SSHKeyAuth = false;

  auto* t1 = p.ImportTableList().Add();
  t1->Imported = true;
  t1->SourceTable = "Ums\xC3\xA4tze";
  t1->DestTable = "umsaetze";
  t1->DataImportMode = TDataImportMode::dimInsertUpdate;
  t1->UpdateByPrimaryKey = true;
  t1->SourceWhereFilter = "Betrag > 100 AND Kunde <> 'M\xC3\xBCller & S\xC3\xB6hne'";
  // The last pair has no source field, so an empty name has to pass through the file as well. Only
  // "nr" becomes a key field in the loop below.
  const char* cols1[][2] = {{"Nr", "nr"}, {"Betrag", "betrag"}, {"Kunde", "kunde"}, {"", "erfasst"}};
  for (const auto& c : cols1) {
    auto* f = t1->Fields.Add();
    f->SourceField = c[0];
    f->DestField = c[1];
    f->KeyField = std::string(c[1]) == "nr";
  }
  auto* t2 = p.ImportTableList().Add();
  // A table that is not selected for import is still part of the project, and the table count in
  // CheckValues includes it.
  t2->Imported = false;
  t2->SourceTable = "Kunden";
  t2->DestTable = "kunden";
  t2->DataImportMode = TDataImportMode::dimInsertAll;
  // The literal is split after \x9F because a hex escape takes in every hex digit that follows:
  // the "e" would otherwise become part of it.
  const char* cols2[][2] = {{"KundenNr", "kunden_nr"},
                            {"Stra\xC3\x9F"
                             "e",
                             "strasse"}};
  for (const auto& c : cols2) {
    auto* f = t2->Fields.Add();
    f->SourceField = c[0];
    f->DestField = c[1];
  }

  auto& scripts = p.UserScripts();
  scripts.SourceDB.BeforeImport.Add("UPDATE Kunden SET Ort = 'K\xC3\xB6ln' WHERE Ort IS NULL");
  scripts.SourceDB.AbortOnError = true;
  scripts.DestDB.BeforeImport.Add("SET NAMES utf8mb4;");
  // An empty line between two filled ones; if it were dropped on loading, the second file would no
  // longer match the first.
  scripts.DestDB.BeforeImport.Add("");
  scripts.DestDB.BeforeImport.Add("SELECT 1 < 2;");
  scripts.DestDB.AfterImport.Add("ANALYZE TABLE umsaetze;");

  auto& opt = p.GetMyDataOptions();
  opt.SourceDBUseTransaction = true;
  opt.SourceDBIsolationLevel = TTransactionIsolationLevel::tilReadCommitted;
  opt.SourceDBCharset = "cp1252";
  opt.SourceDBForwardCursor = true;
  opt.RecordsInBlock = 100;
  opt.CommitBlock = true;
  opt.CommitBlockCount = 10;
  opt.TrimTrailingSpaces = true;
  opt.UseSQLLogFile = true;
  opt.SQLLogFileName = "/tmp/fehler.sql";
  opt.RollbackOnError = true;
  opt.DisableForeignKeyChecks = true;
}

// Returns the whole file as raw bytes, so the comparison in main sees exactly what was written. An
// empty file gives an empty string; one that cannot be opened throws.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Cannot read file \"" + path + "\"");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Values that must survive the file (passwords are decoded on the way back).
void CheckValues(const TMyProjectInfo& a, const TMyProjectInfo& b) {
  auto same = [](const std::string& what, const std::string& x, const std::string& y) {
    // The message names the value that differs but leaves out both texts, so passwords do not
    // reach the error output.
    if (x != y) throw Exception(what + " differs after reloading");
  };
  same("source connection text", a.SourceDatabase().DBName, b.SourceDatabase().DBName);
  same("source password", a.SourceDatabase().AccessPwd, b.SourceDatabase().AccessPwd);
  same("destination password", a.DestinationDatabase().Password, b.DestinationDatabase().Password);
  same("SSH password", a.GetMyDestinationDatabase().SSHPassword, b.GetMyDestinationDatabase().SSHPassword);
  same("first table filter", a.ImportTableList()[0]->SourceWhereFilter, b.ImportTableList()[0]->SourceWhereFilter);
  if (a.ImportTableList().Count() != b.ImportTableList().Count())
    throw Exception("table count differs after reloading");
  if (!b.IsValid()) throw Exception("the reloaded project is not valid");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s <output.xml>\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string again = path + ".reloaded";
  try {
    TMyProjectInfo original;
    Fill(original);
    original.SaveToFile(path);

    // Loading into a second object matters: a value the loader misses keeps its default here
    // instead of the one Fill had set.
    TMyProjectInfo reloaded;
    reloaded.LoadFromFile(path);
    // Comparing the files alone would miss a value that the first save drops, since both files
    // would then lack it. Checking against the original in memory catches that for the values
    // compared.
    CheckValues(original, reloaded);
    reloaded.SaveToFile(again);

    const std::string first = ReadFile(path), second = ReadFile(again);
    if (first != second) {
      // Stops at the first differing byte or at the end of the shorter file: "abc" against "abcd"
      // gives offset 3. Returning here leaves both files in place for inspection; the second is
      // removed only when they match.
      size_t at = 0;
      while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
      std::fprintf(stderr, "project_roundtrip: \"%s\" and \"%s\" differ from byte offset %zu\n", path.c_str(),
                   again.c_str(), at);
      return 1;
    }
    ::unlink(again.c_str());
    // Zeroed first, so the mode prints as 000 if stat fails.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // With the data from Fill this adds 4 and 2 to make 6 field mappings, and the script lines
    // below print as 1+4.
    int fields = 0;
    for (int i = 0; i < reloaded.ImportTableList().Count(); ++i)
      fields += reloaded.ImportTableList()[i]->Fields.Count();
    std::printf(
        "Project saved to %s (%zu bytes, mode %03o): %d tables, %d field mappings, %d+%d user script lines.\n",
        path.c_str(), first.size(), static_cast<unsigned>(st.st_mode & 0777), reloaded.ImportTableList().Count(),
        fields,
        reloaded.UserScripts().SourceDB.BeforeImport.Count() + reloaded.UserScripts().SourceDB.AfterImport.Count(),
        reloaded.UserScripts().DestDB.BeforeImport.Count() + reloaded.UserScripts().DestDB.AfterImport.Count());
    std::printf("Reloaded and saved again: identical byte for byte.\n");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "project_roundtrip: %s\n", e.what());
    return 1;
  }
}
