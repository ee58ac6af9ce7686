// The one export of libTarvosk_com.so: TarvoskCOM_CreateObject makes an automation object.
// The first call declares the library's version (the banner of every run shows it).
#include <cctype>
#include <mutex>
#include <new>
#include <string>

#include "TarvoskCOM.h"
#include "Tarvosk_com_TLB.h"
#include "VersionInfo.h"

namespace {

// The interface id without braces, in capitals.
std::string NormalIid(const char* iid) {
  std::string s = iid;
  if (s.size() >= 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, s.size() - 2);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { SetVersionResource({{"FileVersion", TV_PROGRAM_VERSION}, {"ProductName", "Tarvosk"}}); });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) tvcom::HRESULT TarvoskCOM_CreateObject(const char* iid,
                                                                                         tvcom::ITarvoskCOM** object) {
  if (!object) return tvcom::kE_POINTER;
  *object = nullptr;
  try {
    if (!iid || NormalIid(iid) != tvcom::kIID_ITarvoskCOM) return tvcom::kE_NOINTERFACE;
    InitLibrary();
    *object = new TTarvoskCOM();
    return tvcom::kS_OK;
  } catch (const std::bad_alloc&) {
    return tvcom::kE_OUTOFMEMORY;
  } catch (...) {
    // No exception crosses the library's C interface: it answers in result codes.
    return tvcom::kE_FAIL;
  }
}
