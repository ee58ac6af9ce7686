#include "AppComServers.h"

#include "AppComExecWrappers.h"
#include "BaseAppConsts.h"
#include "Registry.h"
#include "SchedulerAppConsts.h"

bool TAppComServers::IsInstalled(int productCode) {
  const TBaseAppConsts* product = FindProductByCode(productCode);
  if (!product) return false;
  // The library the service runs the product with counts as much as the settings the
  // product saved: a product run from its build tree has saved none yet.
  if (ProductLibraryFound(productCode)) return true;
  try {
    TRegistry reg(HKEY_CURRENT_USER);
    return reg.KeyExists(product->GetRegistryKey());
  } catch (const ERegistryException&) {
    return false;  // a store that cannot be read holds no key
  }
}

void TAppComServers::GetProjectList(int productCode, TStringList& list) {
  list.Clear();
  const std::string text = GetProductRecentProjects(productCode);
  if (!text.empty()) list.SetCommaText(text);
}
