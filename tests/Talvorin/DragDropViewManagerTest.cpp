/*
 * Checks how DragDropViewManager appears to the runtime: its registration, its class methods and
 * the views it makes. The class is looked up by name in the registry, and its class methods are
 * read through performSelector.
 */
#include "Talvorin/DragDropViewManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Talvorin/DragDropView.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "runtime/RCTBridgeModule.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;

TEST(DragDropViewManagerTest, IsRegisteredWithTheRuntimeUnderItsClassName) {
  auto cls = NSClassFromString("DragDropViewManager");
  ASSERT_NE(cls, nullptr);
  ASSERT_NE(cls->superclass(), nullptr);
  EXPECT_EQ(cls->superclass()->name(), "RCTViewManager");
  const auto modules = RCTGetModuleClasses();
  // Counted rather than merely found, so a second registration of the class fails the test.
  EXPECT_EQ(std::count(modules.begin(), modules.end(), cls), 1);

  auto moduleName = std::dynamic_pointer_cast<NSString>(cls->performSelector("moduleName"));
  ASSERT_NE(moduleName, nullptr);
  EXPECT_EQ(moduleName->value(), "");
  auto mainQueue =
      std::dynamic_pointer_cast<NSNumber>(cls->performSelector("requiresMainQueueSetup"));
  ASSERT_NE(mainQueue, nullptr);
  // isBoolean separates a boolean NSNumber from the number 1, which boolValue alone would accept.
  EXPECT_TRUE(mainQueue->isBoolean());
  EXPECT_TRUE(mainQueue->boolValue());
}

TEST(DragDropViewManagerTest, DeclaresExactlyTheThreeBubblingEventsAndExportsNoMethods) {
  auto cls = NSClassFromString("DragDropViewManager");
  ASSERT_NE(cls, nullptr);
  // This exact list, in this order, leaves room for no other class method, so no __rct_export__
  // method records exist.
  EXPECT_THAT(cls->ownClassMethodNames(),
              ElementsAre("moduleName", "propConfig_onDragEnter", "propConfig_onDragExit",
                          "propConfig_onDrop", "requiresMainQueueSetup"));
  for (const char* event :
       {"propConfig_onDrop", "propConfig_onDragEnter", "propConfig_onDragExit"}) {
    SCOPED_TRACE(event);
    auto config = std::dynamic_pointer_cast<NSArray>(cls->performSelector(event));
    ASSERT_NE(config, nullptr);
    // Each event's config is a one-element array naming the bubbling event block type.
    ASSERT_EQ(config->count(), 1u);
    auto entry = std::dynamic_pointer_cast<NSString>(config->objectAtIndex(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value(), "RCTBubblingEventBlock");
  }
}

TEST(DragDropViewManagerTest, MakesANewDropViewForEveryElement) {
  // Kept alive for the whole test, around the manager and the views it makes.
  talvorin::test::TaskEnvironment env;
  auto manager = std::dynamic_pointer_cast<DragDropViewManager>(
      NSClassFromString("DragDropViewManager")->newInstance());
  ASSERT_NE(manager, nullptr);
  auto first = std::dynamic_pointer_cast<DragDropView>(manager->view());
  auto second = std::dynamic_pointer_cast<DragDropView>(manager->view());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // A new view starts with a zero frame.
  EXPECT_EQ(first->frame(), CGRectZero);
  std::weak_ptr<DragDropView> watch = first;
  first.reset();
  EXPECT_TRUE(watch.expired());  // the manager keeps no reference
}

}  // namespace
