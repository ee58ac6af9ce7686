/*
 * Builds the wizard's main window and keeps it in step with the wizard model it owns. The model
 * decides which page is active, what the header says and which moves are allowed; the window
 * mirrors this in StateChanged and UpdateActions and answers the model's questions with dialogs.
 * Buttons and menus trigger shared actions, and the commands that can fail run through Guarded,
 * which reports the error and then refreshes the window. The model's page list and the stacked
 * widget are kept index for index alike, and much of the code relies on that. The constructor
 * makes the frame, actions and menus; FormCreate must follow to add the pages, and the first show
 * asks the model for a start action.
 */
#include "BaseWizardF.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "APLinkLabel.h"
#include "AboutF.h"
#include "BarFunx.h"
#include "BaseAppConsts.h"
#include "BaseDM.h"
#include "BaseOptions.h"
#include "DialogService.h"
#include "Folders.h"
#include "GotoWizardPageF.h"
#include "MsgDialogs.h"
#include "ProgramIcon.h"
#include "QFormLocal.h"
#include "SaveProjectDialogF.h"
#include "SelectProjectF.h"
#include "SystemFunx.h"
#include "TextFunx.h"
#include "WizardHeader.h"

namespace {

// Strings on the model's side are std::string holding UTF-8, which fromStdString decodes;
// toStdString makes the way back.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The summary page builds its text whenever it is shown.
class TSummaryPage : public TWizardPageModel {
 public:
  // The builder is passed in because the page model knows nothing of the window. InitPages hands
  // over a lambda holding the window's pointer, so the page must not be activated once the window
  // is gone.
  TSummaryPage(std::function<void()> build) : TWizardPageModel(kSummaryPage, "Summary"), FBuild(std::move(build)) {}
  void Activated() override { FBuild(); }

 private:
  std::function<void()> FBuild;
};

QLabel* Label(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QAction* Action(QObject* owner, const char* name, const QString& caption, const QIcon& icon = QIcon()) {
  auto* action = new QAction(icon, caption, owner);
  action->setObjectName(name);
  return action;
}

// Loading and saving share the filter and the default extension and differ in the title alone. The
// callers add the start folder, and for saving also the proposed name.
TFileDialogRequest ProjectFileRequest(bool save) {
  const std::string product = AppConsts().GetProductName();
  TFileDialogRequest request;
  request.Filter = Q(NamedTextFmt("sProjectFileFilter", "%s Project Files (*.xml)|*.xml|All Files (*.*)|*.*", product));
  request.Title = save ? Q(NamedTextFmt("sSaveProjectFileTitle", "Save %s Project File", product))
                       : Q(NamedTextFmt("sOpenProjectFileTitle", "Open %s Project File", product));
  request.DefaultExt = ".xml";
  return request;
}

}  // namespace

// registerEventType treats its argument as a wish and returns another number when that one is
// taken. The static keeps the one result for the whole run, so posting and receiving must both ask
// this method instead of computing the number.
QEvent::Type TStartActionEvent::EventType() {
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_START_ACTION));
  return type;
}

