// Microsoft Access: the probe only (its catalogue is read through the provider's own calls).
#include "zqLoadMetadataShared.h"
#include "zqMetadataProvider.h"

using namespace zqcatalogue;

int MSAccessIsSupportConnectedServer(TzqBaseMetadataProvider* m) {
  if (!CanExec(m)) return 3;
  try {
    auto ds = m->OpenQuery("select #01/01/01# as AccessDate");
    TField* f = ds->FindField("AccessDate");
    if (!f) return 0;
    return ds->Eof() || f->IsNull() ? 1 : 2;
  } catch (const Exception&) {
    // The probe runs on servers of any kind: one that refuses Access's date literal is not Access.
    return 0;
  }
}
