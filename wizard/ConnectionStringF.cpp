/*
 * Takes connection strings apart into name and value pairs, puts them together again, and keeps
 * passwords out of what is displayed or stored. The free functions all go through
 * SplitConnectionString and JoinConnectionString, and return the text untouched when they had
 * nothing to replace. In the dialog FModel is the one source of truth: each edit handler writes to
 * it, then FillList redraws the rows and the resulting string from it. FUpdating tells the
 * handlers that a change of a widget came from the code and not from the user.
 */
#include "ConnectionStringF.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "DialogService.h"
#include "MsgDialogs.h"
#include "OleDbProvider.h"
#include "TextFunx.h"
#include "TextUtils.h"

// Also serves as a marker: UnmaskConnectionSecrets restores only values equal to this exact text.
// It holds no character that needs quoting, so it goes through JoinConnectionString unchanged.
const char* const kPasswordMask = "********";

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

bool IsProvider(const std::string& name) {
  return SameText(Trim(name), "Provider");
}

}  // namespace

std::string QuoteConnectionValue(const std::string& value) {
  // The comparison with the trimmed value catches blanks at the ends. An empty value counts as
  // plain and leaves nothing after the "=". As an example, a;b"c becomes "a;b""c".
  const bool plain = value.find_first_of(";={}'\"") == std::string::npos && value == Trim(value);
  if (plain) return value;
  return "\"" + StringReplace(value, "\"", "\"\"") + "\"";
}

std::string JoinConnectionString(const std::vector<TConnectionAttribute>& attributes) {
  std::vector<std::string> parts;
  for (const TConnectionAttribute& a : attributes) parts.push_back(a.Name + "=" + QuoteConnectionValue(a.Value));
  return JoinStrings(parts, ";");
}

std::vector<TConnectionAttribute> SplitConnectionString(const std::string& text) {
  std::vector<TConnectionAttribute> result;
  const TConnectionString parsed(text);
  for (const auto& [name, value] : parsed.Items()) result.push_back({name, value});
  return result;
}

bool IsSecretAttribute(const std::string& name) {
  const std::string n = LowerCase(Trim(name));
  // "pwd" must be the whole name, while "password" may stand anywhere in it, as in "Jet
  // OLEDB:Database Password".
  return n == "pwd" || n.find("password") != std::string::npos;
}

namespace {

// Where the secrets keep a string that cannot be read, to give it back whole.
const char* const kUnreadableKey = "\x01unreadable";

// A string that cannot be read (an open quote or brace) is cut at every ";": each piece
// whose name is a password's loses what follows its "=", so that no secret is shown.
std::string MaskUnreadable(const std::string& text) {
  std::string shown;
  size_t start = 0;
  // The "<=" lets a trailing ";" yield one last empty piece, so text without a password comes back
  // identical, which the caller's comparison relies on. User ID=anna;Password="x gives User
  // ID=anna;Password=********.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string piece = text.substr(start, end - start);
    const size_t equals = piece.find('=');
    if (equals != std::string::npos && IsSecretAttribute(piece.substr(0, equals)) && equals + 1 < piece.size())
      shown += piece.substr(0, equals + 1) + kPasswordMask;
    else
      shown += piece;
    if (end == text.size()) break;
    shown += ';';
    start = end + 1;
  }
  return shown;
}

}  // namespace

std::string MaskConnectionSecrets(const std::string& text, std::map<std::string, std::string>& secrets) {
  std::vector<TConnectionAttribute> attributes;
  try {
    attributes = SplitConnectionString(text);
  } catch (const EOleDbError&) {
    const std::string shown = MaskUnreadable(text);
    // Nothing is kept when no mask was put in, since the shown text is then already the whole
    // string.
    if (shown != text) secrets[kUnreadableKey] = text;
    return shown;
  }
  bool masked = false;
  for (TConnectionAttribute& a : attributes)
    if (IsSecretAttribute(a.Name) && !a.Value.empty()) {
      // The key is trimmed and lower-cased just as in UnmaskConnectionSecrets, so the value is
      // found again even if the name's letter case was changed in between.
      secrets[LowerCase(Trim(a.Name))] = a.Value;
      a.Value = kPasswordMask;
      masked = true;
    }
  // Joining anew could change the quoting, so a string without passwords is returned as it was
  // written.
  return masked ? JoinConnectionString(attributes) : text;
}