// Leaves the page stack empty, and with it the members that the page makers fill, such as
// laWelcome and bSaveProject. Methods that use those need FormCreate to have run first.
TfmBaseWizard::TfmBaseWizard(std::unique_ptr<TBaseWizardModel> model, QWidget* parent)
    : TfmBase(parent), FModel(std::move(model)) {
  setObjectName("fmBaseWizard");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(ProgramIcon());
  BarManager = new TBarManager(this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName("MainMenu");
  outer->setMenuBar(MainMenu);
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  outer->addLayout(body, 1);

  // The logo panel with the Options button at its bottom.
  paLogo = new QWidget(this);
  paLogo->setObjectName("paLogo");
  paLogo->setFixedWidth(176);
  // Without this a plain child widget does not paint the palette's window colour, and the blue
  // panel would not show.
  paLogo->setAutoFillBackground(true);
  QPalette logoPalette = paLogo->palette();
  logoPalette.setColor(QPalette::Window, QColor(0x35, 0x7e, 0xb8));
  paLogo->setPalette(logoPalette);
  auto* logoLayout = new QVBoxLayout(paLogo);
  logoLayout->setContentsMargins(0, 0, 0, 12);
  imLogo = new QLabel(paLogo);
  imLogo->setObjectName("imLogo");
  imLogo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  logoLayout->addWidget(imLogo);
  logoLayout->addStretch(1);
  paOptions = new QWidget(paLogo);
  paOptions->setObjectName("paOptions");
  auto* optionsLayout = new QHBoxLayout(paOptions);
  optionsLayout->setContentsMargins(16, 0, 16, 0);
  bOptions = new QPushButton("&Options", paOptions);
  bOptions->setObjectName("bOptions");
  optionsLayout->addWidget(bOptions);
  logoLayout->addWidget(paOptions);
  body->addWidget(paLogo);

  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  body->addLayout(right, 1);
  wipHeader = new TWizardHeader(this);
  wipHeader->setObjectName("wipHeader");
  right->addWidget(wipHeader);
  pcWizard = new QStackedWidget(this);
  pcWizard->setObjectName("pcWizard");
  right->addWidget(pcWizard, 1);
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  right->addWidget(bevel);
  paButtons = new QWidget(this);
  paButtons->setObjectName("paButtons");
  auto* buttons = new QHBoxLayout(paButtons);
  buttons->setContentsMargins(12, 8, 12, 8);
  bHelp = new QPushButton("&Help", paButtons);
  bHelp->setObjectName("bHelp");
  bHelp->setVisible(false);
  bBack = new QPushButton("< &Back", paButtons);
  bBack->setObjectName("bBack");
  bNext = new QPushButton("&Next >", paButtons);
  bNext->setObjectName("bNext");
  bNext->setDefault(true);
  bCancel = new QPushButton("E&xit", paButtons);
  bCancel->setObjectName("bCancel");
  buttons->addWidget(bHelp);
  buttons->addStretch(1);
  buttons->addWidget(bBack);
  buttons->addWidget(bNext);
  buttons->addSpacing(12);
  buttons->addWidget(bCancel);
  right->addWidget(paButtons);
  paButtons->installEventFilter(this);

  // Has to come after MainMenu exists, because the menus are added to it, and before the
  // connections below, which take the action pointers as they are at that moment.
  MakeActionsAndMenus();
  connect(bBack, &QPushButton::clicked, aBack, &QAction::trigger);
  // One button serves two actions. FNextIsFinish is read at the click, not at connection time, so
  // the button follows the page StateChanged last showed.
  connect(bNext, &QPushButton::clicked, this, [this] { (FNextIsFinish ? aFinish : aNext)->trigger(); });
  connect(bCancel, &QPushButton::clicked, aExit, &QAction::trigger);
  connect(bHelp, &QPushButton::clicked, aHelp, &QAction::trigger);
  connect(bOptions, &QPushButton::clicked, this, &TfmBaseWizard::PopupOptionsMenu);
  // The page captions live in the page widgets, where the localizer changes them.
  connect(FormLocalizer(), &TQFormLocalizer::LanguageApplied, this, [this] {
    // Copies the translated captions back into the model, page i from widget i. StateChanged then
    // redraws the header and the Next button with the new texts.
    for (int i = 0; i < FModel->PageCount(); ++i)
      FModel->Page(i).Caption = pcWizard->widget(i)->property("Caption").toString().toStdString();
    StateChanged();
  });

  // Polls the model four times a second, so a change that calls no StateChanged still reaches the
  // buttons within about 250 ms. UpdateActions therefore has to stay cheap and free of side
  // effects on the model.
  auto* idle = new QTimer(this);
  idle->setInterval(250);
  connect(idle, &QTimer::timeout, this, &TfmBaseWizard::UpdateActions);
  idle->start();

  setMinimumSize(652, 492);
  setMaximumSize(1280, 1024);
  resize(774, 582);
}

TfmBaseWizard::~TfmBaseWizard() = default;

// Creates the actions first and then the menus that share them, so enabling, hiding or renaming an
// action takes effect in each menu that holds it.
void TfmBaseWizard::MakeActionsAndMenus() {
  const TdmBase& dm = TdmBase::Instance();
  aHelp = Action(this, "aHelp", "&Help", dm.ilHelp);
  aNext = Action(this, "aNext", "&Next >", dm.ilNext);
  aBack = Action(this, "aBack", "< &Back", dm.ilBack);
  aExit = Action(this, "aExit", "E&xit", dm.ilExit);
  aFinish = Action(this, "aFinish", "&Finish", dm.ilFinish);
  aLoadProject = Action(this, "aLoadProject", "Load Project...", dm.ilOpen);
  aSaveProject = Action(this, "aSaveProject", "Save Project...", dm.ilSave);
  aHomePage = Action(this, "aHomePage", "Brevik Home Page", dm.ilHomePage);
  aAbout = Action(this, "aAbout", "About...", dm.ilAbout);
  aSendBugs = Action(this, "aSendBugs", "Send Bugs or Suggestions...", dm.ilBugs);
  aPreferences = Action(this, "aPreferences", "Preferences", dm.ilPreferences);
  connect(aHelp, &QAction::triggered, this, &TfmBase::ShowHelp);
  connect(aNext, &QAction::triggered, this, [this] {
    if (aNext->isEnabled()) Guarded([this] { FModel->GoNext(); });
  });
  connect(aBack, &QAction::triggered, this, [this] {
    if (aBack->isEnabled()) Guarded([this] { FModel->GoBack(); });
  });
  connect(aFinish, &QAction::triggered, this, [this] {
    if (aFinish->isEnabled()) Guarded([this] { FModel->Finish(); });
  });
  // Needs no Guarded: close() leads to closeEvent, which handles the model's exceptions itself.
  connect(aExit, &QAction::triggered, this, &QWidget::close);
  connect(aLoadProject, &QAction::triggered, this, [this] { Guarded([this] { FModel->ChooseProject(); }); });
  connect(aSaveProject, &QAction::triggered, this, [this] { Guarded([this] { FModel->SaveProjectCommand(); }); });
  connect(aHomePage, &QAction::triggered, this, [] { DialogService().OpenUrl(Q(AppConsts().GetHomePage())); });
  connect(aSendBugs, &QAction::triggered, this,
          [] { DialogService().OpenUrl(Q(AppConsts().GetSupportRequestPage())); });
  connect(aAbout, &QAction::triggered, this, [this] { Guarded([this] { ShowAboutBox(this); }); });
  connect(aPreferences, &QAction::triggered, this, [this] { Guarded([this] { ShowPreferences(); }); });

  // One submenu object hangs in both the Projects menu and the pop-up menu. Its entries are made
  // afresh on each aboutToShow, so neither place can show an outdated list.
  miRecentProjects = new QMenu("Recent Projects", this);
  miRecentProjects->setObjectName("bsiRecentProjects");
  miRecentProjects->setIcon(dm.ilRecent);
  connect(miRecentProjects, &QMenu::aboutToShow, this, &TfmBaseWizard::FillRecentProjects);

  miFile = MainMenu->addMenu("File");
  miFile->setObjectName("miFile");
  miFile->addAction(aExit);
  miProjects = MainMenu->addMenu("Projects");
  miProjects->setObjectName("miProjects");
  miProjects->addAction(aLoadProject);
  miProjects->addAction(aSaveProject);
  miProjects->addSeparator();
  miProjects->addMenu(miRecentProjects);
  miOptions = MainMenu->addMenu("Options");
  miOptions->setObjectName("miOptions");
  miOptions->addAction(aPreferences);
  miHelp = MainMenu->addMenu("Help");
  miHelp->setObjectName("miHelp");
  miHelp->addAction(aHelp);
  miHelp->addSeparator();
  miHelp->addAction(aLoadProject);
  miHelp->addAction(aSendBugs);
  miHelp->addSeparator();
  miHelp->addAction(aAbout);

  // The pop-up twin of the menu bar, opened by the Options button when the menu bar is hidden.
  pmMainMenu = new QMenu(this);
  pmMainMenu->setObjectName("pmMainMenu");
  pmMainMenu->addAction(aLoadProject);
  pmMainMenu->addAction(aSaveProject);
  pmMainMenu->addMenu(miRecentProjects);
  pmMainMenu->addSeparator();
  pmMainMenu->addAction(aSendBugs);
  pmMainMenu->addAction(aAbout);
  pmMainMenu->addSeparator();
  pmMainMenu->addAction(aPreferences);
}

// Creates the labels without their product texts; FillWelcomePage puts them in. The widget has no
// parent until InsertPage hands it to the stack, which then owns it.
QWidget* TfmBaseWizard::MakeWelcomePage() {
  auto* page = new QWidget;
  page->setObjectName(kWelcomePage);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(24, 24, 24, 16);
  laWelcome = Label(QString(), page, "laWelcome");
  QFont title = laWelcome->font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.6);
  laWelcome->setFont(title);
  laWelcomeHint = Label(QString(), page, "laWelcomeHint");
  laWelcomeHint->setWordWrap(true);
  layout->addWidget(laWelcome);
  layout->addSpacing(12);
  layout->addWidget(laWelcomeHint);
  layout->addStretch(1);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  laVersion = Label(QString(), page, "laVersion");
  laCompanyHomePage = new TAPLinkLabel(page);
  laCompanyHomePage->setObjectName("laCompanyHomePage");
  TQFormLocalizer::SetHint(laCompanyHomePage, "Click here if you want to know more about our products");
  laProductHomePage = new TAPLinkLabel(page);
  laProductHomePage->setObjectName("laProductHomePage");
  TQFormLocalizer::SetHint(laProductHomePage, "Click here if you want to download latest version");
  laSupportCenter = new TAPLinkLabel(page);
  laSupportCenter->setObjectName("laSupportCenter");
  TQFormLocalizer::SetHint(laSupportCenter, "Click here if you want to send bug report or suggestion");
  grid->addWidget(Label("Product Version:", page, "laVersionHint"), 0, 0);
  grid->addWidget(laVersion, 0, 1);
  grid->addWidget(Label("Company Web Site:", page, "laCompanyHomePageHint"), 1, 0);
  grid->addWidget(laCompanyHomePage, 1, 1);
  grid->addWidget(Label("Product Home Page:", page, "laProductHomePageHint"), 2, 0);
  grid->addWidget(laProductHomePage, 2, 1);
  grid->addWidget(Label("Support Center:", page, "laSupportCenterHint"), 3, 0);
  grid->addWidget(laSupportCenter, 3, 1);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  return page;
}

