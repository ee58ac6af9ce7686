#include "MSDBOptions.h"

#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// The option names of sp_dboption (empty: not written in that form).
const char* const kDbOptionNames[dbopt::Count] = {"autoclose",
                                                  "auto create statistics",
                                                  "auto update statistics",
                                                  "autoshrink",
                                                  "default to local cursor",
                                                  "cursor close on commit",
                                                  "torn page detection",
                                                  "ANSI null default",
                                                  "ANSI nulls",
                                                  "ANSI padding",
                                                  "ANSI warnings",
                                                  "arithabort",
                                                  "numeric roundabort",
                                                  "concat null yields null",
                                                  "quoted identifier",
                                                  "recursive triggers",
                                                  "offline",
                                                  "read only",
                                                  "trunc. log on chkpt.",
                                                  "select into/bulkcopy",
                                                  "single user",
                                                  "dbo use only",
                                                  "subscribed",
                                                  "published",
                                                  "merge publish",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  "",
                                                  ""};

// The names of ALTER DATABASE ... SET for the options written as NAME ON / OFF.
const char* const kAlterNames[dbopt::Count] = {"AUTO_CLOSE",
                                               "AUTO_CREATE_STATISTICS",
                                               "AUTO_UPDATE_STATISTICS",
                                               "AUTO_SHRINK",
                                               "",
                                               "CURSOR_CLOSE_ON_COMMIT",
                                               "",
                                               "ANSI_NULL_DEFAULT",
                                               "ANSI_NULLS",
                                               "ANSI_PADDING",
                                               "ANSI_WARNINGS",
                                               "ARITHABORT",
                                               "NUMERIC_ROUNDABORT",
                                               "CONCAT_NULL_YIELDS_NULL",
                                               "QUOTED_IDENTIFIER",
                                               "RECURSIVE_TRIGGERS",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "",
                                               "DB_CHAINING",
                                               "TRUSTWORTHY",
                                               "AUTO_UPDATE_STATISTICS_ASYNC",
                                               "",
                                               "ALLOW_SNAPSHOT_ISOLATION",
                                               "READ_COMMITTED_SNAPSHOT",
                                               "SUPPLEMENTAL_LOGGING",
                                               "DATE_CORRELATION_OPTIMIZATION",
                                               ""};

void Join(std::string& text, const std::string& statement) {
  if (statement.empty()) return;
  if (!text.empty()) text += "\r\n\r\n";
  text += statement;
}

std::string AlterStatement(const std::string& name, const std::string& clause) {
  return "ALTER DATABASE " + BracketName(name) + "\r\n" + clause + "\r\nGO";
}

}  // namespace

void TMSDBOptions::Set(int option, bool on) {
  if (option >= 0 && option < 40) FCurrent.set(static_cast<size_t>(option), on);
}

int TMSDBOptions::Version() const {
  return FDatabase ? FDatabase->GetServerVersion() : 0;
}

uint8_t TMSDBOptions::LoadFromCatalogue(int32_t status, int32_t status2, int32_t optionBits, int32_t category,
                                        const std::string& databaseStatus) {
  using namespace dbopt;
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
  if (IsSQL2005OrLater(Version())) {
    if (SameText(databaseStatus, "EMERGENCY"))
      FCurrent.set(Emergency);
    else if (SameText(databaseStatus, "OFFLINE"))
      FCurrent.set(Offline);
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
  BrokerState = (optionBits & 16384) ? 0 : 1;
  FLoaded = FCurrent;
  FLoadedBroker = BrokerState;
  return BrokerState;
}

std::string TMSDBOptions::GetSQL(const std::string* databaseName) const {
  const std::string name = databaseName ? *databaseName : FDatabase ? FDatabase->GetName() : std::string();
  return IsSQL2005OrLater(Version()) ? AlterDatabaseSQL(name) : DbOptionSQL(name);
}

std::string TMSDBOptions::DbOptionSQL(const std::string& name) const {
  const bool sql2000 = IsSQL2000OrLater(Version());
  std::string text;
  auto write = [&](const TOptionSet& set, const char* state) {
    for (int i = 0; i < dbopt::Count; ++i) {
      if (!set.test(static_cast<size_t>(i)) || !*kDbOptionNames[i]) continue;
      if (!sql2000 && (i == dbopt::AnsiPadding || i == dbopt::ArithAbort || i == dbopt::NumericRoundAbort)) continue;
      Join(text, "EXEC sp_dboption " + NQuoted(name) + ", '" + kDbOptionNames[i] + "', '" + state + "'\r\nGO");
    }
  };
  write(FLoaded & ~FCurrent, "off");
  write(FCurrent & ~FLoaded, "on");
  return text;
}

std::string TMSDBOptions::AlterDatabaseSQL(const std::string& name) const {
  using namespace dbopt;
  const TOptionSet changed = FCurrent ^ FLoaded;
  auto cur = [this](int o) { return FCurrent.test(static_cast<size_t>(o)); };
  std::string own;  // the statements of their own (snapshot isolation options)
  std::string list;
  auto item = [&list](const std::string& text) { list += "    " + text + ",\r\n"; };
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
        item(cur(Offline) ? "OFFLINE" : cur(Emergency) ? "EMERGENCY" : "ONLINE");
        break;
      case ReadOnly:
        item(cur(i) ? "READ_ONLY" : "READ_WRITE");
        break;
      case TruncLogOnCheckpoint:
      case SelectIntoBulkCopy:
        if (recovery) break;
        recovery = true;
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
        Join(own, AlterStatement(name, std::string("SET ") + kAlterNames[i] + (cur(i) ? " ON" : " OFF")));
        break;
      case ForcedParameterization:
        item(cur(i) ? "PARAMETERIZATION FORCED" : "PARAMETERIZATION SIMPLE");
        break;
      default:
        item(std::string(kAlterNames[i]) + (cur(i) ? " ON" : " OFF"));
        break;
    }
  }
  if (BrokerState != FLoadedBroker) {
    static const char* const kBroker[] = {"ENABLE_BROKER", "DISABLE_BROKER", "NEW_BROKER",
                                          "ERROR_BROKER_CONVERSATIONS"};
    if (BrokerState < 4) item(kBroker[BrokerState]);
  }
  std::string text = own;
  if (!list.empty()) {
    list.resize(list.size() - 3);
    Join(text, AlterStatement(name, "SET " + TrimLeft(list)));
  }
  return text;
}

void TMSDBOptions::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSDBOptions*>(&source)) {
    FCurrent = src->FCurrent;
    FLoaded = src->FLoaded;
    return;
  }
  TPersistent::Assign(source);
}
