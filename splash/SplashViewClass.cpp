// SplashView as the class registry and the UI runtime know it: by name, with its exported-method
// records, registered with the runtime from its class load method ("load").
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "runtime/RCTBridgeModule.h"
#include "splash/SplashView.h"

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerSplashViewClass) {
  ObjCClassBuilder<SplashView>("SplashView")
      .classMethod("moduleName", [] { return NSString::make(SplashView::moduleName()); })
      .classMethod("sharedInstance", [] { return SplashView::sharedInstance(); })
      // The class load method: the module's only registration with the runtime.
      .classMethod("load",
                   [] {
                     RCTRegisterModule(NSClassFromString("SplashView"));
                     return Id();
                   })
      .classMethod("__rct_export__200",
                   [] { return RCTExportedMethodRecord(SplashView::kShowSplashMethod); })
      .classMethod("__rct_export__711",
                   [] { return RCTExportedMethodRecord(SplashView::kHideSplashMethod); })
      .method("showSplash", [](SplashView& self) { self.showSplash(); })
      .method("showSplashScreen", [](SplashView& self) { self.showSplashScreen(); })
      .method("hideSplash", [](SplashView& self) { self.hideSplash(); })
      // Answers whether instances make their own binding; the runtime calls getTurboModule
      // directly.
      .method("getTurboModule:", [](SplashView&) {})
      .registerClass();
}
