#pragma once
// The one way the programs' forms open modal windows: their own dialogs, the message
// dialogs, file and folder dialogs, and addresses handed to the desktop's browser. Form
// code never calls QDialog::exec, QFileDialog or QDesktopServices itself; it asks the
// current service. The default service shows the real windows; a test installs its own
// service that answers them (GuiTestSupport.h), so nothing waits for a person.
// UI thread only.
#include <QString>
#include <optional>

class QDialog;
class QWidget;

// What a file dialog shows. Filters are written in the Windows form the forms carry:
// "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*".
struct TFileDialogRequest {
  QString Title;
  QString Filter;
  QString DefaultExt;           // with or without the leading ".", added to a name without extension
  QString FileName;             // the proposed file (may include its folder)
  QString InitialDir;           // used when FileName has no folder
  bool OverwritePrompt = true;  // save dialogs ask before replacing a file
};

class TDialogService {
 public:
  virtual ~TDialogService() = default;
  // Runs the dialog modally and returns its result code.
  virtual int Exec(QDialog& dialog) = 0;
  // The chosen file; nullopt when the user cancelled.
  virtual std::optional<QString> OpenFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  virtual std::optional<QString> ExistingDirectory(QWidget* parent, const QString& title,
                                                   const QString& initialDir) = 0;
  // Hands a web or mail address to the desktop; false when that failed.
  virtual bool OpenUrl(const QString& url) = 0;
};

// The current service: the one installed with SetDialogService, else the default one.
TDialogService& DialogService();
// Installs a service (not owned; nullptr restores the default) and returns the previous one.
TDialogService* SetDialogService(TDialogService* service);

// The Qt form of a Windows filter: "SQL Files (*.sql)|*.sql|All Files (*.*)|*.*" gives
// "SQL Files (*.sql);;All Files (*)". A description without its pattern in brackets gets it.
QString QtFileFilter(const QString& windowsFilter);
// The file name with the default extension added when its name has none.
QString WithDefaultExtension(const QString& fileName, const QString& defaultExt);