QWidget* TfmBaseWizard::MakeSummaryPage() {
  auto* page = new QWidget;
  page->setObjectName(kSummaryPage);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 12, 16, 8);
  auto* label = Label("Summary:", page, "laSummary");
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  reSummary = new QTextEdit(page);
  reSummary->setObjectName("reSummary");
  reSummary->setReadOnly(true);
  reSummary->setLineWrapMode(QTextEdit::NoWrap);
  bSaveProject = new QPushButton(page);
  bSaveProject->setObjectName("bSaveProject");
  // The button triggers the action, so saving from the summary page takes the same guarded path as
  // the menu. Its caption is not bound to the action and is copied in InitProjectCommands and
  // UpdateActions.
  connect(bSaveProject, &QPushButton::clicked, aSaveProject, &QAction::trigger);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(bSaveProject);
  layout->addWidget(label);
  layout->addWidget(reSummary, 1);
  layout->addLayout(row);
  return page;
}

// Holds nothing but an empty vertical layout, reachable through the widget's layout(), so content
// can be added later without creating one.
QWidget* TfmBaseWizard::MakeFinishPage() {
  auto* page = new QWidget;
  page->setObjectName(kFinishPage);
  new QVBoxLayout(page);
  return page;
}

// Adds the page to the model and to the stack at the same index, the pairing that PageWidget,
// StateChanged and the language handler depend on. Pages must not be added to one side alone.
void TfmBaseWizard::InsertPage(int index, std::unique_ptr<TWizardPageModel> page, QWidget* widget) {
  // Caption and name have to be read before the move below, which leaves the page pointer null.
  widget->setProperty("Caption", Q(page->Caption));
  if (widget->objectName().isEmpty()) widget->setObjectName(Q(page->Name()));
  FModel->InsertPage(index, std::move(page));
  pcWizard->insertWidget(index, widget);
}

