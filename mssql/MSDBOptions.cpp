/*
 * Keeps two bit sets, the options as loaded and as they are now, and scripts only the difference
 * between them. LoadFromCatalogue decodes the catalogue's bit masks into both sets, Set changes
 * the current one, and GetSQL picks the dialect by server version. The older dialect writes one
 * call per option, the newer one gathers clauses into a single ALTER DATABASE. Loading has to come
 * before scripting, since the loaded set is the baseline of the comparison.
 */
#include "MSDBOptions.h"

#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// Per option index: the name of sp_dboption and the name of ALTER DATABASE ... SET for the
// options written as NAME ON / OFF (empty: not written that way).
struct TOptionNames {
  // Empty for the options sp_dboption does not know; DbOptionSQL skips those entries. The array is
  // indexed by the dbopt constants, so the order of the rows must follow them.
  const char* DbOption;
  // An option left empty here needs its own case in the switch of AlterDatabaseSQL, or the default
  // branch would write a bare " ON" or " OFF" without a name.
  const char* Alter;
};
// clang-format off
const TOptionNames kNames[dbopt::Count] = {
    {"autoclose", "AUTO_CLOSE"},                                 // 0
    {"auto create statistics", "AUTO_CREATE_STATISTICS"},        // 1
    {"auto update statistics", "AUTO_UPDATE_STATISTICS"},        // 2
    {"autoshrink", "AUTO_SHRINK"},                               // 3
    {"default to local cursor", ""},                             // 4
    {"cursor close on commit", "CURSOR_CLOSE_ON_COMMIT"},        // 5
    {"torn page detection", ""},                                 // 6
    {"ANSI null default", "ANSI_NULL_DEFAULT"},                  // 7
    {"ANSI nulls", "ANSI_NULLS"},                                // 8
    {"ANSI padding", "ANSI_PADDING"},                            // 9
    {"ANSI warnings", "ANSI_WARNINGS"},                          // 10
    {"arithabort", "ARITHABORT"},                                // 11
    {"numeric roundabort", "NUMERIC_ROUNDABORT"},                // 12
    {"concat null yields null", "CONCAT_NULL_YIELDS_NULL"},      // 13
    {"quoted identifier", "QUOTED_IDENTIFIER"},                  // 14
    {"recursive triggers", "RECURSIVE_TRIGGERS"},                // 15
    {"offline", ""},                                             // 16
    {"read only", ""},                                           // 17
    {"trunc. log on chkpt.", ""},                                // 18
    {"select into/bulkcopy", ""},                                // 19
    {"single user", ""},                                         // 20
    {"dbo use only", ""},                                        // 21
    {"subscribed", ""},                                          // 22
    {"published", ""},                                           // 23
    {"merge publish", ""},                                       // 24
    {"", ""},                                                    // 25
    {"", "DB_CHAINING"},                                         // 26
    {"", "TRUSTWORTHY"},                                         // 27
    {"", "AUTO_UPDATE_STATISTICS_ASYNC"},                        // 28
    {"", ""},                                                    // 29
    {"", "ALLOW_SNAPSHOT_ISOLATION"},                            // 30
    {"", "READ_COMMITTED_SNAPSHOT"},                             // 31
    {"", "SUPPLEMENTAL_LOGGING"},                                // 32
    {"", "DATE_CORRELATION_OPTIMIZATION"},                       // 33
    {"", ""},                                                    // 34
};
// clang-format on

void Join(std::string& text, const std::string& statement) {
  // An empty statement adds no separator either, so callers can pass results that may be empty
  // without leaving blank lines behind.
  if (statement.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += statement;
}

std::string AlterStatement(const std::string& name, const std::string& clause) {
  return "ALTER DATABASE " + BracketName(name) + "\r\n" + clause + "\r\nGO";
}

}  // namespace

void TMSDBOptions::Set(int option, bool on) {
  // The limit is the size of the bitset, not dbopt::Count; the scripting loops stop at Count, so
  // bits 35 to 39 can be stored but yield no SQL.
  if (option >= 0 && option < 40) FCurrent.set(static_cast<size_t>(option), on);
}

int TMSDBOptions::Version() const {
  return FDatabase ? FDatabase->GetServerVersion() : 0;
}

