#include "MyAppConsts.h"

const TMyAppConsts& TMyAppConsts::Instance() {
  static const TMyAppConsts consts;
  return consts;
}

std::string TMyAppConsts::GetHomePage() const {
  return "https://www.orlanek.example/tarvosk/";
}

std::string TMyAppConsts::GetSupportAddress() const {
  return "support@orlanek.example";
}

namespace {
// Registered at start-up of every program that links this unit.
const bool gRegistered = [] {
  TAppEnumerator::RegisterAppConsts(&TMyAppConsts::Instance());
  return true;
}();
}  // namespace
