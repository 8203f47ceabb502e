// The process entry: the application main loop with the application delegate; the process ends
// with the loop's status.
#include <cstdlib>

#include "Talvorin/AppDelegate.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/uikit/UIApplicationMain.h"

// Before anything else runs: a termination signal at any moment ends the process in order, with 0.
TALVORIN_AT_LOAD(TALVORIN_LOAD_TERMINATION_SIGNALS, watchTerminationSignalsFromTheStart) {
  UIApplicationWatchTerminationSignals();
}

int main(int argc, char* argv[]) {
  std::exit(UIApplicationMain(argc, argv, {}, NSStringFromClass(AppDelegateClass())));
}
