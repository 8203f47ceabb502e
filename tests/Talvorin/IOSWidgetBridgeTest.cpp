/*
 * Tests the widget bridge. The bridge stores a payload string under a fixed key in an App Group's
 * user defaults and asks the widget centre to reload timelines. The fixture gives each test its
 * own data home, captures console output, and builds a bridge for the default group. TearDown
 * requires the console to be empty, so any test that makes the store fail must check and clear its
 * one log line itself. The later tests reach the same bridge the way the UI runtime does: through
 * the class registry, its exported method records and full selectors.
 */
#include "Talvorin/IOSWidgetBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/SQLiteBusyWait.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "tests/support/FailingStoreWrites.h"
#include "tests/support/ScopedDataHome.h"

namespace {

// The group that both the fixture's bridge and storedPayload use; the environment test expects the
// default group to equal it.
constexpr const char* kGroup = "group.com.talvorin.Talvorin.widgets";

// Records how a promise was settled, through the callbacks the runtime would pass.
struct RecordedPromise {
  // One reject call. Of the error argument only its presence is kept, because the tests check that
  // none is passed.
  struct Rejection {
    std::string code;
    std::string message;
    bool hadError;
  };
  std::vector<Id> resolutions;
  std::vector<Rejection> rejections;

  RCTPromiseResolveBlock resolve() {
    // The block captures this, so the RecordedPromise must outlive every call of it. Each call
    // appends an entry, so a second resolve shows up as a second entry.
    return [this](Id value) { resolutions.push_back(std::move(value)); };
  }
  RCTPromiseRejectBlock reject() {
    return [this](const std::string& code, const std::string& message,
                  const std::shared_ptr<NSError>& error) {
      rejections.push_back({code, message, error != nullptr});
    };
  }
  // True only for exactly one resolve with a null value and no reject, which is how a successful
  // write settles.
  bool resolvedOnceWithNoValue() const {
    return rejections.empty() && resolutions.size() == 1 && resolutions[0] == nullptr;
  }
};

// Reads back through a fresh user-defaults handle rather than through the bridge. It returns
// nullopt when the suite cannot be opened or the key is absent, so "never written" can be told
// apart from "written empty".
std::optional<std::string> storedPayload(const std::string& group = kGroup) {
  auto store = NSUserDefaults::initWithSuiteName(group);
  auto value = store ? store->stringForKey("widget_payload") : nullptr;
  return value ? std::optional(value->value()) : std::nullopt;
}

class IOSWidgetBridgeTest : public ::testing::Test {
 protected:
  // The bridge itself never logs; a store that fails says why in one line (checked and cleared by
  // the tests that make it fail).
  void TearDown() override { EXPECT_THAT(console.lines(), ::testing::IsEmpty()); }

  // The one log line beside a rejection, with the reason; cleared afterwards.
  void expectOneLogLineWithReason(const std::string& reason) {
    // An ASSERT here returns from this helper only; the unchecked line then stays and fails
    // TearDown as well.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_THAT(console.lines()[0].text, ::testing::HasSubstr(reason));
    // Clearing is needed because TearDown expects no lines left.
    console.clear();
  }

