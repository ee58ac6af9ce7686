#include "SQLEditFm.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QStringDecoder>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "BarFunx.h"
#include "DialogService.h"
#include "Exception.h"
#include "MsgDialogs.h"
#include "QFormLocal.h"
#include "SQLMemo.h"

namespace {

std::mutex gImageLock;
int gImageOffset = -1;

const int kAutoCompleteList = 1;

const char* const kScriptFilter = "SQL Files (*.sql)|*.sql|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  QIcon icon = QIcon::fromTheme(name);
  return icon.isNull() ? QApplication::style()->standardIcon(fallback) : icon;
}

}  // namespace

TSQLEditActionStates SQLEditActionStates(const TSQLEditState& s) {
  TSQLEditActionStates a;
  if (!s.FrameEnabled) return a;
  a.Undo = s.CanUndo;
  a.Redo = s.CanRedo;
  a.Paste = s.CanPaste;
  a.SelectAll = s.HasLines;
  a.Copy = s.HasSelection && s.HasFocus;
  a.Cut = a.Copy && !s.ReadOnly;
  a.Delete = a.Cut;
  a.SaveAs = true;
  a.Open = true;
  return a;
}

std::string ReadScriptFile(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception("Cannot open the file \"" + fileName + "\": " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw Exception("Cannot read the file \"" + fileName + "\": " + file.errorString().toStdString());
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decoder(bytes.mid(2));
    if (decoder.hasError()) throw Exception("The file \"" + fileName + "\" is not valid UTF-16 text");
    return text.toStdString();
  }
  const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QStringDecoder decoder(QStringDecoder::Utf8);
  (void)QString(decoder(body));
  if (decoder.hasError())
    throw Exception("The file \"" + fileName +
                    "\" is not UTF-8 text; convert it to UTF-8 (for example with iconv) and open it again");
  return body.toStdString();
}

void WriteScriptFile(const std::string& fileName, const TStringList& lines) {
  std::string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines[i] + "\r\n";
  const std::string temp = fileName + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Cannot create the file \"" + fileName + "\"");
    out << text;
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      throw Exception("Cannot write the file \"" + fileName + "\"");
    }
  }
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    throw Exception("Cannot write the file \"" + fileName + "\"");
  }
}

QString TSQLEditFrame::WordBeforeCaret() const {
  int line = 0, index = 0;
  seSQLEdit->getCursorPosition(&line, &index);
  const QString text = seSQLEdit->text(line).left(index);
  int start = text.size();
  while (start > 0 && !text[start - 1].isSpace() && !QString("()[]. ").contains(text[start - 1])) --start;
  return text.mid(start);
}

void TSQLEditFrame::ShowAutoComplete() {
  const QString prefix = WordBeforeCaret();
  QStringList words;
  for (const QString& item : FAutoComplete)
    if (item.startsWith(prefix, Qt::CaseInsensitive)) words << item;
  words.removeDuplicates();
  words.sort(Qt::CaseInsensitive);
  if (!words.isEmpty()) seSQLEdit->showUserList(kAutoCompleteList, words);
}

int SQLEditImageOffset() {
  std::lock_guard<std::mutex> lock(gImageLock);
  return gImageOffset;
}