// Gives null for a name the model does not know.
QWidget* TfmBaseWizard::PageWidget(const std::string& name) const {
  const int index = FModel->IndexOfPage(name);
  return index >= 0 ? pcWizard->widget(index) : nullptr;
}

// Writes the caption to the model and to the widget property. If the model alone were changed, the
// next language change would overwrite it with the old property value. An unknown name is ignored.
void TfmBaseWizard::SetPageCaption(const std::string& name, const QString& caption) {
  const int index = FModel->IndexOfPage(name);
  if (index < 0) return;
  FModel->Page(index).Caption = caption.toStdString();
  pcWizard->widget(index)->setProperty("Caption", caption);
  if (index == FModel->ActiveIndex()) StateChanged();
}

// The three base pages take the indexes 0, 1 and 2. The tsWelcome, tsSummary and tsFinish pointers
// are looked up by name afterwards, so they stay valid when pages inserted later shift the
// indexes.
void TfmBaseWizard::InitPages() {
  InsertPage(0, std::make_unique<TWizardPageModel>(kWelcomePage, "Welcome"), MakeWelcomePage());
  InsertPage(1, std::make_unique<TSummaryPage>([this] { BuildSummary(); }), MakeSummaryPage());
  InsertPage(2, std::make_unique<TWizardPageModel>(kFinishPage, "Finish"), MakeFinishPage());
  tsWelcome = PageWidget(kWelcomePage);
  tsSummary = PageWidget(kSummaryPage);
  tsFinish = PageWidget(kFinishPage);
}