  // Members are built in declaration order and destroyed in reverse, so the data home exists
  // before the bridge is made and outlives it.
  talvorin::test::ScopedDataHome dataHome;
  console::Capture console;
  IOSWidgetBridge bridge{kGroup};
};

TEST_F(IOSWidgetBridgeTest, SettingsComeFromTheEnvironmentWhenCreated) {
  // Both an unset and an empty variable fall back to the default group.
  unsetenv("TALVORIN_APP_GROUP_ID");
  EXPECT_EQ(IOSWidgetBridge().appGroupID(), "group.com.talvorin.Talvorin.widgets");
  setenv("TALVORIN_APP_GROUP_ID", "", 1);
  EXPECT_EQ(IOSWidgetBridge().appGroupID(), "group.com.talvorin.Talvorin.widgets");
  setenv("TALVORIN_APP_GROUP_ID", "group.com.example.test", 1);
  IOSWidgetBridge configured;
  // The variable is read when the bridge is built, so unsetting it afterwards leaves the
  // configured group in place.
  unsetenv("TALVORIN_APP_GROUP_ID");
  EXPECT_EQ(configured.appGroupID(), "group.com.example.test");
  EXPECT_EQ(configured.storageKey(), "widget_payload");
}

TEST_F(IOSWidgetBridgeTest, StoresThePayloadExactlyAsReceivedAndResolvesWithNoValue) {
  struct Case {
    const char* name;
    std::shared_ptr<NSString> json;
    std::string stored;
  };
  // The payload is stored without parsing: invalid JSON and surrounding blanks survive as they
  // are, and a null argument is stored as an empty string.
  const Case cases[] = {
      {"JSON", NSString::make(R"({"streak":3,"title":"Today"})"),
       R"({"streak":3,"title":"Today"})"},
      {"empty", NSString::make(""), ""},
      {"null argument", nullptr, ""},
      {"not JSON", NSString::make("not json at all {"), "not json at all {"},
      {"blanks kept", NSString::make("  {\"a\":1}\n "), "  {\"a\":1}\n "},
  };
  // All cases share one bridge, so each write overwrites the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedPromise promise;
    bridge.writeToAppGroup(c.json, promise.resolve(), promise.reject());
    EXPECT_TRUE(promise.resolvedOnceWithNoValue());
    EXPECT_EQ(storedPayload(), c.stored);
  }
}

TEST_F(IOSWidgetBridgeTest, TheLaterOfTwoWritesIsKept) {
  RecordedPromise first;
  RecordedPromise second;
  bridge.writeToAppGroup(NSString::make("first"), first.resolve(), first.reject());
  bridge.writeToAppGroup(NSString::make("second"), second.resolve(), second.reject());
  EXPECT_TRUE(first.resolvedOnceWithNoValue());
  EXPECT_TRUE(second.resolvedOnceWithNoValue());
  EXPECT_EQ(storedPayload(), "second");
}

TEST_F(IOSWidgetBridgeTest, RejectsWhenTheAppGroupStoreCannotBeOpened) {
  // The directory that holds the suite's store file. The last case replaces it with a regular file
  // so that opening the store fails.
  const auto container = NSUserDefaults::storePathForSuiteName(kGroup)->parent_path();
  struct Case {
    std::string group;
    bool blockContainer;
    std::string reason;
  };
  // The first three names are refused as suite names. The last name is valid, but its container is
  // a file. Each reason is checked against the single log line.
  const Case cases[] = {
      {"../outside", false, "\"../outside\" is not a valid suite name"},
      {"group.com.talvorin/../../escape", false, "is not a valid suite name"},
      {"", false, "\"\" is not a valid suite name"},
      {kGroup, true, container.string() + ": it is not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    if (c.blockContainer) {
      std::filesystem::create_directories(container.parent_path());
      std::ofstream(container) << "in the way";
    }
    RecordedPromise promise;
    // A temporary bridge for each name; the rejection message repeats the name verbatim, including
    // the empty one.
    IOSWidgetBridge(c.group).writeToAppGroup(NSString::make("payload"), promise.resolve(),
                                             promise.reject());
    EXPECT_THAT(promise.resolutions, ::testing::IsEmpty());
    ASSERT_EQ(promise.rejections.size(), 1u);
    EXPECT_EQ(promise.rejections[0].code, "APP_GROUP_ERROR");
    EXPECT_EQ(promise.rejections[0].message, "Cannot open App Group: " + c.group);
    // Rejections carry no NSError, only a code and a message.
    EXPECT_FALSE(promise.rejections[0].hadError);
    expectOneLogLineWithReason(c.reason);
  }
  // Shows that the names containing ".." created nothing beside the data home.
  EXPECT_FALSE(std::filesystem::exists(dataHome.path().parent_path() / "outside"));
  EXPECT_FALSE(std::filesystem::exists(dataHome.path().parent_path() / "escape"));
}

