/*
 * Builds a wizard window, puts four connection frames filled with example values on pages of their
 * own, and saves a picture of each state worth showing. The frames stay reachable through raw
 * pointers after they are handed to the form, so their state is changed between shots, and the
 * order of the statements decides what each picture shows. Dialogs come last: each is announced to
 * dialogs before the call that opens it.
 */
#include "ConnectFmScreenshots.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "AccessConnectFm.h"
#include "BaseOptions.h"
#include "ConnectEditors.h"
#include "ConnectionStringF.h"
#include "MyDBConnectFm.h"
#include "ODBCConnectFm.h"
#include "OleDBConnectFm.h"
#include "SSHConnectFm.h"
#include "Screenshots.h"
#include "StringList.h"
#include "WizardF.h"

namespace {

const char* const kExampleOleDb =
    "Provider=SQLOLEDB;Data Source=sql01.example.lan,1433;Initial Catalog=Northwind;User ID=anna;Password=secret";

// A page as the wizard's pages lay out their content, the frame inside (in a group box
// when a caption is given).
QWidget* FramePage(QWidget* frame, const QString& group = QString()) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(16, 12, 16, 8);
  if (group.isEmpty()) {
    layout->addWidget(frame);
    layout->addStretch(1);
    return page;
  }
  auto* box = new QGroupBox(group, page);
  auto* inner = new QVBoxLayout(box);
  inner->addWidget(frame);
  layout->addWidget(box);
  layout->addStretch(1);
  return page;
}

}  // namespace

void WriteConnectionFrameScreenshots(TScreenshotSession& session, TScreenshotDialogs& dialogs) {
  std::unique_ptr<TfmMyWizard> form = TfmMyWizard::Create();
  form->Model().Options().AskLoadProject = false;

  auto* odbc = new TODBCConnectFrame;
  odbc->SetSpecAuth(true);
  odbc->SetLogin("anna");
  odbc->SetPassword("secret");
  auto* oledb = new TOleDBConnectFrame;
  oledb->SetDBName(kExampleOleDb);
  // Items only changes the editor's own list; without SyncItems the combo box would get the line
  // no sooner than its drop-down opens.
  oledb->cbSourceOLEDB->Items().Add(kExampleOleDb);
  oledb->cbSourceOLEDB->SyncItems();
  auto* access = new TAccessConnectFrame;
  access->cbAccessDB->Items().Add("/home/anna/data/nwind.mdb");
  access->cbAccessDB->Items().Add("/home/anna/data/Assets.accdb");
  access->cbAccessDB->SyncItems();
  access->SetDBName("/home/anna/data/nwind.mdb");
  auto* mysql = new TMyDBConnectFrame;
  mysql->SetHost("db.example.lan");
  mysql->SetLogin("migrate");
  mysql->SetPassword("secret");
  mysql->SetDBName("northwind");
  mysql->SSHConnectFrame->SetHost("bastion.example.lan");
  mysql->SSHConnectFrame->SetLogin("tunnel");
  mysql->SSHConnectFrame->SetPassword("secret");

  struct Page {
    const char* Name;
    const char* Caption;
    QWidget* Widget;
  };
  const Page pages[] = {
      {"tsSourceODBC", "Source Database", FramePage(odbc)},
      {"tsSourceOLEDB", "Source Database", FramePage(oledb)},
      {"tsSourceAccess", "Source Database", FramePage(access, " Source Database ")},
      {"tsTargetMySQL", "Target Database", FramePage(mysql)},
  };
  // The pages take positions 1 to 4 in the order of the array; the shots find them by name, so
  // they don't depend on these numbers.
  int index = 1;
  for (const Page& p : pages)
    form->InsertPage(index++, std::make_unique<TWizardPageModel>(p.Name, p.Caption), p.Widget);
  form->show();
  const auto shot = [&](const char* page, const QString& name) {
    form->Model().SetActiveIndex(form->IndexOfPage(page));
    session.Save(*form, name);
  };
  shot("tsSourceODBC", "connect-odbc");
  odbc->SetUseFileDSN(true);
  odbc->SetDBName("/home/anna/odbc/orders.dsn");
  shot("tsSourceODBC", "connect-odbc-file-dsn");
  shot("tsSourceOLEDB", "connect-oledb");
  shot("tsSourceAccess", "connect-access");
  shot("tsTargetMySQL", "connect-mysql");
  mysql->pcMain->setCurrentWidget(mysql->tsSSH);
  mysql->SetUseSSHTunnel(false);
  shot("tsTargetMySQL", "connect-mysql-ssh-off");
  mysql->SetUseSSHTunnel(true);
  shot("tsTargetMySQL", "connect-mysql-ssh");
  mysql->pcMain->setCurrentWidget(mysql->tsOptions);
  shot("tsTargetMySQL", "connect-mysql-options");
  mysql->pcMain->setCurrentWidget(mysql->tsMySQL);

  // Being a child of form, this stack object must be destroyed before it. That holds because form
  // is declared earlier and locals are destroyed in reverse order.
  TfmConnectionString editor(form.get());
  // This has to precede Execute, which returns only when the dialog is done. The model takes the
  // provider out of the example string, which leaves Data Source, Initial Catalog, User ID and
  // Password; row 3 is therefore Password, and the picture shows its value field with hidden
  // characters.
  dialogs.Next("fmConnectionString", 2, [](QDialog& d) {
    auto& e = static_cast<TfmConnectionString&>(d);
    if (e.tlAttributes->topLevelItemCount() > 3) e.tlAttributes->setCurrentItem(e.tlAttributes->topLevelItem(3));
  });
  editor.Execute(kExampleOleDb);
  dialogs.Next("message-ssh-host-key", 7);
  AskSSHHostKey("bastion.example.lan:22", "ssh-ed25519", "SHA256:vONtIq2Yd5BkdK9VDBJNZeq/Yrnk6pH3+7Br2CjzFoA");
  dialogs.Next("message-create-database", 2);
  mysql->CreateNewDatabase();
  form->hide();
}