// The order matters. The pages must exist before FillWelcomePage and InitProjectCommands touch
// their labels and buttons, and StateChanged must set the header's visibility before
// FitWindowToPages reads it.
void TfmBaseWizard::FormCreate() {
  FModel->CreateObjects(*this);
  InitPages();
  FModel->InitPages();
  FModel->LoadOptionsGuarded();
  FillWelcomePage();
  InitProjectCommands();
  LoadLogo();
  SetHelpFile(Q(GetApplicationDir()) + "help/index.html");
  StateChanged();
  FitWindowToPages();
}

// Raises the minimum size to what the largest page needs, within the window's maximum. Pages
// needing 900 x 600 make both the minimum and the opening size 900 x 600; pages needing 700 x 560
// make the minimum 700 x 560 while the window opens at 774 x 582. A need of 1400 in width is cut
// to 1280.
void TfmBaseWizard::FitWindowToPages() {
  QSize least(652, 492);
  if (QLayout* frame = layout()) {
    // Makes the layout take in the texts and pages set since construction, so the minimum below is
    // current.
    frame->activate();
    QSize pages = frame->totalMinimumSize();
    // The welcome page shows no header; every other page has it above it.
    if (wipHeader->isHidden()) pages.rheight() += wipHeader->sizeHint().height();
    least = least.expandedTo(pages);
  }
  least = least.boundedTo(maximumSize());
  setMinimumSize(least);
  resize(QSize(774, 582).expandedTo(least));
}

