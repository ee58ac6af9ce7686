/*
 * Shows the metadata objects on up to four tabs and adds the selected ones to the query. The model
 * supplies the schema rows and the entries of each page, the widgets mirror them row for row, and
 * a selection goes back to the model as row numbers. Showing the dialog applies the options, fills
 * the schemas and then fills the lists; this order matters because the lists depend on the chosen
 * schema. FFilling silences the signal handlers during refills, and FAttached tells whether the
 * builder's options may still be touched.
 */
#include "zqAddObject.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "DialogService.h"
#include "zqMetadataContainer.h"
#include "zqQBDialogHelpers.h"
#include "zqQBLocalizerForm.h"
#include "zqQBOptions.h"
#include "zqQBQuery.h"
#include "zqQueryBuilder.h"

namespace {

struct TPageText {
  const char* Name;
  const char* Caption;
  const char* List;
};
// Indexed by the model's page number, as are Tabs and FLists, so the order must match
// TzqAddObjectModel::TPage. Name serves both as the tab's object name and as part of its localizer
// key.
constexpr TPageText kPages[] = {{"tsTables", "Tables", "lTables"},
                                {"tsViews", "Views", "lViews"},
                                {"tsProcedures", "Procedures", "lProcedures"},
                                {"tsSynonyms", "Synonyms", "lSynonyms"}};

QListView::ViewMode ModeOf(TViewStyle style) {
  return style == TViewStyle::vsIcon ? QListView::IconMode : QListView::ListMode;
}

const TzqImages* ImagesOf(TzqQueryBuilder& builder, bool large) {
  TzqAddObjectFormOptions& o = builder.AddObjectFormOptions();
  // A list set in the options comes before the builder widget's images; with neither, the result
  // is null and the callers show no icon. The cast is unchecked, so the options may hold only a
  // TzqImages here.
  if (auto* own = static_cast<const TzqImages*>(large ? o.ImageListLarge() : o.ImageListSmall())) return own;
  TzqQueryBuilderWidget* w = TzqQueryBuilderWidget::Of(&builder);
  return w ? w->Images() : nullptr;
}

QIcon IconOf(TzqQueryBuilder& builder, int page) {
  const TzqImages* images = ImagesOf(builder, false);
  // A negative index means that the page has no icon.
  int index = builder.AddObjectFormOptions().ImageIndex(page);
  return images && index >= 0 ? QIcon(images->Get(index)) : QIcon();
}

}  // namespace

