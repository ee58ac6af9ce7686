#pragma once
// TSQLEditFrame: the wizard's SQL script editor: a TSQLMemo with the edit actions and
// their shortcuts, opening and saving script files (UTF-8; saved with CR LF line ends),
// and a context menu built from the actions once the wizard hands over its toolbar
// manager. The pages read and write the script through GetLines/SetLines. UI thread only.
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "BaseF.h"
#include "SQLSyn.h"
#include "StringList.h"

class QAction;
class QMenu;
class TSQLMemo;

// What the edit actions depend on.
struct TSQLEditState {
  bool FrameEnabled = true;
  bool CanUndo = false, CanRedo = false, CanPaste = false;
  bool HasLines = false;
  bool HasSelection = false;
  bool HasFocus = false;
  bool ReadOnly = false;
};
struct TSQLEditActionStates {
  bool Undo = false, Redo = false, Cut = false, Copy = false, Paste = false, Delete = false, SelectAll = false,
       SaveAs = false, Open = false;
};
TSQLEditActionStates SQLEditActionStates(const TSQLEditState& state);

// A script file's text as UTF-8: a UTF-8 byte order mark is dropped, UTF-16 files with a
// byte order mark are converted. Raises Exception naming the file when it cannot be read
// or is not UTF-8 text (nothing is guessed, so no character is lost).
std::string ReadScriptFile(const std::string& fileName);
// Writes the lines with CR LF line ends through a temporary file beside it, so a failed
// write leaves the old file as it was. Raises Exception naming the file.
void WriteScriptFile(const std::string& fileName, const TStringList& lines);

// The index in the toolbar manager's image list where the frames' pictures start (-1 until
// the first frame merged them), guarded by its lock.
int SQLEditImageOffset();

class TSQLEditFrame : public TBaseFrame {
  Q_OBJECT
 public:
  explicit TSQLEditFrame(QWidget* parent = nullptr);

  TSQLMemo* seSQLEdit;
  QAction *aUndo, *aRedo, *aCut, *aCopy, *aPaste, *aDelete, *aSelectAll, *aSaveAs, *aOpen;

  TStringList GetLines() const;
  void SetLines(const TStringList& lines);
  void SetSQLDialect(TSQLDialect dialect);
  TSQLDialect SQLDialect() const { return FDialect; }
  // Builds the context menu from the manager once (later calls keep it).
  void SetBarManager(TBarManager* manager) override;
  QMenu* PopupMenu() const { return FPopupMenu; }
  // Runs the enable rules of the actions now.
  void UpdateActions();
  // The open and save commands (the dialogs run through the dialog service).
  void OpenFile();
  void SaveFileAs();
  // The words Shift+Space offers for the word before the caret (key words, table names).
  void SetAutoCompleteItems(const QStringList& items) { FAutoComplete = items; }
  const QStringList& AutoCompleteItems() const { return FAutoComplete; }
  // Shows the words that begin with the word before the caret; the chosen one replaces it.
  void ShowAutoComplete();
  // The word before the caret: up to the last blank or one of "()[].".
  QString WordBeforeCaret() const;

 signals:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TSQLDialect FDialect = TSQLDialect::sqlStandard;
  QMenu* FPopupMenu = nullptr;
  int FCategory = -1;
  std::vector<QIcon> FImages;
  QStringList FAutoComplete;
};
