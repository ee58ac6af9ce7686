/*
 * Draws the small tree icons, fetches the menu pictures from the desktop style and collects the
 * language files, all inside the constructors of two singletons. The drawing helpers paint on a
 * transparent 16 by 16 pixmap from Canvas and differ only in shape and colour. A language is
 * chosen afterwards through SelectLanguageFile, which works on the list the constructor filled.
 */
#include "BaseDM.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include "BaseAppConsts.h"
#include "Folders.h"
#include "SystemFunx.h"

namespace {

// The fill is needed because a new pixmap has undefined content.
QPixmap Canvas() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  return p;
}

// A table: a grid with a coloured header row.
QIcon TableIcon(QColor header) {
  QPixmap p = Canvas();
  QPainter g(&p);
  g.fillRect(1, 2, 14, 12, Qt::white);
  g.fillRect(1, 2, 14, 3, header);
  g.setPen(QColor(0x50, 0x50, 0x50));
  // An outline drawn with a one-pixel pen covers one pixel more than its size, so 13 by 11 here
  // matches the 14 by 12 area filled above. The other outlines follow the same rule.
  g.drawRect(1, 2, 13, 11);
  g.drawLine(1, 8, 14, 8);
  g.drawLine(6, 5, 6, 13);
  return QIcon(p);
}

QIcon FieldIcon(QColor fill) {
  QPixmap p = Canvas();
  QPainter g(&p);
  g.fillRect(2, 5, 12, 6, fill);
  g.setPen(QColor(0x40, 0x40, 0x40));
  g.drawRect(2, 5, 11, 5);
  return QIcon(p);
}

QIcon KeyIcon(QColor colour) {
  QPixmap p = Canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colour, 2));
  // The ring spans 2 to 8 across and 5 to 11 down, so the shaft, starting at 8, 8, meets it at the
  // middle of its right side.
  g.drawEllipse(QRectF(2, 5, 6, 6));
  g.drawLine(8, 8, 14, 8);
  g.drawLine(12, 8, 12, 11);
  return QIcon(p);
}

QIcon FolderIcon(QColor colour) {
  QPixmap p = Canvas();
  QPainter g(&p);
  g.fillRect(1, 4, 14, 10, colour);
  g.fillRect(1, 3, 6, 2, colour.darker(120));
  g.setPen(colour.darker(150));
  g.drawRect(1, 4, 13, 9);
  return QIcon(p);
}

QIcon CylinderIcon(QColor colour) {
  QPixmap p = Canvas();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setBrush(colour);
  g.setPen(colour.darker(160));
  g.drawRect(QRectF(2.5, 4, 11, 9));
  // The ellipses are 5 high and centred on the body's top and bottom edges: 1.5 + 2.5 is 4, and
  // 10.5 + 2.5 is 13. They must be drawn after the body to cover its straight edges.
  g.drawEllipse(QRectF(2.5, 1.5, 11, 5));
  g.drawEllipse(QRectF(2.5, 10.5, 11, 5));
  return QIcon(p);
}

QIcon Standard(QStyle::StandardPixmap which) {
  return QApplication::style()->standardIcon(which);
}

}  // namespace

// Built on the first call, which must come after the QApplication exists, since the constructor
// makes pixmaps and asks for the style.
TdmBase& TdmBase::Instance() {
  static TdmBase instance;
  return instance;
}

TdmBase::TdmBase() {
  // The program's language files: <program folder>/languages, else the installed share folder.
  const QString programDir = QString::fromStdString(GetApplicationDir());
  // Both folders are read, and a missing one adds nothing. The names are appended directly, so the
  // program folder must end with a separator.
  for (const QString& dir : {programDir + "languages", programDir + "../share/tarvosk/languages"}) {
    const QDir folder(dir);
    // An entry has the form name=path; de.lng in the folder /x becomes "de=/x/de.lng".
    for (const QString& file : folder.entryList({"*.lng"}, QDir::Files, QDir::Name))
      LanguageSource.Languages.Add(QFileInfo(file).completeBaseName().toStdString() + "=" +
                                   folder.absoluteFilePath(file).toStdString());
  }
  ilOpen = Standard(QStyle::SP_DialogOpenButton);
  ilSave = Standard(QStyle::SP_DialogSaveButton);
  ilRecent = Standard(QStyle::SP_FileDialogDetailedView);
  ilHelp = Standard(QStyle::SP_DialogHelpButton);
  ilAbout = Standard(QStyle::SP_MessageBoxInformation);
  ilPreferences = Standard(QStyle::SP_FileDialogContentsView);
  ilExit = Standard(QStyle::SP_DialogCloseButton);
  ilNext = Standard(QStyle::SP_ArrowForward);
  ilBack = Standard(QStyle::SP_ArrowBack);
  ilFinish = Standard(QStyle::SP_DialogApplyButton);
  ilHomePage = Standard(QStyle::SP_DirHomeIcon);
  ilBugs = Standard(QStyle::SP_MessageBoxWarning);
  ApplyApplicationTitle();
}

void TdmBase::SelectLanguageFile(const std::string& fileName) {
  int index = -1;
  // Paths are compared as plain text, so another spelling of the same path counts as a new file.
  // If several entries match, the last one wins.
  for (int i = 0; i < LanguageSource.Languages.Count(); ++i)
    if (LanguageSource.Languages.ValueFromIndex(i) == fileName) index = i;
  if (index < 0) index = LanguageSource.Languages.Add(ChangeFileExt(ExtractFileName(fileName), "") + "=" + fileName);
  LanguageSource.SetActiveLanguage(index);
}

TdmGlobal& TdmGlobal::Instance() {
  static TdmGlobal instance;
  return instance;
}

TdmGlobal::TdmGlobal() {
  const QColor blue(0x35, 0x7e, 0xb8), grey(0xa0, 0xa0, 0xa0), yellow(0xf2, 0xc2, 0x2e);
  // The position in this list is the picture's index in the trees, so add new icons at the end and
  // never reorder.
  ilObjects = {
      TableIcon(blue),                       // 0 table
      FieldIcon(QColor(0xd8, 0xe8, 0xf8)),   // 1 field
      KeyIcon(grey),                         // 2 index
      KeyIcon(QColor(0x2e, 0x8b, 0x57)),     // 3 foreign key
      FolderIcon(yellow),                    // 4 group of tables
      FolderIcon(yellow),                    // 5 "Fields"
      FolderIcon(yellow),                    // 6 "Indexes"
      FolderIcon(yellow),                    // 7 "Foreign Keys"
      KeyIcon(QColor(0xc8, 0x9b, 0x10)),     // 8 key field
      CylinderIcon(blue),                    // 9 database
      FieldIcon(QColor(0xff, 0xff, 0xe0)),   // 10 script
      FolderIcon(QColor(0x9c, 0xc8, 0xe8)),  // 11 schema
      FolderIcon(QColor(0x9c, 0xc8, 0xe8)),  // 12 group of schemas
  };
}

void ApplyApplicationTitle() {
  // Does nothing while no constants class is set, so it can be called again once there is one.
  if (const TBaseAppConsts* consts = GetAppConstsClass())
    QApplication::setApplicationName(QString::fromStdString(consts->GetProductTitle()));
}
