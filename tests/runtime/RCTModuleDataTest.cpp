/*
 * Checks RCTModuleData built from test classes looked up by name. The cases cover the module name
 * falling back to the class name, the main-queue and view-manager flags, the JavaScript names of
 * the exported methods, a manager's view name and event properties, and an instance that is
 * created lazily.
 */
#include "runtime/RCTModuleData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NSString.h"
#include "tests/runtime/TestModules.h"

namespace talvorin::test {
namespace {

using ::testing::UnorderedElementsAre;

// Collects jsName in the order methods() gives them; callers compare without regard to order.
std::vector<std::string> jsNames(const rn::RCTModuleData& data) {
  std::vector<std::string> names;
  for (const auto& method : data.methods()) names.push_back(method.jsName);
  return names;
}

TEST(RCTModuleDataTest, AnEmptyModuleNameGivesTheClassName) {
  // Each test registers the test modules first, so NSClassFromString can find the class.
  registerTestModules();
  rn::RCTModuleData echo(NSClassFromString("TestEchoModule"));
  EXPECT_EQ(echo.name(), "TestEchoModule");
  EXPECT_FALSE(echo.requiresMainQueueSetup());
  EXPECT_FALSE(echo.isViewManager());
  EXPECT_THAT(jsNames(echo), UnorderedElementsAre("answer", "fail", "twice", "record", "later",
                                                  "shout", "keep", "hold"));
}

TEST(RCTModuleDataTest, AViewManagerServesItsNameLessManagerWithItsEvents) {
  registerTestModules();
  rn::RCTModuleData manager(NSClassFromString("TestPanelManager"));
  EXPECT_TRUE(manager.isViewManager());
  EXPECT_TRUE(manager.requiresMainQueueSetup());
  // The expected view name is the class name without its trailing "Manager".
  EXPECT_EQ(manager.viewName(), "TestPanel");
  EXPECT_THAT(manager.eventProperties(), UnorderedElementsAre("onPoke"));
}

TEST(RCTModuleDataTest, TheInstanceIsMadeOnceOnDemand) {
  registerTestModules();
  rn::RCTModuleData echo(NSClassFromString("TestEchoModule"));
  // No instance exists until instance() is first called.
  EXPECT_FALSE(echo.hasInstance());
  Id first = echo.instance();
  EXPECT_TRUE(echo.hasInstance());
  // A second call returns the same Id rather than creating another instance.
  EXPECT_EQ(echo.instance(), first);
}

}  // namespace
}  // namespace talvorin::test
