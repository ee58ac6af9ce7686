#include "MigrateClassFactory.h"

#include "BaseInsertFormatter.h"
#include "LogFunx.h"
#include "MyProfileClasses.h"
#include "ProfileClasses.h"
#include "TextFunx.h"

namespace {

std::string ConnectionKindText(TSourceConnectionKind kind) {
  switch (kind) {
    case TSourceConnectionKind::sckODBC:
    case TSourceConnectionKind::sckODBCFileDSN:
      return "ODBC Driver";
    case TSourceConnectionKind::sckOLEDB:
      return "OLE DB Provider";
    case TSourceConnectionKind::sckMSAccess:
      return "Direct connection to an MS Access database";
  }
  return std::string();
}

std::string KeyFieldsText(const TImportTable& table) {
  std::string keys;
  for (int i = 0; i < table.Fields.Count(); ++i) {
    const TImportField* field = table.Fields.GetItem(i);
    if (field->KeyField) keys = AppendWithSeparator(keys, field->DestField, ", ");
  }
  // The run matches rows on the destination table's primary key then, whether or not the
  // key's fields are marked here.
  if (keys.empty() && table.UpdateByPrimaryKey)
    return NamedText("sSummaryKeyFieldsPrimaryKey", "Key fields: the primary key of the table");
  if (keys.empty()) return NamedText("sSummaryKeyFieldsNotDefined", "Key fields are not defined");
  return NamedTextFmt("sSummaryKeyFields", "Key fields: %s", keys);
}

}  // namespace

void TMigrateProjectDescriptor::Describe(const TBaseProject& base, IProjectSummaryView& writer) {
  const auto* project = dynamic_cast<const TProjectInfo*>(&base);
  if (!project) return;
  const TSourceConnectionInfo& source = project->SourceDatabase();
  writer.AddHeader(
      NamedTextFmt("sSummaryConnectionType", "Connection type: %s", ConnectionKindText(source.GetConnectionKind())));
  writer.AddLine(NamedTextFmt("sSummaryDatabase", "Database: %s", MaskPasswords(source.DBName)));
  if (project->ScriptMode) {
    writer.AddHeader(NamedText("sSummarySQLScript", "Destination: SQL Script"));
    writer.AddLine(NamedTextFmt("sSummarySQLScriptFile", "File Name: %s", project->DestSQLScript().FileName));
  } else {
    const TDestConnectionInfo& dest = project->DestinationDatabase();
    writer.AddHeader(NamedText("sSummaryDestDatabase", "Destination database"));
    writer.AddLine(NamedTextFmt("sSummaryHost", "Host: %s", dest.Host));
    if (!dest.Port.empty()) writer.AddLine(NamedTextFmt("sSummaryPort", "Port: %s", dest.Port));
    writer.AddLine(NamedTextFmt("sSummaryDatabase", "Database: %s", dest.DBName));
  }
  writer.AddHeader(NamedText("sSummaryTables", "Tables:"));
  const TImportTableList& tables = project->ImportTableList();
  for (int i = 0; i < tables.Count(); ++i) {
    const TImportTable& table = *tables.GetItem(i);
    if (!table.Imported) continue;
    std::string line = table.DestTable + " <- " + table.SourceTable + " (" + DataImportModeName(table.DataImportMode);
    if (table.DataImportMode != TDataImportMode::dimInsertAll) line += ", " + KeyFieldsText(table);
    writer.AddLine(line + ")");
  }
  if (project->DataOptions().UseSQLLogFile)
    writer.AddLine(NamedTextFmt("sSummaryLogFile", "SQL Log File: %s", project->DataOptions().SQLLogFileName));
}

std::unique_ptr<TBaseProject> TMigrateClassFactory::CreateProject() const {
  return std::make_unique<TProjectInfo>();
}

std::unique_ptr<TBaseProjectDescriptor> TMigrateClassFactory::CreateProjectDescriptor() const {
  return std::make_unique<TMigrateProjectDescriptor>();
}

std::unique_ptr<TBaseProject> TMyMigrateClassFactory::CreateProject() const {
  return std::make_unique<TMyProjectInfo>();
}

void TSummaryText::AddHeader(const std::string& text) {
  if (!Lines.empty()) Lines.emplace_back();
  Lines.push_back(text);
}

void TSummaryText::AddLine(const std::string& text) {
  Lines.push_back("    " + text);
}

std::string TSummaryText::Text() const {
  std::string text;
  for (size_t i = 0; i < Lines.size(); ++i) text += (i ? "\n" : "") + Lines[i];
  return text;
}
