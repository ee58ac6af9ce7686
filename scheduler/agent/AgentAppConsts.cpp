/*
 * Supplies the agent's product constants and those of two further classes, and hands the full
 * product list to TAppEnumerator. The agent forwards its home page and support address to
 * TSchedulerAppConsts, and its console methods throw. Each Instance defined here keeps a
 * function-local static, built on first use and then shared by all callers.
 */
#include "AgentAppConsts.h"

#include "Exception.h"
#include "MyAppConsts.h"
#include "SchedulerAppConsts.h"

const TSchedulerAgentAppConsts& TSchedulerAgentAppConsts::Instance() {
  static const TSchedulerAgentAppConsts consts;
  return consts;
}

// Throws instead of returning an empty name, so a caller can't go on to build a path or command
// from it.
std::string TSchedulerAgentAppConsts::GetConsoleAppFileName() const {
  throw Exception("The Corvane Task Scheduler Agent has no console program.");
}

std::string TSchedulerAgentAppConsts::GetHomePage() const {
  return TSchedulerAppConsts::Instance().GetHomePage();
}

std::string TSchedulerAgentAppConsts::GetSupportAddress() const {
  return TSchedulerAppConsts::Instance().GetSupportAddress();
}

std::vector<std::string> TSchedulerAgentAppConsts::BuildConsoleArguments(const std::string&, bool, const std::string&,
                                                                         bool) const {
  throw Exception("The Corvane Task Scheduler Agent runs no saved projects.");
}

std::string TSchedulerAgentAppConsts::BuildConsoleCommandLine(const std::string&, bool, const std::string&,
                                                              bool) const {
  throw Exception("The Corvane Task Scheduler Agent runs no saved projects.");
}

const TQorCompany& TQorCompany::Instance() {
  static const TQorCompany company;
  return company;
}

std::string TQorCompany::GetHomePage() const {
  return "https://www.hestrand.example/";
}

std::string TQorCompany::GetHelpdeskPage() const {
  return "https://www.hestrand.example/support/";
}

const TQorAppConsts& TQorAppConsts::Instance() {
  static const TQorAppConsts consts;
  return consts;
}

std::string TQorAppConsts::GetHomePage() const {
  return "https://www.hestrand.example/zidoradoza/";
}

std::string TQorAppConsts::GetSupportAddress() const {
  return "support@hestrand.example";
}

// The list borrows its pointers, so an entry must outlive it, as function-local statics do. The
// first call builds the list and calls Instance on each listed class; later calls return the same
// vector.
const std::vector<const TBaseAppConsts*>& AgentProducts() {
  static const std::vector<const TBaseAppConsts*> products = {
      &TSchedulerAppConsts::Instance(), &TUniExportAppConsts::Instance(),      &TMyAppConsts::Instance(),
      &TMsAppConsts::Instance(),        &TSchedulerAgentAppConsts::Instance(), &TMsExportAppConsts::Instance(),
      &TOraExportAppConsts::Instance(), &TMyExportAppConsts::Instance(),       &TQorAppConsts::Instance()};
  return products;
}

// Registers in list order. A product added to AgentProducts is picked up here with no other
// change, and a repeated call passes every product to TAppEnumerator again.
void RegisterAgentProducts() {
  for (const TBaseAppConsts* c : AgentProducts()) TAppEnumerator::RegisterAppConsts(c);
}
