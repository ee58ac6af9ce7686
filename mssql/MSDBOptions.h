#pragma once
// The database-level options of one SQL Server database (auto close, ANSI settings,
// recovery model, user access, page verification, snapshot isolation, ...) as a set,
// with the set as last loaded, and the T-SQL that takes the server from the loaded
// state to the current one: ALTER DATABASE ... SET from SQL Server 2005 on, sp_dboption
// before. Owned by its TMSDatabase; same thread rules.
#include <bitset>
#include <cstdint>
#include <string>

#include "Persistent.h"

class TMSDatabase;

// The option indexes; 22 to 24 are read but never written.
namespace dbopt {
constexpr int AutoClose = 0, AutoCreateStatistics = 1, AutoUpdateStatistics = 2, AutoShrink = 3,
              DefaultToLocalCursor = 4, CursorCloseOnCommit = 5, TornPageDetection = 6, AnsiNullDefault = 7,
              AnsiNulls = 8, AnsiPadding = 9, AnsiWarnings = 10, ArithAbort = 11, NumericRoundAbort = 12,
              ConcatNullYieldsNull = 13, QuotedIdentifier = 14, RecursiveTriggers = 15, Offline = 16, ReadOnly = 17,
              TruncLogOnCheckpoint = 18, SelectIntoBulkCopy = 19, SingleUser = 20, DboUseOnly = 21, Subscribed = 22,
              PublishedDb = 23, MergePublish = 24, Emergency = 25, DbChaining = 26, Trustworthy = 27,
              AutoUpdateStatisticsAsync = 28, ChecksumPageVerify = 29, AllowSnapshotIsolation = 30,
              ReadCommittedSnapshot = 31, SupplementalLogging = 32, DateCorrelation = 33, ForcedParameterization = 34;
constexpr int Count = 35;
}  // namespace dbopt

// Broker states: 0 enabled, 1 disabled; 2 (new broker) and 3 (error broker
// conversations) may be set as the current state to ask for that action.
class TMSDBOptions : public TPersistent {
 public:
  using TOptionSet = std::bitset<40>;
  explicit TMSDBOptions(TMSDatabase* database) : FDatabase(database) {}
  std::string ClassName() const override { return "TMSDBOptions"; }

  const TOptionSet& Current() const { return FCurrent; }
  const TOptionSet& Loaded() const { return FLoaded; }
  bool Has(int option) const { return option >= 0 && option < 40 && FCurrent.test(static_cast<size_t>(option)); }
  void Set(int option, bool on);
  uint8_t BrokerState = 0;
  uint8_t LoadedBrokerState() const { return FLoadedBroker; }

  // Sets the current set and broker state from the database row (status, status2, the
  // option bits the database builds, category, the Status text) and makes them the loaded
  // ones; the broker state is the result.
  uint8_t LoadFromCatalogue(int32_t status, int32_t status2, int32_t optionBits, int32_t category,
                            const std::string& databaseStatus);
  // The loaded set becomes the current one (after an apply), or the other way round.
  void AcceptChanges() { FLoaded = FCurrent; }
  void CancelChanges() { FCurrent = FLoaded; }
  // The statements from the loaded options to the current ones for the database of that
  // name (its current name when none is given); empty without a change.
  std::string GetSQL(const std::string* databaseName = nullptr) const;
  // The current and loaded sets of another TMSDBOptions (not the broker states).
  void Assign(const TPersistent& source) override;

 private:
  int Version() const;
  std::string DbOptionSQL(const std::string& name) const;
  std::string AlterDatabaseSQL(const std::string& name) const;
  TMSDatabase* FDatabase;
  TOptionSet FCurrent, FLoaded;
  uint8_t FLoadedBroker = 0;
};
