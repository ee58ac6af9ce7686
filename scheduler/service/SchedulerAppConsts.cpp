/*
 * Answers where a product's home page is and whom to ask for support, how its console program is
 * called, and which product belongs to a product code. Export products pass the building of
 * command lines on to the TMsAppConsts instance, while the scheduler refuses it by throwing.
 * RegisterServiceProducts hands the address of each product's single instance to TAppEnumerator,
 * and the lookup functions at the end search that list, so registration has to come before any
 * lookup.
 */
#include "SchedulerAppConsts.h"

#include "Exception.h"
#include "MyAppConsts.h"

namespace {
const char* const kSupportAddress = "support@orlanek.example";
}  // namespace

// The export products build their command line as the migration programs do.
std::vector<std::string> TBaseExportAppConsts::BuildConsoleArguments(const std::string& projectFile, bool useLog,
                                                                     const std::string& logFile, bool openLog) const {
  return TMsAppConsts::Instance().BuildConsoleArguments(projectFile, useLog, logFile, openLog);
}

std::string TBaseExportAppConsts::BuildConsoleCommandLine(const std::string& projectFile, bool useLog,
                                                          const std::string& logFile, bool openLog) const {
  return TMsAppConsts::Instance().BuildConsoleCommandLine(projectFile, useLog, logFile, openLog);
}

std::string TBaseExportAppConsts::GetHomePage() const {
  return "https://www.orlanek.example/brevik/";
}

std::string TBaseExportAppConsts::GetSupportAddress() const {
  return kSupportAddress;
}

const TMsAppConsts& TMsAppConsts::Instance() {
  // The language runs this initialisation once, even when several threads make the first call
  // together. The object then lives until static objects are destroyed, which lets the registry
  // keep its address. The other Instance methods below rely on the same rule.
  static const TMsAppConsts consts;
  return consts;
}

std::string TMsAppConsts::GetHomePage() const {
  return "https://www.orlanek.example/selvane/";
}

std::string TMsAppConsts::GetSupportAddress() const {
  return kSupportAddress;
}

const TSchedulerAppConsts& TSchedulerAppConsts::Instance() {
  static const TSchedulerAppConsts consts;
  return consts;
}

// The scheduler is registered beside the real console products, so code that asks every registered
// product for this name must be ready for the exception.
std::string TSchedulerAppConsts::GetConsoleAppFileName() const {
  throw Exception("The Corvane Task Scheduler has no console program.");
}

std::string TSchedulerAppConsts::GetHomePage() const {
  return "https://www.orlanek.example/scheduler/";
}

std::string TSchedulerAppConsts::GetSupportAddress() const {
  return kSupportAddress;
}

std::vector<std::string> TSchedulerAppConsts::BuildConsoleArguments(const std::string&, bool, const std::string&,
                                                                    bool) const {
  throw Exception("The Corvane Task Scheduler runs no saved projects of its own.");
}

std::string TSchedulerAppConsts::BuildConsoleCommandLine(const std::string&, bool, const std::string&, bool) const {
  throw Exception("The Corvane Task Scheduler runs no saved projects of its own.");
}

const TUniExportAppConsts& TUniExportAppConsts::Instance() {
  static const TUniExportAppConsts consts;
  return consts;
}

const TMsExportAppConsts& TMsExportAppConsts::Instance() {
  static const TMsExportAppConsts consts;
  return consts;
}

const TOraExportAppConsts& TOraExportAppConsts::Instance() {
  static const TOraExportAppConsts consts;
  return consts;
}

const TMyExportAppConsts& TMyExportAppConsts::Instance() {
  static const TMyExportAppConsts consts;
  return consts;
}

void RegisterServiceProducts() {
  // The element type is spelled out because the pointers are of different classes and the list
  // could not deduce a common one.
  for (const TBaseAppConsts* c : std::initializer_list<const TBaseAppConsts*>{
           &TMyAppConsts::Instance(), &TMsAppConsts::Instance(), &TSchedulerAppConsts::Instance(),
           &TUniExportAppConsts::Instance(), &TMsExportAppConsts::Instance(), &TOraExportAppConsts::Instance(),
           &TMyExportAppConsts::Instance()})
    TAppEnumerator::RegisterAppConsts(c);
}

const TBaseAppConsts* FindProductByCode(int productCode) {
  // The loop stops at the first match, so of the two entries with code 40 the one at the lower
  // index is returned.
  for (int i = 0; i < TAppEnumerator::Count(); ++i)
    if (TAppEnumerator::Items(i)->GetProductCode() == productCode) return TAppEnumerator::Items(i);
  return nullptr;
}

std::string GetProductTitleByCode(int productCode) {
  const TBaseAppConsts* c = FindProductByCode(productCode);
  // An unknown code gives an empty title instead of an error: after registration 100 gives "Brevik
  // for Oracle", while a code that no class has gives "".
  return c ? c->GetProductTitle() : std::string();
}
