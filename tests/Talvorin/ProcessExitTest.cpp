// The process-wide objects that a thread of ours may reach while the process ends (a worker of the
// global queue, the module queue, the JavaScript thread) must outlive the exit handlers: such a
// thread would otherwise read a destroyed object.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Talvorin/DroppedImageNames.h"
#include "generated/RCTModuleProviders.h"
#include "generated/RCTModulesConformingToProtocolsProvider.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/UIScreen.h"
#include "platform/widgetkit/WidgetCenter.h"

namespace {

struct Watched {
  std::string name;
  std::weak_ptr<const void> object;
};
NoDestructor<std::vector<Watched>> watched;

[[noreturn]] void failAtExit(const std::string& message) {
  const std::string line = message + "\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, line.data(), line.size());
  _exit(3);
}

// Registered before the objects are first made, so it runs after the exit handlers that would
// destroy them.
void checkAfterTheExitHandlers() {
  for (const auto& entry : *watched) {
    if (entry.object.expired()) failAtExit("destroyed at exit: " + entry.name);
  }
  // The reservations of drops in progress still answer (a destroyed set is a use after free,
  // which the sanitizers report).
  const auto source = NSURL::fileURLWithPath("/pictures/photo.png");
  DroppedImageNames::Drop drop;
  if (drop.take(*source) != "photo.png" || drop.take(*source) != "photo-2.png") {
    failAtExit("the reserved names of drops are gone at exit");
  }
}

// In a fresh process: the objects are made with the exit check in place, then the process exits.
[[noreturn]] void makeTheObjectsThenExit() {
  std::atexit(checkAfterTheExitHandlers);
  const Watched objects[] = {
      {"module providers", RCTModuleProviders::moduleProviders()},
      {"image URL loaders", RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames()},
      {"image data decoders",
       RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames()},
      {"URL request handlers",
       RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames()},
      {"main bundle", NSBundle::mainBundle()},
      {"file manager", NSFileManager::defaultManager()},
      {"widget center", WidgetCenter::sharedCenter()},
      {"main screen", UIScreen::mainScreen()},
  };
  watched->assign(std::begin(objects), std::end(objects));
  DroppedImageNames::Drop drop;
  drop.take(*NSURL::fileURLWithPath("/pictures/other.png"));
  std::exit(0);
}

TEST(ProcessExitDeathTest, SharedObjectsThatThreadsReachOutliveTheExitHandlers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // nothing made before, in the parent
  EXPECT_EXIT(makeTheObjectsThenExit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
