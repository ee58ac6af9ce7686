#pragma once
// The "Table Properties" editor of the converted MySQL schema: TEditTableFrame holds the
// table's name, storage engine, row format, table options, character set and collation and
// comment, offered as the target server's version allows; TfmEditTable is the modal dialog
// around it. The wizard's target structure page opens it through ShowEditTableDialog.
// UI thread only.
#include <cstdint>
#include <string>

#include "BaseF.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TMyDatabase;
class TMyTable;

class TEditTableFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TEditTableFrame(QWidget* parent = nullptr);

  QLineEdit* edTableName;
  QComboBox *cbTableType, *cbRowFormat;
  QCheckBox *cbCheckSum, *cbDelayKeyWrite, *cbPackKeys;
  QLabel *laRowFormat, *laMinRows, *laMaxRows;
  QSpinBox *seMinRows, *seMaxRows;
  QWidget *paCharset, *paComment;
  QComboBox *cbCharset, *cbCollation;
  QLineEdit* edComment;

  void SetDatabase(TMyDatabase* database, int32_t version);
  int32_t Version() const { return FVersion; }
  void LoadTable(const TMyTable& table);
  void SaveTable(TMyTable& table) const;
  std::string GetEditedName() const;
  int GetLayoutHeight() const;
  void CharsetChanged();

 private:
  TMyDatabase* FDatabase = nullptr;
  int32_t FVersion = 0;
};

class TfmEditTable : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmEditTable(QWidget* parent = nullptr);
  TEditTableFrame* EditTableFrame;
  TMyDatabase* Database = nullptr;
  TMyTable* Table = nullptr;
  // OK is enabled only while the trimmed name is not empty.
  void UpdateOk();

 protected:
  // Another table of the database with the new name (letter case ignored) keeps the
  // dialog open with a message.
  bool CloseQueryOk() override;
};

// The dialog for the named table of the database; true and the table's new name when OK
// saved it. A table the database lacks ends it silently.
bool ShowEditTableDialog(std::string& tableName, TMyDatabase& database, int32_t version, QWidget* parent = nullptr);
