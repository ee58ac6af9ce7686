#pragma once
// TMyDBConnectFrame: the target page's MySQL connection: the server frame plus the
// database, chosen from the server's databases (read each time the list opens) or created
// through the "<Create new database>" entry, and the "Test Connection" button. UI thread only.
#include "MyConnectFm.h"

class QPushButton;

class TMyDBConnectFrame : public TMyConnectFrame {
  Q_OBJECT
 public:
  explicit TMyDBConnectFrame(QWidget* parent = nullptr);

  QLabel* laDatabase;
  TMRUEdit* edDatabase;
  QPushButton* bTestConnection;

  std::string GetDBName() const override;
  void SetDBName(const std::string& value) override;
  bool HasSetting(TConnectSetting setting) const override;
  bool CheckSettings() const override;
  void LoadFromDatabase(const TMetaDatabase* database) override;
  // Besides the server's values, the database name.
  TMyDestinationValues ConnectionValues() const override;
  TDestinationParts ConnectionParts() const override;
  void ApplyToCoreDatabase(TCoreDatabase* database) const override;

  // The database list is about to open: the server's databases under the create entry.
  void edDatabasePropertiesInitPopup();
  // A line was chosen: the create entry asks for the new database.
  void edDatabasePropertiesCloseUp();

 private:
  // The name in the box when the list opened: a cancelled create entry puts it back.
  std::string FNameBeforePopup;
};
