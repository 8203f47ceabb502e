// The process entry: the application main loop with the application delegate; the process ends
// with the loop's status.
#include <cstdlib>

#include "Talvorin/AppDelegate.h"
#include "platform/uikit/UIApplicationMain.h"

int main(int argc, char* argv[]) {
  std::exit(UIApplicationMain(argc, argv, {}, NSStringFromClass(AppDelegateClass())));
}
