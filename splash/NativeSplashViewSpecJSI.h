#pragma once

#include "runtime/TurboModule.h"

namespace react {

// The JavaScript binding of "SplashView": "showSplash" and "hideSplash", no arguments, no result.
// Each call is queued for the module instance that the construction parameters carry, and
// JavaScript gets undefined at once.
class NativeSplashViewSpecJSI final : public ObjCTurboModule {
 public:
  explicit NativeSplashViewSpecJSI(const ObjCTurboModule::InitParams& params);
};

}  // namespace react