TEST_F(IOSWidgetBridgeTest, AStoreThatCannotBeOpenedKeepsItsPayload) {
  RecordedPromise earlier;
  bridge.writeToAppGroup(NSString::make("earlier"), earlier.resolve(), earlier.reject());
  const auto container = NSUserDefaults::storePathForSuiteName(kGroup)->parent_path();
  const auto aside = container.parent_path() / "aside";
  // Moving the container aside rather than deleting it keeps the earlier store intact so it can be
  // put back for the read.
  std::filesystem::rename(container, aside);
  std::ofstream(container) << "in the way";

  RecordedPromise promise;
  bridge.writeToAppGroup(NSString::make("later"), promise.resolve(), promise.reject());
  ASSERT_EQ(promise.rejections.size(), 1u);
  expectOneLogLineWithReason("it is not a directory");

  // The blocking file must go first, because a directory cannot be renamed over a regular file.
  std::filesystem::remove(container);
  std::filesystem::rename(aside, container);
  EXPECT_EQ(storedPayload(), "earlier");
}

TEST_F(IOSWidgetBridgeTest, RejectsRatherThanResolvesWhenThePayloadCannotBeStored) {
  RecordedPromise earlier;
  bridge.writeToAppGroup(NSString::make("earlier"), earlier.resolve(), earlier.reject());
  // Makes changes to this store file get refused until end(). active() guards that this took
  // effect; otherwise the write below would succeed and the test would fail for the wrong reason.
  talvorin::test::FailingStoreWrites failing(*NSUserDefaults::storePathForSuiteName(kGroup));
  ASSERT_TRUE(failing.active());

  RecordedPromise promise;
  bridge.writeToAppGroup(NSString::make("later"), promise.resolve(), promise.reject());
  EXPECT_THAT(promise.resolutions, ::testing::IsEmpty());
  ASSERT_EQ(promise.rejections.size(), 1u);
  EXPECT_EQ(promise.rejections[0].code, "APP_GROUP_ERROR");
  // "write" rather than "open": the message tells which step failed.
  EXPECT_EQ(promise.rejections[0].message, std::string("Cannot write to App Group: ") + kGroup);
  EXPECT_FALSE(promise.rejections[0].hadError);
  expectOneLogLineWithReason("refused");  // SQLite's message for the refused change

  // Ended before the read-back, because storedPayload opens the same store file.
  failing.end();
  EXPECT_EQ(storedPayload(), "earlier") << "the failed payload did not land afterwards";
}

TEST_F(IOSWidgetBridgeTest, ReloadWidgetAsksTheWidgetCentreEvenBeforeAnyWrite) {
  // Needs no stored payload. Each call adds one reload, so two calls give a count of 2, and the
  // nullopt below shows reloading writes nothing.
  bridge.reloadWidget();
  bridge.reloadWidget();
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  ASSERT_TRUE(reloads.has_value());
  EXPECT_EQ(reloads->count, 2);
  EXPECT_EQ(storedPayload(), std::nullopt);
}

TEST_F(IOSWidgetBridgeTest, ReloadWidgetReportsNothingWhenNoReloadCanBeRecorded) {
  // A file where the widget centre expects a directory. reloadWidget has no promise, so the only
  // trace of the failure is one log line.
  std::ofstream(dataHome.path() / "widget-center") << "in the way";
  bridge.reloadWidget();
  expectOneLogLineWithReason("it is not a directory");
}