void TfmBaseWizard::FillWelcomePage() {
  const TBaseAppConsts& consts = AppConsts();
  laWelcome->setText(Q(consts.GetProductTitle()));
  laCompanyHomePage->setText(Q(consts.GetCompanyClass().GetHomePage()));
  laProductHomePage->setText(Q(consts.GetHomePage()));
  laSupportCenter->setText(Q(consts.GetCompanyClass().GetHelpdeskPage()));
  // The link target is taken from the label's text, so the address shown is the address opened.
  for (TAPLinkLabel* link : {laCompanyHomePage, laProductHomePage, laSupportCenter}) link->URL = link->text();
  laVersion->setText(GetVersionText());
  // The web addresses are never translated.
  for (const char* name : {"laCompanyHomePage", "laProductHomePage", "laSupportCenter"})
    FormLocalizer()->Excluded.Add(name);
}

void TfmBaseWizard::InitProjectCommands() {
  setWindowTitle(Q(AppConsts().GetProductTitle()));
  const bool projects = AppConsts().SupportsProjects();
  // A submenu is hidden and disabled through its menuAction; hiding the QMenu itself would leave
  // its entry in the parent menu.
  for (QAction* a : {aSaveProject, aLoadProject, miRecentProjects->menuAction()}) {
    a->setVisible(projects);
    a->setEnabled(projects);
  }
  bSaveProject->setVisible(projects);
  bSaveProject->setText(aSaveProject->text());
}

void TfmBaseWizard::LoadLogo() {
  try {
    imLogo->setPixmap(WizardLogo(paLogo->width()));
  } catch (...) {
    // No logo: the panel stays plain.
  }
}

// The menu bar and the Options button stand in for each other, so exactly one of the two is
// switched on.
void TfmBaseWizard::SetMainMenuVisible(bool visible) {
  MainMenu->setVisible(visible);
  paOptions->setVisible(!visible);
}

// Carries the model's whole state over to the window. It can be called repeatedly, and Guarded
// calls it after each command.
void TfmBaseWizard::StateChanged() {
  const int active = FModel->ActiveIndex();
  // The range check skips the switch when the model has no active page or the stack does not hold
  // its widget yet.
  if (active >= 0 && active < pcWizard->count()) pcWizard->setCurrentIndex(active);
  wipHeader->setVisible(FModel->HeaderVisible());
  wipHeader->SetCaption(Q(FModel->HeaderCaption()));
  wipHeader->SetComment(Q(FModel->HeaderComment()));
  // Must be set before UpdateActions runs, which uses it to choose whose enabled state the Next
  // button shows.
  FNextIsFinish = FModel->NextIsFinish();
  bNext->setText(FNextIsFinish ? aFinish->text() : aNext->text());
  UpdateActions();
}

void TfmBaseWizard::UpdateActions() {
  // The timer starts in the constructor, so a tick can arrive before FormCreate has added pages,
  // when bSaveProject does not exist yet.
  if (FModel->PageCount() == 0) return;
  aBack->setEnabled(FModel->BackEnabled());
  aFinish->setEnabled(FModel->FinishEnabled());
  aNext->setEnabled(FModel->CanGoNext() && !FModel->Loading());
  bBack->setEnabled(aBack->isEnabled());
  bNext->setEnabled(FNextIsFinish ? aFinish->isEnabled() : aNext->isEnabled());
  const bool menus = FModel->MenusEnabled();
  for (QMenu* m : {miFile, miProjects, miOptions, miHelp}) m->menuAction()->setEnabled(menus);
  bOptions->setEnabled(menus);
  // Copied again on each run, so the button follows when the action's text changes, for instance
  // by translation.
  bSaveProject->setText(aSaveProject->text());
}

void TfmBaseWizard::FillRecentProjects() {
  miRecentProjects->clear();
  const TStringList& recent = FModel->Options().RecentProjects();
  // Lists at most 20 files. The first file, say a.xml, gets the text "&1 a.xml" and the object
  // name mruRecentProject0: the shown number counts from 1, the name from 0.
  for (int i = 0; i < recent.Count() && i < 20; ++i) {
    // A copy, which the click handler captures by value, so the entry keeps its file even if the
    // recent list changes later.
    const std::string file = recent[i];
    QAction* entry = miRecentProjects->addAction(QString("&%1 %2").arg(i + 1).arg(Q(file)));
    entry->setObjectName(QString("mruRecentProject%1").arg(i));
    connect(entry, &QAction::triggered, this, [this, file] { Guarded([this, file] { FModel->LoadProject(file); }); });
  }
}

