/*
 * Gives the program's dialogs their common behaviour: F1 help, translation on first show and a
 * standard OK and Cancel row. Help contexts are stored as dynamic properties on widgets, and
 * ShowHelp looks up the nearest one and opens the matching page through the dialog service. The
 * help file's path is a single global value shared by the windows.
 */
#include "BaseF.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "BaseDM.h"
#include "DialogService.h"
#include "MsgDialogs.h"
#include "QFormLocal.h"

namespace {
QString gHelpFile;
const char* const kHelpContextProperty = "HelpContext";
}  // namespace

void SetHelpContext(QWidget* widget, int context) {
  widget->setProperty(kHelpContextProperty, context);
}
int GetHelpContextOf(const QWidget* widget) {
  // A widget without the property yields 0, which therefore means "no context", as does a null
  // widget.
  return widget ? widget->property(kHelpContextProperty).toInt() : 0;
}
void SetHelpFile(const QString& file) {
  gHelpFile = file;
}
QString HelpFile() {
  return gHelpFile;
}

void ShowHelpContext(int context) {
  const QFileInfo main(gHelpFile);
  // Without an existing help file the request is dropped silently.
  if (gHelpFile.isEmpty() || !main.exists()) return;
  QString page = main.absoluteFilePath();
  if (context > 0) {
    // Context 12 looks for 12.html in the help file's folder; if it is not there, the main page
    // opens instead.
    const QFileInfo contextPage(main.absolutePath() + QString("/%1.html").arg(context));
    if (contextPage.exists()) page = contextPage.absoluteFilePath();
  }
  DialogService().OpenUrl(QUrl::fromLocalFile(page).toString());
}

// ---- TfmBase ----

TfmBase::TfmBase(QWidget* parent) : QDialog(parent), FFormLocalizer(new TQFormLocalizer(this)) {
  aShowHelp = new QAction("&Help", this);
  aShowHelp->setObjectName("aShowHelp");
  aShowHelp->setShortcut(QKeySequence(Qt::Key_F1));
  aShowHelp->setShortcutContext(Qt::WindowShortcut);
  // The shortcut works only once the action belongs to a widget of the window.
  addAction(aShowHelp);
  connect(aShowHelp, &QAction::triggered, this, &TfmBase::ShowHelp);
  FFormLocalizer->SaveOptions.insert(TQSaveOption::soIncludeFrames);
}

TfmBase::~TfmBase() = default;

int TfmBase::HelpContextToShow() const {
  if (const auto* provider = dynamic_cast<const IHelpContextProvider*>(this)) return provider->GetHelpContext();
  // Walks from the focused control up through its parents and takes the first non-zero context, so
  // a control's own page wins over that of its group. The form's own context is the last resort.
  for (const QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
    if (const int context = GetHelpContextOf(w)) return context;
  return GetHelpContextOf(this);
}

void TfmBase::ShowHelp() {
  ShowHelpContext(HelpContextToShow());
}

void TfmBase::showEvent(QShowEvent* event) {
  if (!FLocalizerBound) {
    // Binding waits for the first show because the derived constructors have then created their
    // controls. The flag is set before the attempt, so a failure is reported once and not on each
    // show.
    FLocalizerBound = true;
    try {
      FFormLocalizer->SetSource(&TdmBase::Instance().LanguageSource);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromStdString(e.what()));
    }
  }
  QDialog::showEvent(event);
}

// ---- TfmBaseDialog ----

TfmBaseDialog::TfmBaseDialog(QWidget* parent) : TfmBase(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  paDialog = new QWidget(this);
  paDialog->setObjectName("paDialog");
  layout->addWidget(paDialog, 1);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("blButtons");
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  layout->addWidget(bevel);
  paButtons = new QWidget(this);
  paButtons->setObjectName("paButtons");
  paButtons->setFixedHeight(46);
  layout->addWidget(paButtons);
  auto* buttons = new QHBoxLayout(paButtons);
  buttons->setContentsMargins(8, 8, 8, 8);
  buttons->addStretch(1);
  aOK = new QAction("&OK", this);
  aOK->setObjectName("aOK");
  bOk = new QPushButton("&OK", paButtons);
  bOk->setObjectName("bOk");
  bOk->setDefault(true);
  bCancel = new QPushButton("&Cancel", paButtons);
  bCancel->setObjectName("bCancel");
  buttons->addWidget(bOk);
  buttons->addWidget(bCancel);
  // A click on the button goes through the action, so code that triggers or disables aOK controls
  // both.
  connect(bOk, &QPushButton::clicked, aOK, &QAction::trigger);
  connect(aOK, &QAction::triggered, this, [this] { OkExecute(); });
  // Copies the action's state and text to the button; change aOK, not bOk, or the next change
  // overwrites it.
  connect(aOK, &QAction::changed, this, [this] {
    bOk->setEnabled(aOK->isEnabled());
    bOk->setText(aOK->text());
  });
  connect(bCancel, &QPushButton::clicked, this, &TfmBaseDialog::reject);
}

void TfmBaseDialog::OkExecute() {
  // The dialog stays open when CloseQueryOk returns false.
  if (aOK->isEnabled() && CloseQueryOk()) done(1);
}

// Cancel, Esc and the window's close button end here with result 2, against 1 for OK.
void TfmBaseDialog::reject() {
  done(2);
}

// ---- TBaseFrame ----

TBaseFrame::TBaseFrame(QWidget* parent) : QWidget(parent) {}