TSQLEditFrame::TSQLEditFrame(QWidget* parent) : TBaseFrame(parent) {
  setObjectName("SQLEditFrame");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  seSQLEdit = new TSQLMemo(this);
  seSQLEdit->setObjectName("seSQLEdit");
  seSQLEdit->SetSQLDialect(FDialect);
  layout->addWidget(seSQLEdit);
  seSQLEdit->installEventFilter(this);

  // The pictures by index: 0 undo, 1 copy, 2 cut, 3 delete, 4 open, 5 redo, 6 save, 7 paste.
  FImages = {ThemeIcon("edit-undo", QStyle::SP_ArrowBack),
             ThemeIcon("edit-copy", QStyle::SP_FileIcon),
             ThemeIcon("edit-cut", QStyle::SP_DialogDiscardButton),
             ThemeIcon("edit-delete", QStyle::SP_TrashIcon),
             ThemeIcon("document-open", QStyle::SP_DialogOpenButton),
             ThemeIcon("edit-redo", QStyle::SP_ArrowForward),
             ThemeIcon("document-save-as", QStyle::SP_DialogSaveButton),
             ThemeIcon("edit-paste", QStyle::SP_FileDialogContentsView)};
  auto make = [this](QAction*& action, const char* name, const char* caption, int image, const QKeySequence& key) {
    action = new QAction(caption, this);
    action->setObjectName(name);
    if (image >= 0) action->setIcon(FImages[image]);
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
      addAction(action);
    }
  };
  make(aUndo, "aUndo", "Undo", 0, QKeySequence(Qt::CTRL | Qt::Key_Z));
  make(aRedo, "aRedo", "Redo", 5, QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
  make(aCut, "aCut", "Cut", 2, QKeySequence(Qt::CTRL | Qt::Key_X));
  make(aCopy, "aCopy", "Copy", 1, QKeySequence(Qt::CTRL | Qt::Key_C));
  make(aPaste, "aPaste", "Paste", 7, QKeySequence(Qt::CTRL | Qt::Key_V));
  make(aDelete, "aDelete", "Delete", 3, QKeySequence(Qt::CTRL | Qt::Key_Delete));
  make(aSelectAll, "aSelectAll", "Select All", -1, QKeySequence(Qt::CTRL | Qt::Key_A));
  make(aSaveAs, "aSaveAs", "Save As...", 6, QKeySequence());
  make(aOpen, "aOpen", "Open...", 4, QKeySequence());
  connect(aUndo, &QAction::triggered, seSQLEdit, &TSQLMemo::undo);
  connect(aRedo, &QAction::triggered, seSQLEdit, &TSQLMemo::redo);
  connect(aCut, &QAction::triggered, seSQLEdit, &TSQLMemo::cut);
  connect(aCopy, &QAction::triggered, seSQLEdit, &TSQLMemo::copy);
  connect(aPaste, &QAction::triggered, seSQLEdit, &TSQLMemo::paste);
  connect(aDelete, &QAction::triggered, seSQLEdit, &TSQLMemo::removeSelectedText);
  connect(aSelectAll, &QAction::triggered, seSQLEdit, [this] { seSQLEdit->selectAll(true); });
  connect(aSaveAs, &QAction::triggered, this, &TSQLEditFrame::SaveFileAs);
  connect(aOpen, &QAction::triggered, this, &TSQLEditFrame::OpenFile);

  connect(seSQLEdit, &TSQLMemo::textChanged, this, [this] {
    UpdateActions();
    emit Changed();
  });
  connect(seSQLEdit, &TSQLMemo::selectionChanged, this, &TSQLEditFrame::UpdateActions);
  connect(seSQLEdit, &TSQLMemo::userListActivated, this, [this](int id, const QString& word) {
    if (id != kAutoCompleteList) return;
    const int length = WordBeforeCaret().size();
    int line = 0, index = 0;
    seSQLEdit->getCursorPosition(&line, &index);
    seSQLEdit->setSelection(line, index - length, line, index);
    seSQLEdit->replaceSelectedText(word);
  });
  UpdateActions();
}

TStringList TSQLEditFrame::GetLines() const {
  return seSQLEdit->GetLines();
}
void TSQLEditFrame::SetLines(const TStringList& lines) {
  seSQLEdit->SetLines(lines);
}

void TSQLEditFrame::SetSQLDialect(TSQLDialect dialect) {
  FDialect = dialect;
  seSQLEdit->SetSQLDialect(dialect);
}

