#pragma once
// The editor of an OLE DB-style connection string, which stands where Windows has its data
// link dialog: the provider (those the provider layer can open) and a list of name and
// value pairs, built into one string in which every value stays one value, whatever
// characters it holds. TConnectionStringModel is its logic, free of widgets, together with
// the helpers that keep passwords out of what the frames show and store. UI thread only.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "BaseF.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

struct TConnectionAttribute {
  std::string Name, Value;
  bool operator==(const TConnectionAttribute& o) const { return Name == o.Name && Value == o.Value; }
};

// A value as it goes into a connection string: in double quotes (doubled inside) when it
// holds ";", "=", "{", "}", a quote or blanks at either end, so that it cannot end the
// value or add an attribute.
std::string QuoteConnectionValue(const std::string& value);
// "name=value;..." with the values quoted as needed.
std::string JoinConnectionString(const std::vector<TConnectionAttribute>& attributes);
// The attributes of a connection string; raises EOleDbError when it cannot be read.
std::vector<TConnectionAttribute> SplitConnectionString(const std::string& text);
// "PWD" and every name that holds "password" (letter case ignored).
bool IsSecretAttribute(const std::string& name);

// What stands in place of a password on screen.
extern const char* const kPasswordMask;
// The string as the frame shows it: every password value replaced by kPasswordMask, the
// values put into secrets by lower-cased name. A string that cannot be read (an open quote
// or brace) is shown with what follows each password's "=" up to the next ";" masked, and
// kept whole in secrets.
std::string MaskConnectionSecrets(const std::string& text, std::map<std::string, std::string>& secrets);
// The shown string with the masks replaced by the secrets again (the text as it is when it
// holds no mask; an unreadable one comes back whole while it is shown unchanged).
std::string UnmaskConnectionSecrets(const std::string& shown, const std::map<std::string, std::string>& secrets);
// The string as it may be stored: every password value emptied; nullopt when it cannot
// be read (it is then not stored at all).
std::optional<std::string> ConnectionStringWithoutSecrets(const std::string& text);

class TConnectionStringModel {
 public:
  // The providers offered, in the order shown.
  static const std::vector<std::string>& KnownProviders();
  // The usual attribute names of a provider.
  static std::vector<std::string> CommonAttributes(const std::string& provider);

  std::string Provider = "MSDASQL";
  std::vector<TConnectionAttribute> Attributes;  // without the provider
  // The usual names offered with empty values that the user has not set yet (lower case):
  // Build leaves them out while they are empty, so that an offered "User ID" or
  // "Password" does not override the data source's own login.
  std::set<std::string> Offered;

  // Raises EOleDbError when the text cannot be read. An empty text gives the defaults.
  void Load(const std::string& text);
  std::string Build() const;
  // Empty when the string can be built; otherwise what is wrong with it.
  std::string Check() const;
  // Adds the provider's usual attributes that are missing, with empty values, as offered.
  void AddCommonAttributes();
  // The user set the value or the name of the attribute: it is written from now on.
  void MarkSet(int row);
};

class TfmConnectionString : public TfmBaseDialog {
  Q_OBJECT
 public:
  explicit TfmConnectionString(QWidget* parent = nullptr);

  QLabel *laProvider, *laAttributes, *laName, *laValue, *laResult;
  QComboBox *cbProvider, *cbName;
  QTreeWidget* tlAttributes;
  QLineEdit *edValue, *edResult;
  QPushButton *bAdd, *bDelete;

  // Runs the dialog on the string (empty for a new one); the new string when OK closed
  // it, nullopt on cancel. A string that cannot be read is shown as an error first.
  std::optional<std::string> Execute(const std::string& connectionString);
  TConnectionStringModel& Model() { return FModel; }

 protected:
  bool CloseQueryOk() override;

 private:
  void FillList();
  void ShowCurrent();
  void NameEdited();
  void ValueEdited();
  void ProviderChanged();
  void AddAttribute();
  void DeleteAttribute();
  void ShowResult();
  int CurrentRow() const;

  TConnectionStringModel FModel;
  bool FUpdating = false;
};