std::string UnmaskConnectionSecrets(const std::string& shown, const std::map<std::string, std::string>& secrets) {
  if (shown.find(kPasswordMask) == std::string::npos) return shown;
  // Masking the kept string again tells whether the shown one is still unedited; after an edit the
  // kept string no longer fits and the text is parsed like any other.
  if (const auto whole = secrets.find(kUnreadableKey); whole != secrets.end() && MaskUnreadable(whole->second) == shown)
    return whole->second;
  std::vector<TConnectionAttribute> attributes;
  try {
    attributes = SplitConnectionString(shown);
  } catch (const EOleDbError&) {
    return shown;
  }
  bool changed = false;
  for (TConnectionAttribute& a : attributes) {
    // A password the user has typed over the mask differs from it and stays as typed.
    if (!IsSecretAttribute(a.Name) || a.Value != kPasswordMask) continue;
    const auto it = secrets.find(LowerCase(Trim(a.Name)));
    if (it == secrets.end()) continue;
    a.Value = it->second;
    changed = true;
  }
  return changed ? JoinConnectionString(attributes) : shown;
}

// The attribute itself remains, only its value goes: User ID=anna;Password=x becomes User
// ID=anna;Password= with nothing after the last "=".
std::optional<std::string> ConnectionStringWithoutSecrets(const std::string& text) {
  std::vector<TConnectionAttribute> attributes;
  try {
    attributes = SplitConnectionString(text);
  } catch (const EOleDbError&) {
    return std::nullopt;
  }
  bool changed = false;
  for (TConnectionAttribute& a : attributes)
    if (IsSecretAttribute(a.Name) && !a.Value.empty()) {
      a.Value.clear();
      changed = true;
    }
  return changed ? JoinConnectionString(attributes) : text;
}

// ---- TConnectionStringModel ----

