#pragma once
// The state and rules of the migration wizard's source database page and its page of the
// source objects to transfer, free of widgets. The source database page shows the
// connection frame of the type chosen on the page before; the form binds that frame's
// values into the model, and the model says what Next needs, whether the source already
// connected can stay, when the user must confirm the provider, and its texts. The objects
// page owns the ticks of the source catalogue (the frame's check tree shows them), says
// what Next checks and hands the ticks to the schema convertor. UI thread only.
#include <string>

#include "MigrationPageModels.h"
#include "ObjectSelectionModel.h"

class TCoreDatabase;
class TCoreDBConvertor;
class TProjectInfo;

// What a source connection frame holds (the fields its type uses); a project stores them.
struct TSourceConnectionValues {
  std::string DBName;
  int ConnectTimeout = 0;
  int CommandTimeout = 0;   // OLE DB
  bool UseFileDSN = false;  // ODBC
  // With SpecAuth the login and password are stored (ODBC; Access when its box is ticked).
  bool SpecAuth = false;
  std::string Login;
  std::string Password;
};

class TSourceDatabasePageModel : public TMigrationPageModel {
 public:
  explicit TSourceDatabasePageModel(const TConnectionTypePageModel& connectionType);

  // The connection type chosen on the page before; its frame is the one the page shows.
  TSourceConnectionType Type() const { return FConnectionType.Type; }
  // The shown frame's place among the page's frames: ODBC, OLE DB, Access.
  int FrameIndex() const { return static_cast<int>(Type()); }
  // The shown frame's values, as the form binds them.
  TSourceConnectionValues Values;
  // The data source, connection string or file of the shown frame.
  const std::string& ConnectionText() const { return Values.DBName; }

  // Next needs a connection text.
  bool CanGoNext() const override { return !ConnectionText().empty(); }
  // A source that is connected under the same text and has tables stays: Next reconnects
  // nothing then.
  bool KeepsSource(const TCoreDatabase* current) const;
  // An OLE DB string over the provider for ODBC drivers reads no indexes or foreign keys:
  // the user confirms it before it is connected.
  bool AsksToConfirmProvider() const;
  static std::string ProviderWarningText();
  // Once after the first connect with a loaded project whose schema is named, the project's
  // schema and isolation level are chosen on the pages that follow.
  static bool AppliesProjectSchema(const TProjectInfo* project, bool projectApplied);
  // The project's schema where the extract page offers the schema list, and its isolation
  // level where the source offers levels (the first entry when the list lacks it); the
  // project is marked as applied.
  static void ApplyProjectSchema(TProjectInfo& project, TExtractPageModel& extract, TDataOptionsPageModel& options);

  static std::string ConnectFailedText(const std::string& name);
  static std::string NoTablesText();
  static std::string TestSucceededText();
  static std::string TestFailedText(const std::string& message);

 private:
  const TConnectionTypePageModel& FConnectionType;
};

class TObjectsToTransferPageModel : public TMigrationPageModel {
 public:
  TObjectsToTransferPageModel();
  // The ticks of the source catalogue.
  TObjectSelectionModel Selection;
  // What keeps the page on Next (no table ticked); empty when the page may be left.
  std::string LeaveWarning() const;
  // The ticks into the convertor, which converts only the ticked objects.
  void ApplyTo(TCoreDBConvertor& convertor) const;
};
