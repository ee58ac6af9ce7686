#pragma once
// The "Edit Column" editor of the converted MySQL schema: TEditColumnFrame shows the
// column's settings of a TEditColumnModel (name, type, size, precision, default, ENUM/SET values, NOT NULL,
// UNSIGNED, ZEROFILL, AUTO_INCREMENT, character set and collation, comment) offered as the
// target server's version allows, and TfmEditColumn is the modal dialog around it. The
// wizard's target structure page opens it through ShowEditColumnDialog. UI thread only.
#include <cstdint>
#include <string>

#include "BaseF.h"
#include "MyEditColumnModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TMyDatabase;
class TMyField;
class TMyTable;

// The charset list of the editors: the connected server's character sets, else the
// built-in table, with "Default" first.
void FillMyEditorCharsets(QComboBox& box, const TMyDatabase* database);
// The collations of the charset (the server's when connected) with its default one chosen;
// only "Default" for the "Default" entry.
void FillMyEditorCollations(QComboBox& box, const TMyDatabase* database, const QString& charset);
// The charset that holds the collation (the server's list when connected).
std::string MyEditorCharsetOf(const TMyDatabase* database, const std::string& collation);
// Shows the collation with its charset in the two lists; a charset or collation the lists
// lack (a collation newer than the built-in table) is added, so that it is kept.
void SelectMyEditorCollation(QComboBox& charsets, QComboBox& collations, const TMyDatabase* database,
                             const std::string& collation);

// The panels both editors show: "Character set" and "Collation", and "Comment". Their label
// column is as wide as the editors' own, so that every field starts at one edge.
constexpr int kMyEditorLabelWidth = 110;
QWidget* MakeMyCharsetPanel(QWidget* parent, QComboBox*& charset, QComboBox*& collation);
QWidget* MakeMyCommentPanel(QWidget* parent, QLineEdit*& comment);
// The bottom of the last panel shown plus 4 (the frame's own height without panels).
int MyEditorLayoutHeight(const QWidget& frame, const QWidget& charset, const QWidget& comment);

class TEditColumnFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TEditColumnFrame(QWidget* parent = nullptr);

  QLineEdit* edFieldName;
  QComboBox* cbFieldType;
  QLineEdit *edSize, *edPrecision, *edDefault, *edValues, *edComment;
  QLabel *laSize, *laPrecision, *laValues;
  QCheckBox *cbNotNull, *cbUnsigned, *cbZerofill, *cbAutoincrement;
  QWidget *paCharset, *paComment;
  QComboBox *cbCharset, *cbCollation;

  // The version in effect is the connected database's, else the given one.
  void SetDatabase(TMyDatabase* database, int32_t version);
  int32_t Version() const { return FModel.Version(); }
  void LoadColumn(TMyTable& table, TMyField& column);
  void SaveColumn(TMyField& column) const;
  std::string GetEditedName() const;
  bool Modified() const { return FModified; }
  int GetLayoutHeight() const;

  // The editor's settings as the widgets hold them.
  TEditColumnModel Current() const;

  void TypeChanged();
  void CharsetChanged();

 private:
  // Shows the model's settings and what its type enables.
  void ShowModel();

  TEditColumnModel FModel;
  bool FModified = false;
  bool FLoading = false;
};

class TfmEditColumn : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmEditColumn(QWidget* parent = nullptr);
  TEditColumnFrame* EditColumnFrame;
  TMyTable* Table = nullptr;
  TMyField* Column = nullptr;

 protected:
  // Another column of the table with the new name (letter case ignored) keeps the dialog
  // open with a message; otherwise the frame saves into the column.
  bool CloseQueryOk() override;
};

// The dialog for the named column of the named table of the database; true and the
// trimmed new name when OK saved it. A table or column the database lacks ends it silently.
bool ShowEditColumnDialog(const std::string& tableName, std::string& columnName, TMyDatabase& database, int32_t version,
                          QWidget* parent = nullptr);
