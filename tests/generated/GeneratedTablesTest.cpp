/*
 * Checks the generated tables that RCTAppDependencyProvider hands out: the module providers, the
 * three protocol class-name lists, the third-party component table and the list of modules needing
 * main-queue setup. The tests compare counts, order and contents with the source rows. They check
 * that every route to a table returns the same shared object: a provider instance, the static
 * accessor, or the class found by name at run time. Builders given bad rows leave those rows out
 * and write one report to the console capture. One death test runs in a fresh process so that
 * eight threads can race on the first query and show the component table is built exactly once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generated/RCTAppDependencyProvider.h"
#include "generated/RCTModuleProviders.h"
#include "generated/RCTModulesConformingToProtocolsProvider.h"
#include "generated/RCTThirdPartyComponentsProvider.h"
#include "generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"
#include "platform/components/ComponentView.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using Kind = RCTThirdPartyComponentsProvider::Kind;

// Each element becomes its string value, and any element that is not an NSString becomes "<not a
// string>". A wrong element therefore shows up in the failure message instead of being dropped and
// shifting every later position.
std::vector<std::string> texts(const NSArray& array) {
  std::vector<std::string> result;
  for (const Id& object : array.objects()) {
    auto text = std::dynamic_pointer_cast<NSString>(object);
    result.push_back(text ? text->value() : "<not a string>");
  }
  return result;
}

// These are this application's expected tables. The four module and protocol tables are empty,
// there are 54 third-party components, and there are six main-queue modules in exactly the listed
// order.
TEST(GeneratedTablesTest, AnswersThisApplicationsTables) {
  RCTAppDependencyProvider provider;
  EXPECT_EQ(provider.moduleProviders()->count(), 0u);
  EXPECT_EQ(provider.URLRequestHandlerClassNames()->count(), 0u);
  EXPECT_EQ(provider.imageDataDecoderClassNames()->count(), 0u);
  EXPECT_EQ(provider.imageURLLoaderClassNames()->count(), 0u);
  EXPECT_EQ(provider.thirdPartyFabricComponents()->count(), 54u);
  EXPECT_THAT(texts(*provider.unstableModulesRequiringMainQueueSetup()),
              ElementsAre("AccessibilityManager", "Appearance", "AppState", "DeviceInfo",
                          "PlatformConstants", "StatusBarManager"));
}

// Building from the shipped module-provider source gives an empty table. The empty capture shows
// that an empty source produces no report either.
TEST(GeneratedTablesTest, TheEmptyModuleProviderSourceReportsNothing) {
  console::Capture capture;
  EXPECT_EQ(RCTModuleProviders::buildModuleProviders(RCTModuleProviders::source())->count(), 0u);
  EXPECT_TRUE(capture.lines().empty());
}

// The comparisons are between shared pointers, so they test identity rather than equal contents.
// Two separate providers, and repeated calls on one provider, must return the very same table
// object.
TEST(GeneratedTablesTest, EveryQueryAnswersTheIdenticalTableThroughAnyProvider) {
  auto first = std::make_shared<RCTAppDependencyProvider>();
  auto second = std::make_shared<RCTAppDependencyProvider>();
  EXPECT_EQ(first->moduleProviders(), second->moduleProviders());
  EXPECT_EQ(first->moduleProviders(), first->moduleProviders());
  EXPECT_EQ(first->thirdPartyFabricComponents(), second->thirdPartyFabricComponents());
  EXPECT_EQ(first->URLRequestHandlerClassNames(), second->URLRequestHandlerClassNames());
  EXPECT_EQ(first->imageDataDecoderClassNames(), second->imageDataDecoderClassNames());
  EXPECT_EQ(first->imageURLLoaderClassNames(), second->imageURLLoaderClassNames());
  EXPECT_EQ(first->unstableModulesRequiringMainQueueSetup(),
            second->unstableModulesRequiringMainQueueSetup());
  // The three lists are separate tables, not one shared empty list.
  EXPECT_NE(first->URLRequestHandlerClassNames(), first->imageDataDecoderClassNames());
  EXPECT_NE(first->imageDataDecoderClassNames(), first->imageURLLoaderClassNames());
}

// Each case looks the class up by its name, performs the selector, and expects the exact object
// the provider instance returned.
TEST(GeneratedTablesTest, TheTableClassesAnswerByNameWithTheSameTables) {
  struct Case {
    const char* className;
    const char* selector;
    Id expected;
  };
  RCTAppDependencyProvider provider;
  // Removing const from the element type lets the table convert to Id, so it can be compared with
  // what performSelector returns. The cast keeps the same object, so the comparison still tests
  // identity.
  auto object = [](auto table) -> Id {
    return std::const_pointer_cast<std::remove_const_t<typename decltype(table)::element_type>>(
        table);
  };
  const Case cases[] = {
      {"RCTModuleProviders", "moduleProviders", object(provider.moduleProviders())},
      {"RCTThirdPartyComponentsProvider", "thirdPartyFabricComponents",
       object(provider.thirdPartyFabricComponents())},
      {"RCTModulesConformingToProtocolsProvider", "imageURLLoaderClassNames",
       object(provider.imageURLLoaderClassNames())},
      {"RCTModulesConformingToProtocolsProvider", "imageDataDecoderClassNames",
       object(provider.imageDataDecoderClassNames())},
      {"RCTModulesConformingToProtocolsProvider", "URLRequestHandlerClassNames",
       object(provider.URLRequestHandlerClassNames())},
      {"RCTUnstableModulesRequiringMainQueueSetupProvider", "modules",
       object(provider.unstableModulesRequiringMainQueueSetup())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.selector);
    Class cls = NSClassFromString(c.className);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->performSelector(c.selector), c.expected);
  }
  // The provider class must also be found by name, and newInstance must produce an object of that
  // type.
  Class providerClass = NSClassFromString("RCTAppDependencyProvider");
  ASSERT_NE(providerClass, nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<RCTAppDependencyProvider>(providerClass->newInstance()),
            nullptr);
}

// In a process of its own (the "threadsafe" style starts the test program afresh), so that the
// queries really are the first ones.
TEST(GeneratedTablesDeathTest, ConcurrentFirstQueriesBuildTheComponentTableOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits 0 only if all three hold: the table was unbuilt before the race, all eight
  // threads got the same non-null table, and the build count ended at exactly one. Any other
  // outcome exits 1, which fails the ExitedWithCode(0) check.
  EXPECT_EXIT(
      {
        const bool unbuilt = RCTThirdPartyComponentsProvider::tableBuildCount() == 0;
        constexpr int kThreads = 8;
        std::latch start(kThreads);
        std::shared_ptr<const NSDictionary> seen[kThreads];
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
          threads.emplace_back([&, i] {
            // The latch holds every thread until all eight have arrived, so the first queries
            // overlap. Even-numbered threads use the static accessor and odd-numbered ones a fresh
            // provider, so both routes race on the same build.
            start.arrive_and_wait();
            seen[i] = i % 2 == 0 ? RCTThirdPartyComponentsProvider::thirdPartyFabricComponents()
                                 : RCTAppDependencyProvider().thirdPartyFabricComponents();
          });
        }
        for (auto& thread : threads) thread.join();
        bool same = seen[0] != nullptr;
        for (const auto& table : seen) same = same && table == seen[0];
        std::exit(unbuilt && same && RCTThirdPartyComponentsProvider::tableBuildCount() == 1 ? 0
                                                                                             : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Consecutive rows of one kind collapse into a (kind, run length) pair, so a kind split across two
// runs would produce two pairs and fail. Seven single rows, then 29 vector-graphics rows and 18
// navigation rows, total 7 + 29 + 18 = 54, which matches the table count.
TEST(GeneratedTablesTest, ComponentRowsComeInTheKindsAndOrderOfThePackages) {
  std::vector<std::pair<Kind, int>> groups;
  for (const auto& row : RCTThirdPartyComponentsProvider::source()) {
    if (groups.empty() || groups.back().first != row.kind) groups.emplace_back(row.kind, 0);
    ++groups.back().second;
  }
  EXPECT_THAT(groups,
              ElementsAre(std::pair{Kind::signInButton, 1}, std::pair{Kind::animationView, 1},
                          std::pair{Kind::richTextInput, 1}, std::pair{Kind::pager, 1},
                          std::pair{Kind::safeAreaProvider, 1}, std::pair{Kind::safeAreaView, 1},
                          std::pair{Kind::gestureButton, 1}, std::pair{Kind::vectorGraphics, 29},
                          std::pair{Kind::navigation, 18}));
}

TEST(GeneratedTablesTest, EveryComponentFindsItsOwnViewClass) {
  const auto table = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
  const Class view = NSClassFromString("UIView");
  ASSERT_NE(view, nullptr);
  std::set<std::string> componentNames;
  std::set<std::string> classNames;
  int ownName = 0;
  int viewSuffix = 0;
  for (const auto& row : RCTThirdPartyComponentsProvider::source()) {
    SCOPED_TRACE(std::string(row.componentName));
    componentNames.emplace(row.componentName);
    classNames.emplace(row.className);
    // The table entry for a component must be a class carrying the row's class name and deriving
    // from UIView. An instance of it must be a UIView that reports that same class object.
    auto cls = std::dynamic_pointer_cast<const ObjCClass>(table->objectForKey(row.componentName));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name(), row.className);
    EXPECT_TRUE(cls->isSubclassOfClass(*view));
    Id instance = cls->newInstance();
    ASSERT_NE(std::dynamic_pointer_cast<UIView>(instance), nullptr);
    EXPECT_EQ(&instance->objcClass(), cls.get());
    // Each class name either equals the component name or is the component name plus "View". The
    // counts 37 + 17 = 54 show every row follows one of the two patterns. The two sets of size 54
    // show that no name repeats.
    if (row.className == row.componentName) {
      ++ownName;
    } else if (row.className == std::string(row.componentName) + "View") {
      ++viewSuffix;
    }
  }
  EXPECT_EQ(componentNames.size(), 54u);
  EXPECT_EQ(classNames.size(), 54u);
  EXPECT_EQ(ownName, 37);
  EXPECT_EQ(viewSuffix, 17);
}

// Lookup is by exact key. A class name, the same name in another case, the empty string and a core
// view name all find nothing.
TEST(GeneratedTablesTest, AComponentOutsideTheTableFindsNoClass) {
  const auto table = RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
  for (const char* name : {"UIView", "TLVPagerView", "", "tlvpager", "RCTView"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(table->objectForKey(name), nullptr);
  }
}

// The row whose class is not registered is skipped while the other row is still added. The missing
// class name appears exactly once in the captured output.
TEST(GeneratedTablesTest, AComponentRowWithoutItsClassIsLeftOutAndReported) {
  const RCTThirdPartyComponentsProvider::SourceRow rows[] = {
      {Kind::pager, "TLVPager", "TLVPagerView"},
      {Kind::navigation, "GoneComponent", "GoneComponentView"},
  };
  console::Capture capture;
  auto table = RCTThirdPartyComponentsProvider::buildThirdPartyComponents(rows);
  EXPECT_EQ(table->count(), 1u);
  EXPECT_NE(table->objectForKey("TLVPager"), nullptr);
  EXPECT_EQ(table->objectForKey("GoneComponent"), nullptr);
  EXPECT_EQ(capture.count("GoneComponentView"), 1u);
}

// Module providers of every shape the builder meets.
struct SoundProvider : NSObject {};
struct PlainObject : NSObject {};
struct NeverMade : NSObject {};

// The function-local static runs its lambda once per process, even when several tests call this
// function. It registers three classes: one answering getTurboModule:, one plain object without
// that method, and one whose initializer returns an empty pointer, so no instance is ever made
// even though the class has the method.
void registerProviderClassesOnce() {
  static const bool registered = [] {
    ObjCClassBuilder<SoundProvider>("TestSoundModuleProvider")
        .methodWithArguments(
            "getTurboModule:", [](SoundProvider&, std::span<const Id>) -> Id { return nullptr; })
        .registerClass();
    ObjCClassBuilder<PlainObject>("TestPlainObjectProvider").registerClass();
    ObjCClassBuilder<NeverMade>("TestProviderWithoutInstance")
        .initializer([] { return std::shared_ptr<NeverMade>(); })
        .methodWithArguments(
            "getTurboModule:", [](NeverMade&, std::span<const Id>) -> Id { return nullptr; })
        .registerClass();
    return true;
  }();
  (void)registered;
}

TEST(GeneratedTablesTest, ModuleProviderFailuresAreReportedOnceAndLeftOut) {
  registerProviderClassesOnce();
  struct Case {
    const char* name;
    std::vector<RCTModuleProviders::SourceEntry> source;
    std::vector<std::string> expectedModules;
    std::vector<std::string> expectedReports;
  };
  // The expected reports are compared by suffix with EndsWith, so nothing in a captured line
  // before these words is checked.
  const std::string missing =
      "[error][RCTModuleProviders:32] Module provider TestMissingProvider cannot be found in the "
      "runtime";
  const std::string plain =
      "[error][RCTModuleProviders:38] Module provider TestPlainObjectProvider does not conform to "
      "RCTModuleProvider";
  const std::string noInstance =
      "[error][RCTModuleProviders:38] Module provider TestProviderWithoutInstance does not conform "
      "to RCTModuleProvider";
  // In "sound beside failing", the failures do not stop the build: the sound provider is kept, and
  // the two reports come in source order. A class that cannot make an instance gets the same "does
  // not conform" report as one lacking the method.
  const Case cases[] = {
      {"class absent", {{"Missing", "TestMissingProvider"}}, {}, {missing}},
      {"instance lacks getTurboModule:", {{"Plain", "TestPlainObjectProvider"}}, {}, {plain}},
      {"no instance made", {{"Never", "TestProviderWithoutInstance"}}, {}, {noInstance}},
      {"sound beside failing",
       {{"Missing", "TestMissingProvider"},
        {"Sound", "TestSoundModuleProvider"},
        {"Plain", "TestPlainObjectProvider"}},
       {"Sound"},
       {missing, plain}},
      {"sound only", {{"Sound", "TestSoundModuleProvider"}}, {"Sound"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console::Capture capture;
    auto table = RCTModuleProviders::buildModuleProviders(c.source);
    std::vector<std::string> modules;
    // Every entry kept in the table must answer getTurboModule:.
    for (const auto& [name, provider] : table->entries()) {
      modules.push_back(name);
      EXPECT_TRUE(provider->respondsToSelector("getTurboModule:"));
    }
    EXPECT_EQ(modules, c.expectedModules);
    const auto lines = capture.texts(console::Stream::standardError);
    ASSERT_EQ(lines.size(), c.expectedReports.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_THAT(lines[i], EndsWith(c.expectedReports[i]));
  }
}

}  // namespace