uint8_t TMSDBOptions::LoadFromCatalogue(int32_t status, int32_t status2, int32_t optionBits, int32_t category,
                                        const std::string& databaseStatus) {
  using namespace dbopt;
  // Clearing first matters because the steps below only switch bits on; without it, options of an
  // earlier load would survive.
  FCurrent.reset();
  auto from = [this](int32_t value, int32_t bit, int option) {
    if (value & bit) FCurrent.set(static_cast<size_t>(option));
  };
  from(status, 1, AutoClose);
  from(status, 4, SelectIntoBulkCopy);
  from(status, 8, TruncLogOnCheckpoint);
  from(status, 1024, ReadOnly);
  from(status, 2048, DboUseOnly);
  from(status, 4096, SingleUser);
  // Page verification and the offline state have different sources by version: from 2005 on, the
  // option bits and the status text; before that, bits 16 and 512 of status. Those two status bits
  // are ignored on a 2005 server.
  if (IsSQL2005OrLater(Version())) {
    if (SameText(databaseStatus, "EMERGENCY"))
      FCurrent.set(Emergency);
    else if (SameText(databaseStatus, "OFFLINE"))
      FCurrent.set(Offline);
    // Torn page detection is tested first, so at most one of the two page verification options is
    // set after a load.
    if (optionBits & 512)
      FCurrent.set(TornPageDetection);
    else if (optionBits & 1024)
      FCurrent.set(ChecksumPageVerify);
  } else {
    from(status, 16, TornPageDetection);
    from(status, 512, Offline);
  }
  from(status2, 16384, AnsiNullDefault);
  from(status2, 65536, ConcatNullYieldsNull);
  from(status2, 131072, RecursiveTriggers);
  from(status2, 1048576, DefaultToLocalCursor);
  from(status2, 8388608, QuotedIdentifier);
  from(status2, 33554432, CursorCloseOnCommit);
  from(status2, 67108864, AnsiNulls);
  from(status2, 268435456, AnsiWarnings);
  from(optionBits, 65536, ForcedParameterization);
  from(optionBits, 32768, DateCorrelation);
  from(optionBits, 8192, SupplementalLogging);
  from(optionBits, 4096, ReadCommittedSnapshot);
  from(optionBits, 2048, AllowSnapshotIsolation);
  from(optionBits, 256, AutoUpdateStatisticsAsync);
  from(optionBits, 128, Trustworthy);
  from(optionBits, 64, DbChaining);
  from(optionBits, 32, AutoCreateStatistics);
  from(optionBits, 16, AutoUpdateStatistics);
  from(optionBits, 8, AutoShrink);
  from(optionBits, 4, AnsiPadding);
  from(optionBits, 2, ArithAbort);
  from(optionBits, 1, NumericRoundAbort);
  from(category, 1, PublishedDb);
  from(category, 2, Subscribed);
  from(category, 3, MergePublish);
  // The bit means enabled and state 0 means enabled, so a set bit gives 0 and a clear one gives 1.
  // This is done for every server version, though only AlterDatabaseSQL uses the state.
  BrokerState = (optionBits & 16384) ? 0 : 1;
  // From here on the loaded and current states are equal, so GetSQL returns nothing until
  // something is changed.
  FLoaded = FCurrent;
  FLoadedBroker = BrokerState;
  return BrokerState;
}

std::string TMSDBOptions::GetSQL(const std::string* databaseName) const {
  // A given name wins over the database's own; with neither a name nor a database the name is
  // empty.
  const std::string name = databaseName ? *databaseName : FDatabase ? FDatabase->GetName() : std::string();
  return IsSQL2005OrLater(Version()) ? AlterDatabaseSQL(name) : DbOptionSQL(name);
}

std::string TMSDBOptions::DbOptionSQL(const std::string& name) const {
  const bool sql2000 = IsSQL2000OrLater(Version());
  std::string text;
  auto write = [&](const TOptionSet& set, const char* state) {
    for (int i = 0; i < dbopt::Count; ++i) {
      if (!set.test(static_cast<size_t>(i)) || !*kNames[i].DbOption) continue;
      // These three are left out for servers before SQL Server 2000, even when they have changed.
      if (!sql2000 && (i == dbopt::AnsiPadding || i == dbopt::ArithAbort || i == dbopt::NumericRoundAbort)) continue;
      Join(text, "EXEC sp_dboption " + NQuoted(name) + ", '" + kNames[i].DbOption + "', '" + state + "'\r\nGO");
    }
  };
  // All "off" calls precede the "on" calls, whatever their index. With ANSI nulls (8) loaded and
  // autoclose (0) now current instead, the script first turns ANSI nulls off and then autoclose
  // on.
  write(FLoaded & ~FCurrent, "off");
  write(FCurrent & ~FLoaded, "on");
  return text;
}

