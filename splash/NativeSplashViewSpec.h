#pragma once

#include "runtime/RCTBridgeModule.h"
#include "runtime/TurboModule.h"

// What a module must answer to be JavaScript's "SplashView": the two operations of its binding.
class NativeSplashViewSpec : public RCTTurboModule {
 public:
  virtual void showSplash() = 0;
  virtual void hideSplash() = 0;
};

// The base that generated specs give modules which emit events: it keeps the callable through
// which the runtime takes events. The splash module emits none and does not derive from it.
class NativeSplashViewSpecBase : public NSObject {
 public:
  void setEventEmitterCallback(
      const react::EventEmitterCallbackWrapper& eventEmitterCallbackWrapper) {
    _eventEmitterCallback = eventEmitterCallbackWrapper.callback_;
  }

 protected:
  std::function<void(const std::string& eventName, const Id& value)> _eventEmitterCallback;
};
