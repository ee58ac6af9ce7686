#include "BaseAppConsts.h"

#include <atomic>
#include <mutex>

#include "Exception.h"
#include "SystemFunx.h"

const TOrlanekCompany& TOrlanekCompany::Instance() {
  static const TOrlanekCompany company;
  return company;
}

std::string TOrlanekCompany::GetHomePage() const {
  return "https://www.orlanek.example/";
}

std::string TOrlanekCompany::GetHelpdeskPage() const {
  return "https://www.orlanek.example/helpdesk/";
}

std::string TBaseAppConsts::GetSupportRequestPage() const {
  return "https://www.orlanek.example/support/request/";
}

std::string TBaseAppConsts::GetRegistryKey() const {
  return "\\Software\\" + GetCompanyClass().GetCompanyName() + "\\" + GetShortProductName();
}

std::string TBaseAppConsts::GetDataDir() const {
  return BuildFileName(BuildFileName(GetCommonAppDataDir(), GetCompanyClass().GetShortName(), ""), GetProductTitle(),
                       "");
}

std::string TBaseAppConsts::GetConfigFileName() const {
  return BuildFileName(GetDataDir(), "config", ".xml");
}

namespace {
std::atomic<const TBaseAppConsts*> gCurrent{nullptr};

struct Registered {
  std::mutex Lock;
  std::vector<const TBaseAppConsts*> List;
};
Registered& RegisteredList() {
  static Registered r;
  return r;
}
}  // namespace

const TBaseAppConsts* GetAppConstsClass() {
  return gCurrent.load();
}

void SetAppConstsClass(const TBaseAppConsts* consts) {
  gCurrent.store(consts);
}

const TBaseAppConsts& AppConsts() {
  const TBaseAppConsts* c = gCurrent.load();
  if (!c) throw Exception("No application constants class is set: the program must call SetAppConstsClass at start");
  return *c;
}

void TAppEnumerator::RegisterAppConsts(const TBaseAppConsts* consts) {
  if (!consts) return;
  auto& r = RegisteredList();
  std::lock_guard<std::mutex> guard(r.Lock);
  for (auto* c : r.List)
    if (c == consts) return;
  r.List.push_back(consts);
}

int TAppEnumerator::Count() {
  auto& r = RegisteredList();
  std::lock_guard<std::mutex> guard(r.Lock);
  return static_cast<int>(r.List.size());
}

const TBaseAppConsts* TAppEnumerator::Items(int index) {
  auto& r = RegisteredList();
  std::lock_guard<std::mutex> guard(r.Lock);
  if (index < 0 || index >= static_cast<int>(r.List.size()))
    throw Exception("Application constants list index out of bounds (" + std::to_string(index) + ")");
  return r.List[static_cast<size_t>(index)];
}