// A lock's waits on a clock that moves only by the waits themselves, so nothing sleeps.
class InstantBusyWait final : public SQLiteBusyWait {
 public:
  // Time is the sum of all pauses since a zero epoch, so the clock moves only when pause is
  // called.
  TimePoint now() const override { return TimePoint(std::chrono::nanoseconds(elapsed_.load())); }
  void pause(std::chrono::milliseconds duration) override {
    // An atomic add, so pauses from several threads all count.
    elapsed_ += std::chrono::nanoseconds(duration).count();
  }
  std::chrono::milliseconds waited() const {
    // Truncates to whole milliseconds; for example 1,500,000 ns reads as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(elapsed_.load()));
  }

 private:
  std::atomic<std::int64_t> elapsed_{0};
};

// A write against a store that another connection has locked must give up after one busy timeout
// in total, not one timeout per store step.
TEST_F(IOSWidgetBridgeTest, AWriteToAStoreLockedElsewhereWaitsOneBusyTimeoutInAll) {
  RecordedPromise earlier;
  bridge.writeToAppGroup(NSString::make("earlier"), earlier.resolve(), earlier.reject());
  // Another process holds the store's write lock for as long as it likes.
  auto other = SQLiteDatabase::open(*NSUserDefaults::storePathForSuiteName(kGroup));
  ASSERT_TRUE(other.ok());
  // Takes the write lock and holds it until the ROLLBACK below; the uncommitted 'locked' value
  // never becomes visible.
  ASSERT_TRUE((*other)->execute("BEGIN EXCLUSIVE"));
  ASSERT_TRUE((*other)->execute("UPDATE preferences SET value = 'locked'"));

  InstantBusyWait wait;
  // For this scope, busy waits use the instant clock, so the wait costs no real time and its total
  // can be measured.
  ScopedSQLiteBusyWaitOverride instant(wait);
  RecordedPromise promise;
  bridge.writeToAppGroup(NSString::make("later"), promise.resolve(), promise.reject());
  ASSERT_EQ(promise.rejections.size(), 1u);
  EXPECT_EQ(promise.rejections[0].message, std::string("Cannot write to App Group: ") + kGroup);
  // A total of twice the timeout would mean each step restarted its own wait.
  EXPECT_EQ(wait.waited(), std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMilliseconds))
      << "setObject and synchronize share one timeout";
  expectOneLogLineWithReason("database is locked");

  // Releases the lock and discards 'locked', so the earlier payload reads back unchanged.
  ASSERT_TRUE((*other)->execute("ROLLBACK"));
  EXPECT_EQ(storedPayload(), "earlier");
}

// What the UI runtime sees of the module through the class registry.
class IOSWidgetBridgeModuleTest : public ::testing::Test {
 protected:
  talvorin::test::ScopedDataHome dataHome;
  // Null if no class is registered under this name; each test asserts that first.
  Class moduleClass = NSClassFromString("IOSWidgetBridge");
};

const RCTMethodInfo* exportedRecord(const Class& cls, const std::string& selector) {
  // An export selector answers an NSValue holding a pointer to a method record. Any other answer
  // gives null.
  auto value = std::dynamic_pointer_cast<NSValue>(cls->performSelector(selector));
  return value ? static_cast<const RCTMethodInfo*>(value->pointerValue()) : nullptr;
}

// Uses the explicit jsName if it is non-empty. Otherwise it takes the objcName up to its first
// colon: "writeToAppGroup:(NSString *)json …" gives "writeToAppGroup". With no colon, find returns
// npos and substr keeps the whole string, so "reloadWidget" stays as it is.
std::string jsNameOf(const RCTMethodInfo& info) {
  std::string_view jsName = info.jsName;
  if (!jsName.empty()) return std::string(jsName);
  std::string_view objcName = info.objcName;
  return std::string(objcName.substr(0, objcName.find(':')));
}

