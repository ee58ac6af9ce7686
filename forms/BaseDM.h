#pragma once
// The program's shared resources: TdmBase holds the language source every form's
// localizer is bound to and the pictures of the menus and actions; TdmGlobal the pictures
// of the catalogue trees (by index: 0 table, 1 field, 2 index, 3 foreign key, 4 group of
// tables, 5 "Fields", 6 "Indexes", 7 "Foreign Keys", 8 key field, 9 database, 10 script,
// 11 schema, 12 group of schemas). Both are made once by the program (or the first form
// that needs them) and live until it ends. UI thread only.
#include <QIcon>
#include <QString>
#include <vector>

#include "QLocalSource.h"

class TdmBase {
 public:
  // The program's instance, made on first use. The language source lists the language
  // files of the program's "languages" folder; no language is active.
  static TdmBase& Instance();

  TQLanguageSource LanguageSource;
  // Makes the file the active language (added to the list when not there yet). A missing
  // or broken file is an empty language: the built-in texts stay and the debug log says so.
  void SelectLanguageFile(const std::string& fileName);

  // Menu and action pictures.
  QIcon ilOpen, ilSave, ilRecent, ilHelp, ilAbout, ilPreferences, ilExit, ilNext, ilBack, ilFinish, ilHomePage, ilBugs;

 private:
  TdmBase();
};

class TdmGlobal {
 public:
  static TdmGlobal& Instance();
  std::vector<QIcon> ilObjects;

 private:
  TdmGlobal();
};

// The program's product title as the application title, once a constants class is set.
void ApplyApplicationTitle();
