#include "SelectProjectF.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "BaseProject.h"
#include "DialogService.h"
#include "StringList.h"
#include "TextFunx.h"

void TSelectProjectModel::Fill(const TStringList& recent) {
  FMoreFilesText = NamedText("sMoreFiles", "More Files...");
  FEntries = {FMoreFilesText};
  for (int i = 0; i < recent.Count(); ++i) FEntries.push_back(recent[i]);
}

void TSelectProjectModel::Describe(int index, IProjectSummaryView& view) const {
  if (index < 0 || index >= static_cast<int>(FEntries.size())) return;
  if (IsMoreFiles(index)) {
    view.AddLine(NamedText("sBrowseFileDesc", "Browse for existing Project files"));
    return;
  }
  std::unique_ptr<TBaseProject> project = FFactory.CreateProject();
  project->LoadFromFile(FEntries[index]);
  FFactory.CreateProjectDescriptor()->Describe(*project, view);
}

TfmSelectProject::TfmSelectProject(const TBaseAppClassFactory& factory, QWidget* parent)
    : TfmBaseDialog(parent), Model(factory) {
  setObjectName("fmSelectProject");
  setWindowTitle("Open an existing Project file");
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(paDialog);
  layout->setContentsMargins(8, 8, 8, 4);
  auto* splitter = new QSplitter(Qt::Vertical, paDialog);
  splitter->setObjectName("Splitter");
  auto* top = new QWidget(splitter);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  laLoadProjectHint = new QLabel("Recent Project files", top);
  laLoadProjectHint->setObjectName("laLoadProjectHint");
  tlRecentProjects = new QTreeWidget(top);
  tlRecentProjects->setObjectName("tlRecentProjects");
  tlRecentProjects->setColumnCount(1);
  tlRecentProjects->setHeaderLabels({"Recent Projects"});
  tlRecentProjects->setHeaderHidden(true);
  tlRecentProjects->setRootIsDecorated(false);
  tlRecentProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
  tlRecentProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
  topLayout->addWidget(laLoadProjectHint);
  topLayout->addWidget(tlRecentProjects);
  auto* bottom = new QWidget(splitter);
  auto* bottomLayout = new QVBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  laProjectDescription = new QLabel("Project Summary", bottom);
  laProjectDescription->setObjectName("laProjectDescription");
  reProjectDescription = new QTextEdit(bottom);
  reProjectDescription->setObjectName("reProjectDescription");
  reProjectDescription->setReadOnly(true);
  reProjectDescription->setLineWrapMode(QTextEdit::NoWrap);
  QPalette tip = reProjectDescription->palette();
  tip.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
  tip.setColor(QPalette::Text, palette().color(QPalette::ToolTipText));
  reProjectDescription->setPalette(tip);
  bottomLayout->addWidget(laProjectDescription);
  bottomLayout->addWidget(reProjectDescription);
  layout->addWidget(splitter, 1);
  cbDontShowAgain = new QCheckBox("Don't show this dialog again", paDialog);
  cbDontShowAgain->setObjectName("cbDontShowAgain");
  layout->addWidget(cbDontShowAgain);

  connect(tlRecentProjects, &QTreeWidget::currentItemChanged, this, [this] {
    aOK->setEnabled(FocusedIndex() >= 0);
    ShowSummary();
  });
  connect(tlRecentProjects, &QTreeWidget::itemDoubleClicked, this, [this] { OkExecute(); });
  tlRecentProjects->installEventFilter(this);
  resize(652, 465 + 46);
}

bool TfmSelectProject::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tlRecentProjects && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      OkExecute();
      return true;
    }
  }
  return TfmBaseDialog::eventFilter(watched, event);
}

void TfmSelectProject::Fill(const TStringList& recent) {
  Model.Fill(recent);
  tlRecentProjects->setUpdatesEnabled(false);
  tlRecentProjects->clear();
  for (const std::string& entry : Model.Entries())
    new QTreeWidgetItem(tlRecentProjects, QStringList{QString::fromStdString(entry)});
  tlRecentProjects->setUpdatesEnabled(true);
  tlRecentProjects->setCurrentItem(tlRecentProjects->topLevelItem(0));
  tlRecentProjects->setFocus();
  aOK->setEnabled(FocusedIndex() >= 0);
  ShowSummary();
}

int TfmSelectProject::FocusedIndex() const {
  QTreeWidgetItem* item = tlRecentProjects->currentItem();
  return item ? tlRecentProjects->indexOfTopLevelItem(item) : -1;
}

void TfmSelectProject::AddText(const QString& text, bool bold, const QColor& colour) {
  QTextCharFormat format;
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  format.setForeground(colour);
  QTextCursor cursor(reProjectDescription->document());
  cursor.movePosition(QTextCursor::End);
  if (!reProjectDescription->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(text, format);
}

void TfmSelectProject::AddHeader(const std::string& text) {
  if (!reProjectDescription->document()->isEmpty()) AddText(QString(), false, palette().color(QPalette::Text));
  AddText(QString::fromStdString(text), true, palette().color(QPalette::ToolTipText));
}

void TfmSelectProject::AddLine(const std::string& text) {
  AddText("    " + QString::fromStdString(text), false, palette().color(QPalette::ToolTipText));
}

void TfmSelectProject::ShowSummary() {
  reProjectDescription->setUpdatesEnabled(false);
  reProjectDescription->clear();
  try {
    Model.Describe(FocusedIndex(), *this);
  } catch (const std::exception& e) {
    AddText(QString::fromStdString(e.what()), false, Qt::red);
  }
  reProjectDescription->setUpdatesEnabled(true);
}

bool ShowSelectProjectDialog(const TBaseAppClassFactory& factory, const TStringList& recent, std::string& fileName,
                             bool& dontShowAgain, bool& browse, QWidget* parent) {
  fileName.clear();
  dontShowAgain = false;
  browse = false;
  TfmSelectProject dialog(factory, parent);
  dialog.Fill(recent);
  const bool ok = DialogService().Exec(dialog) == 1;
  if (ok) {
    const int index = dialog.FocusedIndex();
    if (dialog.Model.IsMoreFiles(index))
      browse = true;
    else
      fileName = dialog.Model.Entries()[index];
  }
  dontShowAgain = dialog.cbDontShowAgain->isChecked();
  return ok;
}