// Opens the menu above the button with right edges aligned, or to the right of the button when
// that would leave the screen's left side. With the button's lower right corner at (160, 600), a
// button height of 24 and a menu of 200 x 180, x would be -40 and becomes 160, while y is 600 - 24
// - 180 = 396.
void TfmBaseWizard::PopupOptionsMenu() {
  const QPoint corner = bOptions->mapToGlobal(QPoint(bOptions->width(), bOptions->height()));
  const QSize size = pmMainMenu->sizeHint();
  QPoint at(corner.x() - size.width(), corner.y() - bOptions->height() - size.height());
  if (at.x() < 0) at.setX(corner.x());
  pmMainMenu->popup(at);
}

// Runs a command from the event loop, where an exception must not escape into Qt. StateChanged
// follows success, abort and error alike, because a command that failed halfway may already have
// changed the model.
void TfmBaseWizard::Guarded(const std::function<void()>& command) {
  try {
    command();
  } catch (const EAbort&) {
    // A user abort ends the command without a message.
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
  }
  StateChanged();
}

// ---- IWizardHost ----

void TfmBaseWizard::ShowWarning(const std::string& text) {
  ShowWarningMessage(Q(text));
}
void TfmBaseWizard::ShowError(const std::string& text) {
  ShowErrorMessage(Q(text));
}

bool TfmBaseWizard::AskGotoPage(const std::string& fileName, const std::vector<TGotoPageEntry>& entries, int& entry,
                                bool& dontShowAgain) {
  TfmGotoWizardPage dialog(this);
  return dialog.Execute(fileName, entries, entry, dontShowAgain);
}

bool TfmBaseWizard::AskSelectProject(const TStringList& recent, std::string& fileName, bool& dontShowAgain,
                                     bool& browse) {
  return ShowSelectProjectDialog(FModel->ClassFactory(), recent, fileName, dontShowAgain, browse, this);
}

std::optional<std::string> TfmBaseWizard::AskProjectFileToLoad() {
  TFileDialogRequest request = ProjectFileRequest(false);
  request.InitialDir = Q(ExtractFileDir(FModel->GetDefaultProjectFileName()));
  const std::optional<QString> file = DialogService().OpenFileName(this, request);
  // An empty result tells the model that the user cancelled.
  if (!file) return std::nullopt;
  return file->toStdString();
}

std::optional<std::string> TfmBaseWizard::AskProjectFileToSave(const std::string& proposed) {
  TFileDialogRequest request = ProjectFileRequest(true);
  request.FileName = Q(proposed);
  request.InitialDir = Q(ExtractFileDir(proposed));
  const std::optional<QString> file = DialogService().SaveFileName(this, request);
  if (!file) return std::nullopt;
  // The dialog may return a name typed without an extension, so the request's default one is
  // applied here as well.
  return WithDefaultExtension(*file, request.DefaultExt).toStdString();
}

TSaveProjectLinks TfmBaseWizard::SaveProjectLinks() const {
  return DefaultSaveProjectLinks();
}

bool TfmBaseWizard::OfferSaveProjectDialog(std::string& fileName, const std::function<bool(const std::string&)>& save) {
  return ShowSaveProjectDialog(fileName, FModel->Options(), save, SaveProjectLinks(), this);
}

bool TfmBaseWizard::ConfirmQuit(const std::string& text, const std::string& checkText, bool& checked) {
  // Any result other than Yes counts as a refusal to quit. The state of the check box comes back
  // through checked.
  return ShowMessageCheckDlg(Q(text), TDialogKind::dkConfirmation, mbYesNo, Q(checkText), checked) == mrYes;
}

