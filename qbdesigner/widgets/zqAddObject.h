#pragma once
// TzqAddObjectForm: the "Add new object" dialog of a query builder: four pages list the
// tables, views, procedures and synonyms of the catalogue, a combo filters them by database
// and schema, and "Add Object" adds every selected object of the page to the active union
// member (TzqAddObjectModel does the work). The dialog stays open after adding, so several
// objects can be added in turn. One dialog per query builder widget, made on first use and
// kept as its child; every showing refills the combo and the lists. Its size, pages, list
// style and pictures follow the builder's add-object options. UI thread only.
#include <QDialog>
#include <memory>

#include "zqAddObjectModel.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class TzqQBLocalizerForm;
class TzqQueryBuilder;
class TzqMetadataContainer;

class TzqAddObjectForm : public QDialog {
  Q_OBJECT
 public:
  TzqAddObjectForm(TzqQueryBuilder& builder, TzqMetadataContainer& container, QWidget* parent = nullptr);
  ~TzqAddObjectForm() override;
  TzqAddObjectModel& Model() const { return *FModel; }

  // Modal or not, as the options say; each showing refills the combo and the lists.
  int ShowModal();
  void ShowNonModal();
  void ApplyFormOptions();
  void FillSchemas();
  void FillObjectLists();
  // The page of the shown tab; -1 when none.
  int ActivePage() const;
  QListWidget* List(TzqAddObjectModel::TPage page) const { return FLists[page]; }
  void UpdateAddButton();
  // Adds the selected items of the active page.
  void AddSelected();

  QWidget *pTop, *pBottom;
  QLabel *lInstruction, *lFilterBySchema;
  QComboBox* cbSchemas;
  QTabWidget* pcObjects;
  QWidget* Tabs[TzqAddObjectModel::kPageCount];
  QPushButton *bAdd, *bClose;
  TzqQBLocalizerForm* Localizer;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void Localize();
  void Detach();
  TzqQueryBuilder& FBuilder;
  std::unique_ptr<TzqAddObjectModel> FModel;
  QListWidget* FLists[TzqAddObjectModel::kPageCount];
  int FOptionsSlot = -1;
  bool FFilling = false;
  bool FAttached = true;
};

// Shows the dialog of the builder widget (made on first use).
class TzqQueryBuilderWidget;
void ShowAddObjectForm(TzqQueryBuilderWidget& builder);
