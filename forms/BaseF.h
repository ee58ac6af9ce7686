#pragma once
// The bases of the program's windows: TfmBase (every window: F1 help, the form localizer
// bound to the program's language source when first shown), TfmBaseDialog (modal dialogs
// with OK and Cancel at the bottom) and TBaseFrame (the pages' frames, which get the
// wizard's toolbar manager). Help is a folder of HTML pages beside the program, opened in
// the desktop's browser; without it F1 does nothing. UI thread only.
#include <QDialog>
#include <QString>
#include <QWidget>

class QAction;
class QFrame;
class QPushButton;
class TBarManager;
class TQFormLocalizer;

// A window that decides its own help context.
class IHelpContextProvider {
 public:
  virtual ~IHelpContextProvider() = default;
  virtual int GetHelpContext() const = 0;
};

void SetHelpContext(QWidget* widget, int context);
int GetHelpContextOf(const QWidget* widget);
// The main help page (Application.HelpFile); the context pages lie beside it.
void SetHelpFile(const QString& file);
QString HelpFile();
// context > 0: "<context>.html" beside the help file when it exists, else the help file;
// nothing at all when the help file is missing.
void ShowHelpContext(int context);

class TfmBase : public QDialog {
  Q_OBJECT
 public:
  explicit TfmBase(QWidget* parent = nullptr);
  ~TfmBase() override;

  TQFormLocalizer* FormLocalizer() const { return FFormLocalizer; }
  // The help context: the form's own provider, else the first non-zero context from the
  // focused control up through its parents, else the form's.
  void ShowHelp();
  int HelpContextToShow() const;

  QAction* aShowHelp;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TQFormLocalizer* FFormLocalizer;
  bool FLocalizerBound = false;
};

class TfmBaseDialog : public TfmBase {
  Q_OBJECT
 public:
  explicit TfmBaseDialog(QWidget* parent = nullptr);

  QWidget* paDialog;   // the client area
  QWidget* paButtons;  // the bottom panel
  QPushButton* bOk;
  QPushButton* bCancel;
  QAction* aOK;

 protected:
  // OK: closes the dialog with result 1 when CloseQueryOk allows it.
  virtual void OkExecute();
  virtual bool CloseQueryOk() { return true; }
  // Esc, Cancel and the close box: result 2.
  void reject() override;
};

class TBaseFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TBaseFrame(QWidget* parent = nullptr);
  // The wizard hands its toolbar manager to every frame it hosts.
  virtual void SetBarManager(TBarManager* manager) { FBarManager = manager; }
  TBarManager* BarManager() const { return FBarManager; }

 private:
  TBarManager* FBarManager = nullptr;
};