TzqAddObjectForm::TzqAddObjectForm(TzqQueryBuilder& builder, TzqMetadataContainer& container, QWidget* parent)
    : QDialog(parent), FBuilder(builder), FModel(std::make_unique<TzqAddObjectModel>(builder, container)) {
  setObjectName("TzqAddObjectForm");
  setWindowTitle("Add new object");
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  pTop = new QWidget(this);
  pTop->setObjectName("pTop");
  auto* top = new QVBoxLayout(pTop);
  top->setContentsMargins(0, 0, 0, 4);
  lInstruction =
      new QLabel("Select an object and press the \"Add Object\" button to add new object to the query", pTop);
  lInstruction->setObjectName("lInstruction");
  lInstruction->setWordWrap(true);
  auto* filter = new QHBoxLayout();
  lFilterBySchema = new QLabel("Filter objects by Schema name:", pTop);
  lFilterBySchema->setObjectName("lFilterBySchema");
  cbSchemas = new QComboBox(pTop);
  cbSchemas->setObjectName("cbSchemas");
  cbSchemas->setEditable(false);
  filter->addWidget(lFilterBySchema);
  filter->addWidget(cbSchemas, 1);
  top->addWidget(lInstruction);
  top->addLayout(filter);
  pcObjects = new QTabWidget(this);
  pcObjects->setObjectName("pcObjects");
  for (int p = 0; p < TzqAddObjectModel::kPageCount; ++p) {
    Tabs[p] = new QWidget(pcObjects);
    Tabs[p]->setObjectName(kPages[p].Name);
    auto* tab = new QVBoxLayout(Tabs[p]);
    tab->setContentsMargins(0, 0, 0, 0);
    FLists[p] = new QListWidget(Tabs[p]);
    FLists[p]->setObjectName(kPages[p].List);
    // Tables and views can be added several at a time, procedures and synonyms one by one.
    FLists[p]->setSelectionMode(p <= TzqAddObjectModel::pgViews ? QAbstractItemView::ExtendedSelection
                                                                : QAbstractItemView::SingleSelection);
    FLists[p]->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tab->addWidget(FLists[p]);
    // Clearing a list can change its selection too; during a refill that is ignored, and
    // FillObjectLists updates the button once at the end.
    connect(FLists[p], &QListWidget::itemSelectionChanged, this, [this] {
      if (!FFilling) UpdateAddButton();
    });
    connect(FLists[p], &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
      if (QListWidget* list = ActivePage() >= 0 ? FLists[ActivePage()] : nullptr; list && list->currentItem())
        AddSelected();
    });
  }
  pBottom = new QWidget(this);
  pBottom->setObjectName("pBottom");
  auto* bottom = new QHBoxLayout(pBottom);
  bottom->setContentsMargins(0, 4, 0, 0);
  bAdd = new QPushButton("&Add Object", pBottom);
  bAdd->setObjectName("bAdd");
  bAdd->setFixedWidth(120);
  bAdd->setEnabled(false);
  bClose = new QPushButton("Close", pBottom);
  bClose->setObjectName("bClose");
  // Enter closes the dialog and does not add the selection.
  bClose->setDefault(true);
  bottom->addStretch();
  bottom->addWidget(bAdd);
  bottom->addWidget(bClose);
  layout->addWidget(pTop);
  layout->addWidget(pcObjects, 1);
  layout->addWidget(pBottom);
  connect(bAdd, &QPushButton::clicked, this, &TzqAddObjectForm::AddSelected);
  connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
  // Each page has its own selection, so the button is checked again when another page comes to the
  // front.
  connect(pcObjects, &QTabWidget::currentChanged, this, [this] { UpdateAddButton(); });
  // Reacts to the user's choice only, since FillSchemas also moves the index. The model must know
  // the new row before the lists are refilled from it.
  connect(cbSchemas, &QComboBox::currentIndexChanged, this, [this](int row) {
    if (FFilling) return;
    FModel->SelectSchemaRow(row);
    FillObjectLists();
  });

  Localizer = new TzqQBLocalizerForm(this);
  Localizer->Properties.SetCommaText(
      "Caption,pTop.lInstruction.Caption,pTop.lFilterBySchema.Caption,pBottom.bAdd.Caption,pBottom.bClose.Caption");
  Localizer->Loaded();
  Localizer->AddLocalizeHandler([this](TzqQBLocalizerBase*) { Localize(); });
  // Must come before ApplyFormOptions, which builds the tabs from the caption property set here.
  Localize();

  ApplyFormOptions();
  pcObjects->setCurrentIndex(0);
  TzqAddObjectFormOptions& options = FBuilder.AddObjectFormOptions();
  // Lets the options ask for the live size of the dialog. It captures this, so Detach has to clear
  // it before the dialog goes.
  options.DialogSize = [this](int& w, int& h) {
    w = width();
    h = height();
    return true;
  };
  FOptionsSlot = options.AddChangeListener([this](TzqUpdatablePersistent*) { ApplyFormOptions(); });
  // The builder may go before the dialog (its widget frees its children last): the dialog
  // lets go of the options when the builder's main query goes, which is while they still exist.
  FBuilder.Query()->DestroyEvent().Add(this, [this](void*) { Detach(); });
}

TzqAddObjectForm::~TzqAddObjectForm() {
  // Once detached, the builder may be gone, so FBuilder is used only while still attached.
  if (FAttached) {
    FBuilder.Query()->DestroyEvent().Remove(this);
    Detach();
  }
}

void TzqAddObjectForm::Detach() {
  // Reached both from the query's destroy event and from the destructor; the flag makes the second
  // call do nothing.
  if (!FAttached) return;
  FAttached = false;
  TzqAddObjectFormOptions& options = FBuilder.AddObjectFormOptions();
  options.DialogSize = nullptr;
  options.RemoveChangeListener(FOptionsSlot);
}

// The pages' captions are not reached by the form localizer's walk: set from its section.
void TzqAddObjectForm::Localize() {
  for (int p = 0; p < TzqAddObjectModel::kPageCount; ++p) {
    // The first page, for example, looks up "pcObjects.tsTables.Caption" and falls back to
    // "Tables".
    const std::string key = std::string("pcObjects.") + kPages[p].Name + ".Caption";
    const QString caption = QString::fromStdString(Localizer->GetString(key, kPages[p].Caption));
    int at = pcObjects->indexOf(Tabs[p]);
    if (at >= 0) pcObjects->setTabText(at, caption);
    // Stored for hidden pages too: they have no tab to rename now, but get this caption when
    // ApplyFormOptions adds them back.
    Tabs[p]->setProperty("caption", caption);
  }
}

