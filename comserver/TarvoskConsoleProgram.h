#pragma once
// TTarvoskConsoleProgram: the console runner of Tarvosk: the product's constants and
// options, and a MySQL destination (Unicode client character set, quoted names,
// compression and the SSH tunnel of the project). The host program makes one, calls Run and ends with
// its result. Calling thread only (Abort excepted).
#include "MigrateConsoleProgram.h"

class TTarvoskConsoleProgram : public TMigrateConsoleProgram {
 public:
  // Makes TMyAppConsts the current application constants class and the MySQL engine the
  // global engine (InitMyEngine; the host ends it with DoneMyEngine).
  TTarvoskConsoleProgram();

 protected:
  std::unique_ptr<TBaseOptions> CreateOptions() override;
  // The inherited settings, then the MySQL ones of the project's destination record.
  void AssignDestination(TMetaDatabase& dest, const TDestConnectionInfo& info) override;
};