std::string TMSDBOptions::AlterDatabaseSQL(const std::string& name) const {
  using namespace dbopt;
  // A bit is set here when the option differs in either direction; the clause itself is then
  // chosen from the current value.
  const TOptionSet changed = FCurrent ^ FLoaded;
  auto cur = [this](int o) { return FCurrent.test(static_cast<size_t>(o)); };
  std::string own;  // the statements of their own (snapshot isolation options)
  std::string list;
  auto item = [&list](const std::string& text) { list += "    " + text + ",\r\n"; };
  // Some options share one clause. These flags let it be written once, at the first changed
  // member, even if both members changed. Going from SingleUser to DboUseOnly changes bits 20 and
  // 21: index 20 writes RESTRICTED_USER and index 21 finds the flag set.
  bool pageVerify = false, state = false, recovery = false, access = false;
  for (int i = 0; i < Count; ++i) {
    if (!changed.test(static_cast<size_t>(i))) continue;
    switch (i) {
      case DefaultToLocalCursor:
        item(cur(i) ? "CURSOR_DEFAULT LOCAL" : "CURSOR_DEFAULT GLOBAL");
        break;
      case TornPageDetection:
      case ChecksumPageVerify:
        if (pageVerify) break;
        pageVerify = true;
        item(cur(ChecksumPageVerify)  ? "PAGE_VERIFY CHECKSUM"
             : cur(TornPageDetection) ? "PAGE_VERIFY TORN_PAGE_DETECTION"
                                      : "PAGE_VERIFY NONE");
        break;
      case Offline:
      case Emergency:
        if (state) break;
        state = true;
        // OFFLINE takes precedence if both bits are set; ONLINE is written when neither is.
        item(cur(Offline) ? "OFFLINE" : cur(Emergency) ? "EMERGENCY" : "ONLINE");
        break;
      case ReadOnly:
        item(cur(i) ? "READ_ONLY" : "READ_WRITE");
        break;
      case TruncLogOnCheckpoint:
      case SelectIntoBulkCopy:
        if (recovery) break;
        recovery = true;
        // The recovery model comes from two bits: the log truncation bit gives SIMPLE whatever the
        // other says, the bulk copy bit alone gives BULK_LOGGED, and neither gives FULL.
        item(cur(TruncLogOnCheckpoint) ? "RECOVERY SIMPLE"
             : cur(SelectIntoBulkCopy) ? "RECOVERY BULK_LOGGED"
                                       : "RECOVERY FULL");
        break;
      case SingleUser:
      case DboUseOnly:
        if (access) break;
        access = true;
        item(cur(SingleUser) ? "SINGLE_USER" : cur(DboUseOnly) ? "RESTRICTED_USER" : "MULTI_USER");
        break;
      case Subscribed:
      case PublishedDb:
      case MergePublish:
        break;
      case AllowSnapshotIsolation:
      case ReadCommittedSnapshot:
        // The snapshot options get a separate ALTER DATABASE each, placed before the combined one.
        Join(own, AlterStatement(name, std::string("SET ") + kNames[i].Alter + (cur(i) ? " ON" : " OFF")));
        break;
      case ForcedParameterization:
        item(cur(i) ? "PARAMETERIZATION FORCED" : "PARAMETERIZATION SIMPLE");
        break;
      default:
        item(std::string(kNames[i].Alter) + (cur(i) ? " ON" : " OFF"));
        break;
    }
  }
  if (BrokerState != FLoadedBroker) {
    static const char* const kBroker[] = {"ENABLE_BROKER", "DISABLE_BROKER", "NEW_BROKER",
                                          "ERROR_BROKER_CONVERSATIONS"};
    // BrokerState is a public field that can hold any byte; the bound keeps larger values from
    // reading past the array.
    if (BrokerState < 4) item(kBroker[BrokerState]);
  }
  std::string text = own;
  if (!list.empty()) {
    // Drops the ",\r\n" after the last clause, three characters. TrimLeft then removes the indent
    // of the first clause so that it follows SET directly, while later clauses keep their four
    // blanks.
    list.resize(list.size() - 3);
    Join(text, AlterStatement(name, "SET " + TrimLeft(list)));
  }
  return text;
}

void TMSDBOptions::Assign(const TPersistent& source) {
  // The database pointer stays that of the target, so a copy is scripted for its own database and
  // server version.
  if (auto* src = dynamic_cast<const TMSDBOptions*>(&source)) {
    FCurrent = src->FCurrent;
    FLoaded = src->FLoaded;
    return;
  }
  TPersistent::Assign(source);
}
