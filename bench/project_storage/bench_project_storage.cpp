// Times saving and loading a large generated MySQL project in memory.
// Workloads:
//   save_project   TMyProjectInfo::SaveToStream of <tables> tables x <fields> field mappings
//   load_project   LoadFromStream of that document into a fresh project (parse and fill)
// Usage: bench_project_storage [tables] [fields] [rounds]   (defaults 2000 40 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MyProfileClasses.h"
#include "Stream.h"

namespace {

// The steady clock does not jump when the system time is set, so a difference cannot turn
// negative.
double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

// Builds one project outside the timing, by default 2000 x 40 = 80000 field mappings, then saves
// and loads it in every round. Ends with 1 when a load gives another number of tables.
int main(int argc, char** argv) {
  const int tables = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int fields = argc > 2 ? std::atoi(argv[2]) : 40;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

  TMyProjectInfo p;
  p.SourceDatabase().DBName = "DSN=bench;Password=secret";
  p.DestinationDatabase().Host = "127.0.0.1";
  p.DestinationDatabase().Password = "secret";
  for (int t = 0; t < tables; ++t) {
    auto* tab = p.ImportTableList().Add();
    // The two escapes are the UTF-8 bytes of one letter outside ASCII; the underscore also ends
    // the second escape, which would take in a following hex digit.
    tab->SourceTable = "Tabelle_\xC3\xA4_" + std::to_string(t);
    tab->DestTable = "table_" + std::to_string(t);
    tab->SourceWhereFilter = "id > 10 AND name <> 'a&b'";
    for (int f = 0; f < fields; ++f) {
      auto* fld = tab->Fields.Add();
      fld->SourceField = "Feld" + std::to_string(f);
      fld->DestField = "field_" + std::to_string(f);
    }
  }

  std::string doc;
  // Starts above any real time, so the first round replaces it. The fastest round is kept as the
  // one least disturbed by other load.
  double best_save = 1e9, best_load = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    TStringStream out;
    p.SaveToStream(out);
    best_save = std::min(best_save, Seconds(t0));
    // Copied after the save time is taken, so the copy is not counted.
    doc = out.DataString();

    TStringStream in(doc);
    TMyProjectInfo back;
    auto t1 = std::chrono::steady_clock::now();
    back.LoadFromStream(in);
    best_load = std::min(best_load, Seconds(t1));
    if (back.ImportTableList().Count() != tables) {
      std::fprintf(stderr, "load_project: %d tables read back, %d expected\n", back.ImportTableList().Count(), tables);
      return 1;
    }
  }
  // Every round saves the same unchanged project, so the last document's size serves for the best
  // times too.
  const double mb = static_cast<double>(doc.size()) / (1024.0 * 1024.0);
  std::printf("input: %d tables x %d fields, document %.1f MB, best of %d rounds\n", tables, fields, mb, rounds);
  std::printf("save_project  %8.3f s  %7.1f MB/s\n", best_save, mb / best_save);
  std::printf("load_project  %8.3f s  %7.1f MB/s\n", best_load, mb / best_load);
  return 0;
}
