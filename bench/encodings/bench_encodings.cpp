// Times the encoding helpers and the catalogue name lookup on generated inputs.
// Workloads:
//   encode_<set>     EncodeFromWide of <mb> MB of UTF-16 text (Cyrillic and Latin mix), not strict
//   decode_<set>     DecodeToWide of the bytes that encode gave
//   find_table       TCoreTables::Find of every name in a catalogue of <tables> tables
//                    (case-insensitive kind, ASCII names, half of them not found)
// Usage: bench_encodings [mb] [tables] [rounds]   (defaults 16 4000 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "CoreMeta.h"
#include "DataSet.h"
#include "EncodingFunx.h"

namespace {

// The steady clock never steps back, so a change of the system time cannot distort a result.
double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A database without a server behind it: it reports itself as not connected, opens no queries and
// has no refresh provider. Its catalogue therefore holds just the tables main adds, and the lookup
// is timed without any loading.
class TBenchDatabase : public TCoreDatabase {
 public:
  TBenchDatabase() { ServerKind = ServerKind::Access; }
  std::string GetName() const override { return "bench"; }
  void SetName(const std::string&) override {}
  bool GetConnected() const override { return false; }
  int32_t GetServerVersion() const override { return 0; }
  const TRefreshCollectionProvider* GetRefreshProvider(const TCoreNamedItemCollection&) const override {
    return nullptr;
  }
  void StartTransaction() override {}
  void Commit() override {}
  void Rollback() override {}
  bool InTransaction() const override { return false; }
  bool SupportsIsolationLevel(TTransactionIsolationLevel) const override { return false; }
  TDataSet* OpenQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  std::unique_ptr<TDataSet> CreateQuery(const std::string&, TCoreQueryOptions) override { return nullptr; }
  void CreateDatabase() override {}
};

}  // namespace

int main(int argc, char** argv) {
  const double mb = argc > 1 ? std::atof(argv[1]) : 16;
  const int tables = argc > 2 ? std::atoi(argv[2]) : 4000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

  std::u16string text;
  // 43 UTF-16 units, or 86 bytes, with one unit for each character. No single-byte set of the list
  // has all of them: Latin1 lacks the Cyrillic letters and cp1251 lacks the accented e. That is
  // why the conversions below are not strict.
  const std::u16string chunk = u"INSERT INTO t VALUES (1,'\u041F\u0440\u0438\u0432\u0435\u0442 caf\u00E9 \u20AC');\r\n";
  while (text.size() * 2 < mb * 1024 * 1024) text += chunk;
  const double textMb = text.size() * 2 / (1024.0 * 1024.0);

  for (const char* name : {"cp1251", "Koi8r", "Latin1", "UTF-8", "UTF-16LE"}) {
    TEncodingType enc = EncodingTypeByName(name);
    std::string bytes;
    double bestEnc = 1e9, bestDec = 1e9;
    // The fastest round counts, since other work on the machine can only make a round slower.
    for (int r = 0; r < rounds; ++r) {
      auto t0 = std::chrono::steady_clock::now();
      bytes = EncodeFromWide(enc, text, false);
      bestEnc = std::min(bestEnc, Seconds(t0));
      auto t1 = std::chrono::steady_clock::now();
      std::u16string back = DecodeToWide(enc, bytes, false);
      bestDec = std::min(bestDec, Seconds(t1));
      // A single-byte set gives one character for each byte, so its length is compared with the
      // bytes. The Unicode encodings have to give back the length of the original text. Only
      // lengths are compared, outside the timed part.
      if (back.size() != (enc >= EncodingType::FirstCharset ? bytes.size() : text.size())) {
        std::fprintf(stderr, "decode_%s: %zu characters, expected %zu\n", name, back.size(), text.size());
        return 1;
      }
    }
    std::printf("encode_%-9s %7.1f MB UTF-16  best %.3f s  %8.1f MB/s\n", name, textMb, bestEnc, textMb / bestEnc);
    std::printf("decode_%-9s %7.1f MB bytes   best %.3f s  %8.1f MB/s\n", name, bytes.size() / 1048576.0, bestDec,
                bytes.size() / 1048576.0 / bestDec);
  }

  TBenchDatabase db;
  for (int t = 0; t < tables; ++t) db.Tables().Add()->Name = "Table_" + std::to_string(t);
  double bestFind = 1e9;
  int found = 0;
  for (int r = 0; r < rounds; ++r) {
    found = 0;
    auto t0 = std::chrono::steady_clock::now();
    // Odd numbers look up "TABLE_1" where the catalogue has "Table_1", which matches only if case
    // is ignored. Even numbers look up names such as "missing_0" and measure a failed search.
    for (int t = 0; t < tables; ++t)
      if (db.Tables().Find((t % 2 ? "TABLE_" : "missing_") + std::to_string(t))) ++found;
    bestFind = std::min(bestFind, Seconds(t0));
  }
  std::printf("find_table      %d lookups in %d tables  best %.3f s  (%d found)\n", tables, tables, bestFind, found);
  // Half of the names, rounded down, must be found: 2000 of 4000, or 2 of 5, where only 1 and 3
  // are odd. Any other count makes the exit code 1.
  return found == tables / 2 ? 0 : 1;
}
