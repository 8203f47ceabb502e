/*
 * Builds the SplashView binding. Each method name maps to an argument count of 0 and a host
 * function that forwards to invokeObjCMethod with the void return kind, naming the same method and
 * selector.
 */
#include "splash/NativeSplashViewSpecJSI.h"

namespace react {
namespace {

// The cast holds because only NativeSplashViewSpecJSI registers these functions, and it is an
// ObjCTurboModule.
jsi::Value showSplashHostFunction(jsi::Runtime& runtime, TurboModule& turboModule,
                                  const jsi::Value* arguments, std::size_t count) {
  return static_cast<ObjCTurboModule&>(turboModule)
      .invokeObjCMethod(runtime, VoidKind, "showSplash", "showSplash", arguments, count);
}

jsi::Value hideSplashHostFunction(jsi::Runtime& runtime, TurboModule& turboModule,
                                  const jsi::Value* arguments, std::size_t count) {
  return static_cast<ObjCTurboModule&>(turboModule)
      .invokeObjCMethod(runtime, VoidKind, "hideSplash", "hideSplash", arguments, count);
}

}  // namespace

NativeSplashViewSpecJSI::NativeSplashViewSpecJSI(const ObjCTurboModule::InitParams& params)
    : ObjCTurboModule(params) {
  methodMap_["showSplash"] = MethodMetadata{0, showSplashHostFunction};
  methodMap_["hideSplash"] = MethodMetadata{0, hideSplashHostFunction};
}

}  // namespace react