const std::vector<std::string>& TConnectionStringModel::KnownProviders() {
  static const std::vector<std::string> providers = {
      "MSDASQL", "Microsoft.Jet.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "SQLOLEDB", "SQLNCLI11", "MSOLEDBSQL"};
  return providers;
}

std::vector<std::string> TConnectionStringModel::CommonAttributes(const std::string& provider) {
  try {
    // BackendOfProvider raises EOleDbError for a name it doesn't know, which also happens while a
    // provider is being typed; such a name gets just "Data Source".
    switch (BackendOfProvider(provider)) {
      case TOleDbBackend::Odbc:
        return {"Data Source", "User ID", "Password"};
      case TOleDbBackend::Access:
        return {"Data Source", "Jet OLEDB:Database Password"};
      case TOleDbBackend::SqlServer:
        return {"Data Source", "Initial Catalog", "User ID", "Password"};
    }
  } catch (const EOleDbError&) {
    // An unknown provider has no usual names.
  }
  return {"Data Source"};
}

void TConnectionStringModel::Load(const std::string& text) {
  // The old contents go before the text is parsed, so a string that cannot be read leaves the
  // model empty, not as it was.
  Provider.clear();
  Attributes.clear();
  Offered.clear();
  if (Trim(text).empty()) {
    Provider = "MSDASQL";
    AddCommonAttributes();
    return;
  }
  // Attributes read from a string are not put into Offered, so one that came with an empty value
  // is written back by Build. If the provider occurs more than once, the last one counts; if it is
  // absent, Provider stays empty.
  for (TConnectionAttribute& a : SplitConnectionString(text)) {
    if (IsProvider(a.Name))
      Provider = a.Value;
    else
      Attributes.push_back(std::move(a));
  }
}

std::string TConnectionStringModel::Build() const {
  std::vector<TConnectionAttribute> all{{"Provider", Trim(Provider)}};
  for (const TConnectionAttribute& a : Attributes) {
    const std::string name = Trim(a.Name);
    // Rows without a name are dropped here, with any value they hold; Check reports those that
    // hold one. A new model in which only Data Source is set to orders gives Provider=MSDASQL;Data
    // Source=orders, because User ID and Password are still offered and empty.
    if (name.empty() || (a.Value.empty() && Offered.count(LowerCase(name)))) continue;
    all.push_back({name, a.Value});
  }
  return JoinConnectionString(all);
}

// Stops at the first problem. Build does not call this, so it also runs on models that would fail
// here, as ShowResult does after each edit.
std::string TConnectionStringModel::Check() const {
  try {
    BackendOfProvider(Provider);
  } catch (const EOleDbError& e) {
    return e.what();
  }
  std::vector<std::string> seen;
  for (const TConnectionAttribute& a : Attributes) {
    const std::string name = Trim(a.Name);
    if (name.empty()) {
      // A row just added and not yet filled in is no error, as Build skips it.
      if (!a.Value.empty()) return NamedText("sAttributeWithoutName", "A value has no attribute name.");
      continue;
    }
    // JoinConnectionString quotes values but not names, so these characters would shift the border
    // between name and value or between attributes.
    if (name.find_first_of("=;") != std::string::npos)
      return NamedTextFmt("sAttributeNameChars", "The attribute name \"%s\" may not hold \"=\" or \";\".", name);
    if (IsProvider(name)) return NamedText("sProviderTwice", "The provider is chosen above, not as an attribute.");
    for (const std::string& other : seen)
      if (SameText(other, name))
        return NamedTextFmt("sAttributeTwiceFmt", "The attribute \"%s\" is given twice.", name);
    seen.push_back(name);
  }
  return {};
}

void TConnectionStringModel::AddCommonAttributes() {
  for (const std::string& name : CommonAttributes(Provider)) {
    bool present = false;
    // Attributes that are already there keep their value and are not marked as offered, even when
    // empty.
    for (const TConnectionAttribute& a : Attributes) present = present || SameText(Trim(a.Name), name);
    if (present) continue;
    Attributes.push_back({name, ""});
    Offered.insert(LowerCase(name));
  }
}

void TConnectionStringModel::MarkSet(int row) {
  // Offered is keyed by name, not by row, so this must run while the row still exists and bears
  // the name meant. A row out of range, such as -1, is ignored.
  if (row >= 0 && row < static_cast<int>(Attributes.size())) Offered.erase(LowerCase(Trim(Attributes[row].Name)));
}

// ---- TfmConnectionString ----

TfmConnectionString::TfmConnectionString(QWidget* parent) : TfmBaseDialog(parent) {
  setObjectName("fmConnectionString");
  setWindowTitle("Connection String");
  auto* grid = new QGridLayout(paDialog);
  grid->setContentsMargins(12, 12, 12, 8);
  grid->setColumnStretch(1, 1);

  laProvider = new QLabel("&Provider", paDialog);
  laProvider->setObjectName("laProvider");
  cbProvider = new QComboBox(paDialog);
  cbProvider->setObjectName("cbProvider");
  cbProvider->setEditable(true);
  cbProvider->setInsertPolicy(QComboBox::NoInsert);
  cbProvider->setCompleter(nullptr);
  for (const std::string& p : TConnectionStringModel::KnownProviders()) cbProvider->addItem(Q(p));
  laProvider->setBuddy(cbProvider);

  laAttributes = new QLabel("&Attributes", paDialog);
  laAttributes->setObjectName("laAttributes");
  tlAttributes = new QTreeWidget(paDialog);
  tlAttributes->setObjectName("tlAttributes");
  tlAttributes->setColumnCount(2);
  tlAttributes->setHeaderLabels({"Name", "Value"});
  tlAttributes->setRootIsDecorated(false);
  tlAttributes->setAllColumnsShowFocus(true);
  tlAttributes->header()->setStretchLastSection(true);
  tlAttributes->setColumnWidth(0, 200);
  laAttributes->setBuddy(tlAttributes);
  bAdd = new QPushButton("A&dd", paDialog);
  bAdd->setObjectName("bAdd");
  bDelete = new QPushButton("&Remove", paDialog);
  bDelete->setObjectName("bDelete");
  auto* side = new QVBoxLayout;
  side->addWidget(bAdd);
  side->addWidget(bDelete);
  side->addStretch(1);

  laName = new QLabel("&Name", paDialog);
  laName->setObjectName("laName");
  cbName = new QComboBox(paDialog);
  cbName->setObjectName("cbName");
  cbName->setEditable(true);
  cbName->setInsertPolicy(QComboBox::NoInsert);
  cbName->setCompleter(nullptr);
  laName->setBuddy(cbName);
  laValue = new QLabel("&Value", paDialog);
  laValue->setObjectName("laValue");
  edValue = new QLineEdit(paDialog);
  edValue->setObjectName("edValue");
  laValue->setBuddy(edValue);
  laResult = new QLabel("Connection string", paDialog);
  laResult->setObjectName("laResult");
  edResult = new QLineEdit(paDialog);
  edResult->setObjectName("edResult");
  edResult->setReadOnly(true);

  grid->addWidget(laProvider, 0, 0);
  grid->addWidget(cbProvider, 0, 1);
  grid->addWidget(laAttributes, 1, 0, Qt::AlignTop);
  grid->addWidget(tlAttributes, 1, 1);
  grid->addLayout(side, 1, 2);
  grid->addWidget(laName, 2, 0);
  grid->addWidget(cbName, 2, 1);
  grid->addWidget(laValue, 3, 0);
  grid->addWidget(edValue, 3, 1);
  grid->addWidget(laResult, 4, 0);
  grid->addWidget(edResult, 4, 1, 1, 2);
  grid->setRowStretch(1, 1);
  resize(620, 400);

  // Connected only after the combo boxes are filled, as the first item added to an empty one
  // changes its text. editTextChanged also fires when code sets the text, hence the FUpdating
  // checks; textEdited fires for the user's typing alone.
  connect(cbProvider, &QComboBox::editTextChanged, this, &TfmConnectionString::ProviderChanged);
  connect(tlAttributes, &QTreeWidget::currentItemChanged, this, &TfmConnectionString::ShowCurrent);
  connect(cbName, &QComboBox::editTextChanged, this, &TfmConnectionString::NameEdited);
  connect(edValue, &QLineEdit::textEdited, this, &TfmConnectionString::ValueEdited);
  connect(bAdd, &QPushButton::clicked, this, &TfmConnectionString::AddAttribute);
  connect(bDelete, &QPushButton::clicked, this, &TfmConnectionString::DeleteAttribute);
}

std::optional<std::string> TfmConnectionString::Execute(const std::string& connectionString) {
  try {
    FModel.Load(connectionString);
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
    return std::nullopt;
  }
  // Without the guard, ProviderChanged would run here and, if no loaded attribute has a value,
  // replace them all with the provider's usual ones.
  FUpdating = true;
  cbProvider->setEditText(Q(FModel.Provider));
  FUpdating = false;
  FillList();
  if (tlAttributes->topLevelItemCount() > 0) tlAttributes->setCurrentItem(tlAttributes->topLevelItem(0));
  // Called directly as well, because an empty list makes no item current and the fields below must
  // still be cleared and disabled.
  ShowCurrent();
  if (DialogService().Exec(*this) != 1) return std::nullopt;
  // The handlers have kept the model up to date, so no widget needs to be read.
  return FModel.Build();
}

bool TfmConnectionString::CloseQueryOk() {
  // Returning false after the message is this dialog's refusal to close, so the user can correct
  // the entry.
  const std::string problem = FModel.Check();
  if (problem.empty()) return true;
  ShowErrorMessage(Q(problem));
  return false;
}

// Row numbers index FModel.Attributes directly, since FillList adds one item per attribute in the
// same order.
int TfmConnectionString::CurrentRow() const {
  QTreeWidgetItem* item = tlAttributes->currentItem();
  return item ? tlAttributes->indexOfTopLevelItem(item) : -1;
}

void TfmConnectionString::FillList() {
  // Clearing the tree changes its current item, and ShowCurrent would then reset the field the
  // user is typing in. The flag is set to false at the end whatever it was before, so don't call
  // this from code that still needs it set.
  FUpdating = true;
  // Must be read before the clear, which loses the current item.
  const int row = CurrentRow();
  tlAttributes->clear();
  for (const TConnectionAttribute& a : FModel.Attributes) {
    const bool secret = IsSecretAttribute(a.Name) && !a.Value.empty();
    tlAttributes->addTopLevelItem(new QTreeWidgetItem({Q(a.Name), secret ? QString(kPasswordMask) : Q(a.Value)}));
  }
  if (row >= 0 && row < tlAttributes->topLevelItemCount())
    tlAttributes->setCurrentItem(tlAttributes->topLevelItem(row));
  FUpdating = false;
  ShowResult();
}

void TfmConnectionString::ShowCurrent() {
  if (FUpdating) return;
  FUpdating = true;
  const int row = CurrentRow();
  // Without a current row the fields are emptied and disabled, so nothing can be typed that has no
  // attribute to go to.
  const bool has = row >= 0 && row < static_cast<int>(FModel.Attributes.size());
  // Refilling changes the combo box's text several times; FUpdating stops NameEdited from storing
  // those texts in the model.
  cbName->clear();
  for (const std::string& n : TConnectionStringModel::CommonAttributes(FModel.Provider)) cbName->addItem(Q(n));
  cbName->setEditText(has ? Q(FModel.Attributes[row].Name) : QString());
  edValue->setText(has ? Q(FModel.Attributes[row].Value) : QString());
  edValue->setEchoMode(has && IsSecretAttribute(FModel.Attributes[row].Name) ? QLineEdit::Password : QLineEdit::Normal);
  cbName->setEnabled(has);
  edValue->setEnabled(has);
  bDelete->setEnabled(has);
  FUpdating = false;
}

void TfmConnectionString::NameEdited() {
  if (FUpdating) return;
  const int row = CurrentRow();
  if (row < 0) return;
  // Marked under the old name first, then under the new one, since MarkSet looks up the name
  // stored at that moment. Neither stays offered, so the renamed attribute is written even with an
  // empty value.
  FModel.MarkSet(row);
  FModel.Attributes[row].Name = cbName->currentText().toStdString();
  FModel.MarkSet(row);
  edValue->setEchoMode(IsSecretAttribute(FModel.Attributes[row].Name) ? QLineEdit::Password : QLineEdit::Normal);
  FillList();
}

void TfmConnectionString::ValueEdited() {
  if (FUpdating) return;
  const int row = CurrentRow();
  if (row < 0) return;
  FModel.Attributes[row].Value = edValue->text().toStdString();
  // Once touched, an attribute is written even if it is emptied again: typing into User ID and
  // clearing it leaves User ID= in the result.
  FModel.MarkSet(row);
  FillList();
}

void TfmConnectionString::ProviderChanged() {
  if (FUpdating) return;
  FModel.Provider = cbProvider->currentText().toStdString();
  // A single value anywhere keeps the whole list. If all are empty, rows the user named but left
  // without a value are replaced too. Going from MSDASQL to SQLOLEDB with nothing filled in adds
  // Initial Catalog to the list.
  bool empty = true;
  for (const TConnectionAttribute& a : FModel.Attributes) empty = empty && a.Value.empty();
  // A list that holds nothing yet takes the new provider's usual names.
  if (empty) {
    FModel.Attributes.clear();
    FModel.Offered.clear();
    FModel.AddCommonAttributes();
  }
  FillList();
  // The new list can be shorter than the old row number, for example one row when the fourth was
  // current; FillList then selects none.
  if (tlAttributes->topLevelItemCount() > 0 && !tlAttributes->currentItem())
    tlAttributes->setCurrentItem(tlAttributes->topLevelItem(0));
  // Also refreshes the names suggested in cbName, which depend on the provider.
  ShowCurrent();
}

void TfmConnectionString::AddAttribute() {
  FModel.Attributes.push_back({"", ""});
  FillList();
  // The new row is the last one, and it has to be current before the name field is enabled and can
  // take the focus.
  tlAttributes->setCurrentItem(tlAttributes->topLevelItem(tlAttributes->topLevelItemCount() - 1));
  ShowCurrent();
  cbName->setFocus();
}

void TfmConnectionString::DeleteAttribute() {
  const int row = CurrentRow();
  if (row < 0) return;
  // Needs the row's name, so it comes before the erase. Adding the same name by hand later then
  // counts as set by the user.
  FModel.MarkSet(row);
  FModel.Attributes.erase(FModel.Attributes.begin() + row);
  // The row number is kept, so the next attribute moves up and becomes current; after the last row
  // is removed none is.
  FillList();
  ShowCurrent();
}

void TfmConnectionString::ShowResult() {
  // Needed only for the call and then discarded: the real values stay in FModel, and the result
  // field never receives them.
  std::map<std::string, std::string> secrets;
  edResult->setText(Q(MaskConnectionSecrets(FModel.Build(), secrets)));
  edResult->setCursorPosition(0);
}