void TfmBaseWizard::ProcessMessages() {
  // Delivers waiting clicks and timer ticks while a model command is still running, so handlers of
  // this window can run before that command returns.
  QApplication::processEvents();
}
void TfmBaseWizard::SetPagesVisible(bool visible) {
  pcWizard->setVisible(visible);
}

// ---- summary ----

void TfmBaseWizard::AddHeader(const std::string& text) {
  QTextCursor cursor(reSummary->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(palette().color(QPalette::Text));
  // The first block break ends the previous line and the second leaves a blank line between
  // sections. A header "A", a line "x" and a header "B" give four lines: A, the indented x, an
  // empty one, B. An empty document already has its first block, so nothing is inserted there.
  if (!reSummary->document()->isEmpty()) {
    cursor.insertBlock();
    cursor.insertBlock();
  }
  cursor.insertText(Q(text), bold);
}

void TfmBaseWizard::AddLine(const std::string& text) {
  QTextCursor cursor(reSummary->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat plain;
  plain.setFontWeight(QFont::Normal);
  plain.setForeground(palette().color(QPalette::Text));
  if (!reSummary->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText("    " + Q(text), plain);
}

// Rebuilds the text from nothing each time; the model calls back into AddHeader and AddLine.
void TfmBaseWizard::BuildSummary() {
  reSummary->setUpdatesEnabled(false);
  reSummary->clear();
  try {
    FModel->BuildSummary(*this);
  } catch (...) {
    // Updates must be switched on again before the exception leaves, or the summary would stay
    // unpainted.
    reSummary->setUpdatesEnabled(true);
    throw;
  }
  reSummary->setUpdatesEnabled(true);
}

int TfmBaseWizard::GetHelpContext() const {
  // A context of zero means the page has none, and the window's own is used.
  if (const int context = GetHelpContextOf(pcWizard->currentWidget())) return context;
  return GetHelpContextOf(this);
}

// ---- events ----

bool TfmBaseWizard::event(QEvent* event) {
  if (event->type() == TStartActionEvent::EventType()) {
    const int action = static_cast<TStartActionEvent*>(event)->Action;
    // Runs from the event queue, outside showEvent, so dialogs opened by the action appear once
    // showing the window has finished.
    Guarded([this, action] { FModel->HandleStartAction(action); });
    return true;
  }
  return TfmBase::event(event);
}

void TfmBaseWizard::showEvent(QShowEvent* event) {
  TfmBase::showEvent(event);
  // A window can be shown more than once, for instance after being hidden; the start action
  // belongs to the first time.
  if (FShown) return;
  FShown = true;
  int action = 0;
  try {
    action = FModel->StartAction(FArguments);
  } catch (const std::exception& e) {
    ShowErrorMessage(Q(e.what()));
  }
  // An action of 0 means nothing to do, which is also the outcome when StartAction threw. The
  // event must be allocated with new, as postEvent takes ownership of it.
  if (action) QCoreApplication::postEvent(this, new TStartActionEvent(action));
}

// The Exit action, the Exit button, the title bar and reject all end here, so the model's
// CloseQuery is asked whichever way the user leaves.
void TfmBaseWizard::closeEvent(QCloseEvent* event) {
  bool allowed = true;
  try {
    allowed = FModel->CloseQuery();
  } catch (const std::exception& e) {
    // The options could not be written: say so, and close anyway.
    ShowErrorMessage(Q(e.what()));
  }
  if (allowed)
    event->accept();
  else
    event->ignore();
}

// A plain QDialog rejection, as by the Escape key, hides the dialog without a close event and
// would bypass CloseQuery; close() sends it through closeEvent.
void TfmBaseWizard::reject() {
  close();
}

bool TfmBaseWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == paButtons && event->type() == QEvent::MouseButtonDblClick) {
    Guarded([] { throw Exception("Exception for error report testing!"); });
    return true;
  }
  return TfmBase::eventFilter(watched, event);
}
