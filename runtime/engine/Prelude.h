#pragma once

#include <string_view>

namespace rn {

// The JavaScript that sets up the globals a bundle sees (console, timers, AppRegistry,
// NativeModules, TurboModuleRegistry, UIManager, Linking). It is a function expression: called with
// the global object and the native hooks, it answers the runtime's entry points
// (registerRoot, runApplication, dispatchViewEvent, setInitialURL, emitURL).
std::string_view preludeSource();

}  // namespace rn