TEST_F(IOSWidgetBridgeModuleTest, IsRegisteredOnceAtLoadUnderItsClassName) {
  ASSERT_NE(moduleClass, nullptr);
  auto modules = RCTGetModuleClasses();
  // The class must appear exactly once among the registered modules.
  EXPECT_EQ(std::count(modules.begin(), modules.end(), moduleClass), 1);
  auto name = std::dynamic_pointer_cast<NSString>(moduleClass->performSelector("moduleName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->value(), "");
  EXPECT_EQ(NSStringFromClass(moduleClass), "IOSWidgetBridge");
  auto mainQueue =
      std::dynamic_pointer_cast<NSNumber>(moduleClass->performSelector("requiresMainQueueSetup"));
  ASSERT_NE(mainQueue, nullptr);
  // isBoolean makes sure the answer is a boolean NSNumber, not an integer zero.
  EXPECT_TRUE(mainQueue->isBoolean());
  EXPECT_FALSE(mainQueue->boolValue());
}

TEST_F(IOSWidgetBridgeModuleTest, ExportsItsTwoMethodsAsAsynchronousRecords) {
  ASSERT_NE(moduleClass, nullptr);
  std::vector<std::string> exports;
  // Only the class's own methods, filtered by the export prefix; ElementsAre requires exactly
  // these two, in this order.
  for (const auto& selector : moduleClass->ownClassMethodNames()) {
    if (selector.starts_with(kRCTExportMethodPrefix)) exports.push_back(selector);
  }
  EXPECT_THAT(exports, ::testing::ElementsAre("__rct_export__140", "__rct_export__161"));

  const auto* write = exportedRecord(moduleClass, "__rct_export__140");
  ASSERT_NE(write, nullptr);
  // The record is the bridge's own static constant, not a copy.
  EXPECT_EQ(write, &IOSWidgetBridge::kWriteToAppGroupMethod) << "answered by address";
  EXPECT_STREQ(write->jsName, "");
  EXPECT_STREQ(write->objcName,
               "writeToAppGroup:(NSString *)json resolve:(RCTPromiseResolveBlock)resolve "
               "reject:(RCTPromiseRejectBlock)reject");
  EXPECT_FALSE(write->isSync);
  EXPECT_EQ(jsNameOf(*write), "writeToAppGroup");

  const auto* reload = exportedRecord(moduleClass, "__rct_export__161");
  ASSERT_NE(reload, nullptr);
  EXPECT_STREQ(reload->jsName, "");
  EXPECT_STREQ(reload->objcName, "reloadWidget");
  EXPECT_FALSE(reload->isSync);
  EXPECT_EQ(jsNameOf(*reload), "reloadWidget");
}

TEST_F(IOSWidgetBridgeModuleTest, RunsItsMethodsWhenSentByFullSelector) {
  ASSERT_NE(moduleClass, nullptr);
  Id module = moduleClass->newInstance();
  ASSERT_NE(std::dynamic_pointer_cast<IOSWidgetBridge>(module), nullptr);
  EXPECT_TRUE(moduleClass->instancesRespondToSelector("writeToAppGroup:resolve:reject:"));
  EXPECT_TRUE(moduleClass->instancesRespondToSelector("reloadWidget"));

  RecordedPromise promise;
  // The arguments follow the selector's order (json, resolve, reject), with each block wrapped as
  // an object.
  const Id arguments[] = {NSString::make("{\"sent\":true}"),
                          RCTPromiseResolveBlockObject::make(promise.resolve()),
                          RCTPromiseRejectBlockObject::make(promise.reject())};
  moduleClass->sendInstanceMethod(*module, "writeToAppGroup:resolve:reject:", arguments);
  EXPECT_TRUE(promise.resolvedOnceWithNoValue());
  EXPECT_EQ(storedPayload(), "{\"sent\":true}");

  moduleClass->sendInstanceMethod(*module, "reloadWidget", {});
  // Each test has a fresh data home, so this single reload gives a count of 1.
  EXPECT_EQ(WidgetCenter::sharedCenter()->timelineReloads()->count, 1);
}

}  // namespace
