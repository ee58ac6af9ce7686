/*
 * Extends the server connection frame with a database name, so that the settings describe one
 * target database instead of a server alone. The name lives in the edit box and is read through
 * GetDBName, and the overrides combine it with the base frame's own answer. Opening the list
 * refills it from the server, and closing it on the create entry starts the creation of a
 * database.
 */
#include "MyDBConnectFm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BaseMetaDatabase.h"
#include "ConnectEditors.h"
#include "MySQLMeta.h"
#include "TextUtils.h"
#include "mymeta.h"

TMyDBConnectFrame::TMyDBConnectFrame(QWidget* parent) : TMyConnectFrame(parent) {
  setObjectName("MyDBConnectFrame");
  laDatabase = new QLabel("Database", tsMySQL);
  laDatabase->setObjectName("laDatabase");
  edDatabase = new TMRUEdit(true, tsMySQL);
  edDatabase->setObjectName("edDatabase");
  laDatabase->setBuddy(edDatabase);
  FMySQLGrid->addWidget(laDatabase, 4, 0);
  FMySQLGrid->addWidget(edDatabase, 4, 1, 1, 2);

  bTestConnection = new QPushButton(this);
  bTestConnection->setObjectName("bTestConnection");
  BindButtonToAction(bTestConnection, aTestConnect);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(bTestConnection);
  FLayout->addLayout(row);

  edDatabase->OnInitPopup = [this] {
    edDatabasePropertiesInitPopup();
    return true;
  };
  edDatabase->OnCloseUp = [this] { edDatabasePropertiesCloseUp(); };
  connect(edDatabase, &TMRUEdit::TextChanged, this, &TMyDBConnectFrame::PropertiesChange);
  UpdateActions();
}

std::string TMyDBConnectFrame::GetDBName() const {
  return Trim(edDatabase->Text());
}
void TMyDBConnectFrame::SetDBName(const std::string& value) {
  edDatabase->SetText(value);
}

bool TMyDBConnectFrame::HasSetting(TConnectSetting setting) const {
  return setting == TConnectSetting::csDBName || TMyConnectFrame::HasSetting(setting);
}

// A name of blanks alone counts as missing, because GetDBName trims the text before the test.
bool TMyDBConnectFrame::CheckSettings() const {
  return TMyConnectFrame::CheckSettings() && !GetDBName().empty();
}

void TMyDBConnectFrame::LoadFromDatabase(const TMetaDatabase* database) {
  TMyConnectFrame::LoadFromDatabase(database);
  // With a null database the box keeps the name it had.
  if (database) SetDBName(database->GetName());
}

TMyDestinationValues TMyDBConnectFrame::ConnectionValues() const {
  TMyDestinationValues values = TMyConnectFrame::ConnectionValues();
  values.DBName = GetDBName();
  return values;
}

TDestinationParts TMyDBConnectFrame::ConnectionParts() const {
  TDestinationParts parts = TMyConnectFrame::ConnectionParts();
  parts.DBName = true;
  return parts;
}

void TMyDBConnectFrame::ApplyToCoreDatabase(TCoreDatabase* database) const {
  TMyConnectFrame::ApplyToCoreDatabase(database);
  // The cast gives null for a database of another kind, which then gets the base settings only.
  if (auto* my = dynamic_cast<TMySqlDatabase*>(database)) my->SetName(GetDBName());
}

void TMyDBConnectFrame::edDatabasePropertiesInitPopup() {
  // The create entry is not remembered as a name: with "shop" in the box "shop" is stored, but
  // with the create entry showing, the earlier name stays.
  if (GetDBName() != GetCreateNewDatabaseText()) FNameBeforePopup = GetDBName();
  FillDatabaseList(edDatabase->Items());
}

void TMyDBConnectFrame::edDatabasePropertiesCloseUp() {
  if (edDatabase->Text() == GetCreateNewDatabaseText()) CreateNewDatabase(FNameBeforePopup);
}