void TzqAddObjectForm::ApplyFormOptions() {
  TzqAddObjectFormOptions& o = FBuilder.AddObjectFormOptions();
  const TzqAddObjectSizeConstraints& c = o.Constraints();
  setMinimumSize(c.MinWidth(), c.MinHeight());
  // A maximum of 0 or less means no limit. The limits are set before the resize, so Qt holds the
  // new size within them.
  setMaximumSize(c.MaxWidth() > 0 ? c.MaxWidth() : QWIDGETSIZE_MAX,
                 c.MaxHeight() > 0 ? c.MaxHeight() : QWIDGETSIZE_MAX);
  resize(o.Width(), o.Height());
  const TzqImages* small = ImagesOf(FBuilder, false);
  const TzqImages* large = ImagesOf(FBuilder, true);
  // Removing and adding tabs changes the current page several times; blocking keeps those passing
  // states from the currentChanged handler.
  const QSignalBlocker block(pcObjects);
  QWidget* current = pcObjects->currentWidget();
  // QTabWidget::clear takes the pages out without deleting them, so the lists keep their rows and
  // can be added again.
  pcObjects->clear();
  for (int p = 0; p < TzqAddObjectModel::kPageCount; ++p) {
    if (!o.PageVisible(p)) continue;
    pcObjects->addTab(Tabs[p], IconOf(FBuilder, p), Tabs[p]->property("caption").toString());
    QListWidget* list = FLists[p];
    list->setViewMode(ModeOf(o.ListViewStyle()));
    const TzqImages* images = o.ListViewStyle() == TViewStyle::vsIcon ? large : small;
    if (images) list->setIconSize(QSize(images->Size(), images->Size()));
    for (int i = 0; i < list->count(); ++i) list->item(i)->setIcon(IconOf(FBuilder, p));
  }
  // Stays on the page that was open if it is still visible, else goes to the first tab.
  int at = current ? pcObjects->indexOf(current) : -1;
  pcObjects->setCurrentIndex(at >= 0 ? at : 0);
}

void TzqAddObjectForm::FillSchemas() {
  // Clearing, adding and selecting rows all emit currentIndexChanged, which would otherwise refill
  // the lists while the combo box is half built.
  FFilling = true;
  FModel->FillSchemas();
  cbSchemas->clear();
  for (const std::string& row : FModel->SchemaRows()) cbSchemas->addItem(QString::fromStdString(row));
  cbSchemas->setEnabled(FModel->SchemaComboEnabled());
  cbSchemas->setCurrentIndex(FModel->SelectedSchemaRow());
  FFilling = false;
}

void TzqAddObjectForm::FillObjectLists() {
  FFilling = true;
  FModel->FillObjectLists();
  for (int p = 0; p < TzqAddObjectModel::kPageCount; ++p) {
    QListWidget* list = FLists[p];
    list->clear();
    if (!FModel->PageVisible(static_cast<TzqAddObjectModel::TPage>(p))) continue;
    // Rows are appended in the model's order, so row i of the list is entry i of the page.
    // AddSelected relies on this; sorting the widget would add the wrong objects.
    for (const auto& e : FModel->Entries(static_cast<TzqAddObjectModel::TPage>(p)))
      new QListWidgetItem(IconOf(FBuilder, p), QString::fromStdString(e.Caption), list);
  }
  FFilling = false;
  UpdateAddButton();
}

int TzqAddObjectForm::ActivePage() const {
  for (int p = 0; p < TzqAddObjectModel::kPageCount; ++p)
    if (pcObjects->currentWidget() == Tabs[p]) return p;
  // No tab is current when every page is hidden; the callers then disable the button or do
  // nothing.
  return -1;
}

void TzqAddObjectForm::UpdateAddButton() {
  int page = ActivePage();
  bAdd->setEnabled(page >= 0 && !FLists[page]->selectedItems().isEmpty());
}

void TzqAddObjectForm::AddSelected() {
  int page = ActivePage();
  if (page < 0) return;
  std::vector<int> chosen;
  QListWidget* list = FLists[page];
  // Collected from top to bottom, so the objects are passed in list order and not in the order
  // they were clicked.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) chosen.push_back(i);
  RunShowingErrors([&] { FModel->Add(static_cast<TzqAddObjectModel::TPage>(page), chosen); });
}

int TzqAddObjectForm::ShowModal() {
  ApplyFormOptions();
  FillSchemas();
  FillObjectLists();
  return DialogService().Exec(*this);
}

void TzqAddObjectForm::ShowNonModal() {
  ApplyFormOptions();
  FillSchemas();
  FillObjectLists();
  show();
  // The dialog may already be open behind another window.
  raise();
}

void TzqAddObjectForm::hideEvent(QHideEvent* event) {
  // After Detach the options may no longer exist, so the size is not saved.
  if (!FAttached) {
    QDialog::hideEvent(event);
    return;
  }
  TzqAddObjectFormOptions& o = FBuilder.AddObjectFormOptions();
  // Groups the two setters. If the change listener ran between them, ApplyFormOptions would resize
  // the dialog to the old height, and height() would then return that instead of the user's.
  o.BeginUpdate();
  o.SetWidth(width());
  o.SetHeight(height());
  o.EndUpdate();
  QDialog::hideEvent(event);
}

void ShowAddObjectForm(TzqQueryBuilderWidget& builder) {
  TzqQueryBuilder& qb = builder.Builder();
  if (!qb.MetadataContainer()) return;
  // One dialog per builder widget: an earlier one is found among the direct children and reused. A
  // new one gets the widget as its parent, which owns and frees it.
  auto* form = builder.findChild<TzqAddObjectForm*>(QString(), Qt::FindDirectChildrenOnly);
  if (!form) form = new TzqAddObjectForm(qb, *qb.MetadataContainer(), &builder);
  if (qb.AddObjectFormOptions().ShowAsModal())
    form->ShowModal();
  else
    form->ShowNonModal();
}