void TSQLEditFrame::UpdateActions() {
  TSQLEditState state;
  state.FrameEnabled = isEnabled();
  state.CanUndo = seSQLEdit->isUndoAvailable();
  state.CanRedo = seSQLEdit->isRedoAvailable();
  state.CanPaste = seSQLEdit->SendScintilla(QsciScintilla::SCI_CANPASTE) != 0;
  state.HasLines = seSQLEdit->length() > 0;
  state.HasSelection = seSQLEdit->hasSelectedText();
  state.HasFocus = seSQLEdit->hasFocus();
  state.ReadOnly = seSQLEdit->isReadOnly();
  const TSQLEditActionStates a = SQLEditActionStates(state);
  aUndo->setEnabled(a.Undo);
  aRedo->setEnabled(a.Redo);
  aCut->setEnabled(a.Cut);
  aCopy->setEnabled(a.Copy);
  aPaste->setEnabled(a.Paste);
  aDelete->setEnabled(a.Delete);
  aSelectAll->setEnabled(a.SelectAll);
  aSaveAs->setEnabled(a.SaveAs);
  aOpen->setEnabled(a.Open);
}

bool TSQLEditFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == seSQLEdit) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) UpdateActions();
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ShiftModifier && !seSQLEdit->isListActive()) {
        ShowAutoComplete();
        return true;
      }
    }
    if (event->type() == QEvent::ContextMenu && FPopupMenu) {
      FPopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      return true;
    }
  }
  return TBaseFrame::eventFilter(watched, event);
}

void TSQLEditFrame::changeEvent(QEvent* event) {
  TBaseFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateActions();
}

void TSQLEditFrame::OpenFile() {
  TFileDialogRequest request;
  request.Title = "Open File";
  request.DefaultExt = ".sql";
  request.Filter = kScriptFilter;
  const std::optional<QString> file = DialogService().OpenFileName(this, request);
  if (!file) return;
  try {
    const std::string text = ReadScriptFile(file->toStdString());
    TStringList lines;
    lines.SetText(text);
    SetLines(lines);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

void TSQLEditFrame::SaveFileAs() {
  TFileDialogRequest request;
  request.Title = "Save File As";
  request.DefaultExt = ".sql";
  request.Filter = kScriptFilter;
  request.OverwritePrompt = true;
  const std::optional<QString> file = DialogService().SaveFileName(this, request);
  if (!file) return;
  try {
    WriteScriptFile(WithDefaultExtension(*file, request.DefaultExt).toStdString(), GetLines());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromStdString(e.what()));
  }
}

void TSQLEditFrame::SetBarManager(TBarManager* manager) {
  TBaseFrame::SetBarManager(manager);
  if (!manager || FPopupMenu) return;
  FPopupMenu = new QMenu(this);
  FPopupMenu->setObjectName("pmSQLEdit");
  FCategory = BarHelper::GetCategory(*manager, objectName(), false);
  int offset = -1;
  {
    std::lock_guard<std::mutex> lock(gImageLock);
    if (gImageOffset == -1 && manager->HasImages) {
      gImageOffset = static_cast<int>(manager->Images.size());
      manager->Images.insert(manager->Images.end(), FImages.begin(), FImages.end());
      if (manager->HasDisabledImages)
        manager->DisabledImages.insert(manager->DisabledImages.end(), FImages.begin(), FImages.end());
    }
    offset = gImageOffset;
  }
  const std::pair<QAction*, int> entries[] = {{aCut, 2},  {aCopy, 1},       {aPaste, 7},  {aUndo, 0},
                                              {aRedo, 5}, {aSelectAll, -1}, {aSaveAs, 6}, {aOpen, 4}};
  const std::set<QAction*> groups = {aUndo, aSelectAll, aSaveAs};
  for (const auto& [action, image] : entries) {
    BarHelper::AddButton(*FPopupMenu, action, groups.count(action) != 0, *manager, FCategory);
    if (offset != -1 && image >= 0 && offset + image < static_cast<int>(manager->Images.size()))
      action->setIcon(manager->Images[offset + image]);
  }
}
