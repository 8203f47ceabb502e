#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/TurboModule.h"
#include "splash/NativeSplashViewSpec.h"

// The splash overlay: covers the application's scene with the initial view controller of the
// storyboard "LaunchScreen", in an overlay window above alert level, and takes it away with a
// short fade. JavaScript knows it as "SplashView" with "showSplash" and "hideSplash".
//
// The overlay (its window and content) is process-wide: every instance acts on the same one, and
// it is touched only on the main thread. showSplash may be called from any thread and returns
// once the overlay is shown (it waits for the main thread, so it must not be called from a thread
// that the main thread is waiting for); hideSplash returns at once and fades the overlay out
// later on the main queue.
class SplashView final : public NSObject, public NativeSplashViewSpec {
 public:
  static constexpr RCTMethodInfo kShowSplashMethod{"", "showSplash", false};
  static constexpr RCTMethodInfo kHideSplashMethod{"", "hideSplash", false};

  // Empty: the runtime knows the module by its class name.
  static const char* moduleName() { return ""; }
  // The process-wide instance, made on the first call; safe from any thread.
  static std::shared_ptr<SplashView> sharedInstance();

  void showSplash() override;
  // Shows the overlay, or logs why not. Main thread only.
  void showSplashScreen();
  void hideSplash() override;

  // A new binding over the instance that the parameters carry, on every call.
  std::shared_ptr<react::TurboModule> getTurboModule(
      const react::ObjCTurboModule::InitParams& params) override;
};
