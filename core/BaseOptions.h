#pragma once
// TBaseOptions: the options every wizard program keeps in "config.xml" (the program
// folder's file when it exists there, else the product's data folder; written owner-only)
// and the registry value "APPID" of the product's key. The element order of the file is the
// order of the published properties. Folder properties end with "/". Owned by the program;
// UI thread only.
#include <string>

#include "Persistent.h"
#include "StringList.h"

class TBaseAppConsts;

class TBaseOptions : public TPersistent {
 public:
  // Sets the defaults and creates the working, project and log folders under the user's
  // documents folder (failures ignored). Raises Exception when no application constants
  // class is set.
  TBaseOptions();
  ~TBaseOptions() override = default;
  std::string ClassName() const override { return "TBaseOptions"; }
  const TPropTable* Published() const override;
  static const TPropTable& Props();

  // Reads the options file when it exists (true) and takes "APPID" from the registry when
  // AppId is still empty. A malformed file raises the XML reader's exception.
  virtual bool Load();
  // Writes the options file (creating the data folder) and "APPID" to the registry.
  virtual void Save();

  // The file Load and Save use.
  std::string ConfigFileName() const;

  const TStringList& RecentProjects() const { return FRecentProjects; }
  TStringList& RecentProjects() { return FRecentProjects; }
  void SetRecentProjects(const TStringList& list) { FRecentProjects.Assign(list); }

  std::string RegKey;
  std::string AppId;
  std::string WorkDirectory;
  std::string ProjectDirectory;
  std::string LogDirectory;
  int32_t ProjectCounter = 1;
  bool ConfirmExit = true;
  bool LoadProjectMessage = true;
  bool AskSaveProject = true;
  bool AskLoadProject = true;

 protected:
  // The folder whose "config.xml" wins when it exists: the program folder.
  virtual std::string ProgramConfigDir() const;
  const TBaseAppConsts& Consts() const { return *FConsts; }

 private:
  const TBaseAppConsts* FConsts;
  TStringList FRecentProjects;
};

// folder + "/" + name + "/": the form of the folder properties.
std::string OptionsSubFolder(const std::string& folder, const std::string& name);
