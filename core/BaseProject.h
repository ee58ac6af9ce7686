#pragma once
// TBaseProject: an XML storage object that can tell whether what it loaded is a usable
// project. The migration project (TProjectInfo) derives from it. One thread at a time.
#include <string>

#include "XMLStorage.h"

class TBaseProject : public TXMLStorage {
 public:
  std::string ClassName() const override { return "TBaseProject"; }
  // False when a loaded file lacks what a run needs (the caller reports it as broken).
  virtual bool IsValid() const = 0;
};
