#pragma once
// The migration wizard's logic over the frame: the options object and the target-side
// objects made through the global engine (target model, data connection, schema
// convertor), the source database object once one is connected, the go-to-page list, the
// exit question, and the project mapping that the pages extend. TMyWizardModel is the
// MySQL program's model. UI thread only.
#include <memory>

#include "BaseWizardModel.h"

class TBaseEngine;
class TCoreDatabase;
class TCoreDBConvertor;
class TMetaDatabase;

// What the migration model asks of the window that holds its pages: the mode, the busy
// state, and the pages' share of projects and options.
class IMigrationPages {
 public:
  virtual ~IMigrationPages() = default;
  virtual bool IsDataOnlyMode() const = 0;
  virtual bool IsPagesBusy() const = 0;
  virtual void PagesToProject(TBaseProject& project) = 0;
  virtual void PagesFromProject(const TBaseProject& project) = 0;
  virtual void LoadPageOptions() = 0;
  virtual void SavePageOptions() = 0;
  // Finish: the migration run.
  virtual void RunImport() {}
  // Exit while the pages are busy: a data copy in progress asks as its Stop does and stops
  // at its next row on Yes; the window stays until the copy has ended.
  virtual void ExitWhileBusy() {}
};

class TWizardModel : public TBaseWizardModel {
 public:
  // Takes the global engine; raises Exception when the program made none.
  TWizardModel();
  // Over the given engine, which outlives the model.
  explicit TWizardModel(TBaseEngine& engine);
  ~TWizardModel() override;

  TBaseEngine& Engine() const { return *FEngine; }
  // The converted target schema, which also writes the database script.
  TMetaDatabase& TargetModel() const { return *FTargetModel; }
  // The connection the rows are copied through.
  TMetaDatabase& TargetConnection() const { return *FTargetConnection; }
  TCoreDBConvertor& Convertor() const { return *FConvertor; }
  // The source database object: none until one is connected.
  TCoreDatabase* SourceDatabase() const { return FSourceDatabase.get(); }
  // Replaces the source database object; the old one is disconnected and freed.
  void SetSourceDatabase(std::unique_ptr<TCoreDatabase> database);

  // The pages' project; a valid loaded project is the starting point, so that what no
  // page shows is saved as it was loaded.
  bool SaveToProject(TBaseProject& project) override;
  void LoadFromProject(const TBaseProject& project) override;
  // Data-only mode shows the steps without the pages it skips.
  int GetStepNumberOf(int pageIndex) const override;
  bool IsBusy() const override { return FPages && FPages->IsPagesBusy(); }
  void LoadOptions() override;
  void SaveOptions() override;
  // The window with the migration pages (set once they exist; not owned).
  void SetPages(IMigrationPages* pages) { FPages = pages; }
  // The source database, migration type, data tables, scripts, data options and summary
  // pages as steps of a data-only run, then "Start Migrate Immediately".
  void GetGotoPages(std::vector<TGotoPageEntry>& entries) const override;
  // Refused while the pages are busy (a data copy is asked to stop, as its Stop button
  // does); then the exit question when ConfirmExit is on; its check box switches it off.
  bool CanClose() override;
  void RunWizard() override {
    if (FPages) FPages->RunImport();
  }

 protected:
  std::unique_ptr<TBaseOptions> CreateOptions() override;

 private:
  TBaseEngine* FEngine;
  TMetaDatabase* FTargetModel;
  TMetaDatabase* FTargetConnection;
  std::unique_ptr<TCoreDBConvertor> FConvertor;
  std::unique_ptr<TCoreDatabase> FSourceDatabase;
  IMigrationPages* FPages = nullptr;
};

// Over the MySQL engine, made here when the program has not made it yet (InitMyEngine
// makes it once; the program frees it with DoneMyEngine after the model is gone).
class TMyWizardModel : public TWizardModel {
 public:
  TMyWizardModel();

 protected:
  std::unique_ptr<TBaseAppClassFactory> CreateClassFactory() override;
};
