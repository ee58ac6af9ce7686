/*
 * Builds the about box in code: a head row with icon and title, a grid with the version and two
 * web links, and an OK button below. The texts come from the program's constants and version
 * functions, so nothing product-specific is fixed here. The controls are children of the dialog,
 * which frees them. The translation exclusions are registered in the constructor, before the base
 * class binds the localizer on first show.
 */
#include "AboutF.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "APLinkLabel.h"
#include "BaseAppConsts.h"
#include "DialogService.h"
#include "ProgramIcon.h"
#include "ProgramVersion.h"
#include "QFormLocal.h"
#include "TextFunx.h"

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A sunken horizontal line. The name becomes its object name, and the parent owns it.
QFrame* Bevel(QWidget* parent, const char* name) {
  auto* bevel = new QFrame(parent);
  bevel->setObjectName(name);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  return bevel;
}
}  // namespace

QString GetVersionText() {
  return Q(GetProgramVersionText());
}

TfmAbout::TfmAbout(QWidget* parent) : TfmBase(parent) {
  setObjectName("fmAbout");
  // Replaces the default flags, leaving a title bar with a close button and no minimize or
  // maximize buttons.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  const TBaseAppConsts& consts = AppConsts();
  setWindowTitle(Q(NamedTextFmt("sAboutFmt", "About %s", consts.GetProductTitle())));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 8, 8);
  auto* head = new QHBoxLayout;
  imAppIcon = new QLabel(this);
  imAppIcon->setObjectName("imAppIcon");
  imAppIcon->setPixmap(ProgramIconPixmap(32));
  imAppIcon->setFixedSize(32, 32);
  laAppName = new QLabel(Q(consts.GetProductTitle()), this);
  laAppName->setObjectName("laAppName");
  QFont big = laAppName->font();
  big.setBold(true);
  // Set in pixels, so the title keeps its proportion to the 32-pixel icon beside it.
  big.setPixelSize(19);
  laAppName->setFont(big);
  head->addWidget(imAppIcon);
  head->addSpacing(16);
  head->addWidget(laAppName, 1);
  layout->addLayout(head);
  layout->addSpacing(12);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setColumnMinimumWidth(0, 120);
  auto* laVersionHint = new QLabel("Version:", this);
  laVersionHint->setObjectName("laVersionHint");
  laVersion = new QLabel(GetVersionText(), this);
  laVersion->setObjectName("laVersion");
  auto* laCompanyHomePageHint = new QLabel("Company Web Site:", this);
  laCompanyHomePageHint->setObjectName("laCompanyHomePageHint");
  laCompanyHomePage = new TAPLinkLabel(this);
  laCompanyHomePage->setObjectName("laCompanyHomePage");
  laCompanyHomePage->setText(Q(consts.GetCompanyClass().GetHomePage()));
  // The address is taken from the label's text, so what the user reads is what a click opens.
  // Changing the text later does not change the URL.
  laCompanyHomePage->URL = laCompanyHomePage->text();
  TQFormLocalizer::SetHint(laCompanyHomePage, "Click here if you want to know more about our products");
  auto* laProductHomePageHint = new QLabel("Product Home Page:", this);
  laProductHomePageHint->setObjectName("laProductHomePageHint");
  laProductHomePage = new TAPLinkLabel(this);
  laProductHomePage->setObjectName("laProductHomePage");
  laProductHomePage->setText(Q(consts.GetHomePage()));
  laProductHomePage->URL = laProductHomePage->text();
  TQFormLocalizer::SetHint(laProductHomePage, "Click here to download the latest version");
  grid->addWidget(laVersionHint, 0, 0);
  grid->addWidget(laVersion, 0, 1);
  grid->addWidget(laCompanyHomePageHint, 1, 0);
  grid->addWidget(laCompanyHomePage, 1, 1);
  grid->addWidget(laProductHomePageHint, 2, 0);
  grid->addWidget(laProductHomePage, 2, 1);
  layout->addLayout(grid);
  layout->addWidget(Bevel(this, "blTop"));
  // Takes up the spare height, so the lower line and the OK button stay at the bottom when the
  // dialog grows.
  layout->addStretch(1);
  layout->addWidget(Bevel(this, "blBottom"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  bOK = new QPushButton("&OK", this);
  bOK->setObjectName("bOK");
  bOK->setDefault(true);
  buttons->addWidget(bOK);
  layout->addLayout(buttons);
  // Result 1 is also what the reject override gives, so callers can't tell OK from Esc.
  connect(bOK, &QPushButton::clicked, this, [this] { done(1); });
  // The web addresses are never translated.
  FormLocalizer()->Excluded.Add("laCompanyHomePage");
  // Both entries must match the object names given to the link labels above; rename them together.
  FormLocalizer()->Excluded.Add("laProductHomePage");
  setMinimumSize(428, 231);
  // Takes the larger value for each dimension: a hint of 500 by 200 gives 500 by 231, so longer
  // translated or styled texts are not cut off at the start.
  resize(minimumSizeHint().expandedTo(QSize(428, 231)));
}

void ShowAboutBox(QWidget* parent) {
  // The dialog lives on the stack and is destroyed on return, so no pointer to it may be kept.
  TfmAbout about(parent);
  DialogService().Exec(about);
}
