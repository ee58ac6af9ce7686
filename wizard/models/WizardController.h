#pragma once
// TWizardController: the migration wizard's work when the user goes on, free of widgets. It
// connects the source and reads its catalogue (the names, then the fields, indexes, keys
// and foreign keys of the tables the extract filter lets through), drives a progress window
// of steps while it does, and puts what it found into the page models. The window hands it
// the wizard model and the page models and implements IWizardView: the progress windows,
// the questions and messages (through the dialog service), and showing the results. Tests
// implement the view without a screen. UI thread only; the view's ProcessMessages lets the
// window repaint and take a Stop between steps.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCoreDatabase;
class TConnectionTypePageModel;
class TDatabaseScriptPageModel;
class TDataOptionsPageModel;
class TExtractPageModel;
class TSourceDatabasePageModel;
class TTransferTypePageModel;
class TWizardModel;
struct TExtractFilter;

// A progress window of steps, driven by the codes of the progress protocol: 1 start (the
// number of steps), 2 a step done, 7 finished, 9 failed, 12 an error text, 15 the current
// task's state (then the next task), 16 an error row.
class IWizardProgress {
 public:
  virtual ~IWizardProgress() = default;
  // A task row; all rows come before code 1.
  virtual void AddTask(const std::string& name, int tag) = 0;
  virtual void Progress(int code, int64_t value = 0) = 0;
  virtual void ProgressText(int code, const std::string& text) = 0;
  // A text code without a text.
  virtual void ProgressNoText(int code) = 0;
  virtual void Show() = 0;
  // The user pressed Stop.
  virtual bool Stopping() const = 0;
  // Code-12 texts and error rows of this run.
  virtual int ErrorCount() const = 0;
  virtual int ErrorRowCount() const = 0;
  // Keeps the window until the user closes it.
  virtual void WaitForClose() = 0;
};

// The window side of the controller.
class IWizardView {
 public:
  virtual ~IWizardView() = default;
  virtual std::unique_ptr<IWizardProgress> OpenProgress() = 0;
  // A warning with Yes and No; true for Yes.
  virtual bool ConfirmWarning(const std::string& text) = 0;
  virtual void ShowInfo(const std::string& text) = 0;
  virtual void ShowWarning(const std::string& text) = 0;
  virtual void ShowError(const std::string& text) = 0;
  // Lets the windows repaint and take input.
  virtual void ProcessMessages() = 0;
  // The widgets' values into the page models the work reads (the extract filter, the data
  // options, the transfer type) before it changes them.
  virtual void ReadPages() = 0;
  // The source is connected and its names read: the extract page's schema list, the data
  // options' isolation levels and cursor, and the script file settings are new in their
  // page models.
  virtual void SourceConnected() = 0;
  // A loaded project chose the schema and isolation level on the pages that follow.
  virtual void ProjectSchemaApplied() = 0;
  // The catalogue's objects were read into the source: the objects page shows them.
  virtual void SourceObjectsRead(TCoreDatabase& source) = 0;
};

// How the connection test of the source page went.
struct TSourceConnectionTest {
  bool Connected = false;
  std::string Text;
};

// The page models the controller reads and fills (owned by the wizard model's page list).
struct TWizardControllerPages {
  TConnectionTypePageModel& ConnectionType;
  TSourceDatabasePageModel& SourceDatabase;
  TExtractPageModel& Extract;
  TTransferTypePageModel& TransferType;
  TDataOptionsPageModel& DataOptions;
  TDatabaseScriptPageModel& DatabaseScript;
};

class TWizardController {
 public:
  TWizardController(TWizardModel& model, TWizardControllerPages pages, IWizardView& view);

  // Next on the source database page. makeSource makes the source object of the chosen
  // type with the page's settings (null when there is none). A source connected under the
  // same settings stays; otherwise the new one is connected (ConnectSource) after the user
  // confirmed a provider that reads no keys. False keeps the page.
  bool ProcessSourceDatabase(const std::function<std::unique_ptr<TCoreDatabase>()>& makeSource);
  // Connects the model's source and reads its table names in a progress window of two
  // steps; a failure stays in the window until the user closes it. A source without tables
  // is said so and disconnected. True when the source is connected with tables.
  bool ConnectSource();
  // The connection test of the source page: connects and disconnects the database, and
  // says how it went (the window shows the text as information or as an error).
  static TSourceConnectionTest TestSourceConnection(TCoreDatabase& database);

  // Next on the extract page: when something before changed, the tables' details are read
  // anew (RefreshSourceObjects); a bad name mask is said and keeps the page.
  bool ProcessExtract();
  // Reads the fields, then (as the extract page asks) the indexes, the keys and the foreign
  // keys of the tables that pass the filter, dropping the others, in a progress window of
  // a step per stage; a warning of the reader is an error row of its table. A finished
  // window that reported errors is kept until the user closes it. True when the source's
  // objects were read.
  bool RefreshSourceObjects();
  // The tables of the source that pass the extract filter.
  int CountTablesToExtract() const;

 private:
  TExtractFilter ExtractFilter() const;
  void RefreshTableDetails(IWizardProgress& progress, int stage);

  TWizardModel& FModel;
  TWizardControllerPages FPages;
  IWizardView& FView;
};
