/*
 * Tests the microphone permission module. The module reads or requests record permission from one
 * of two audio interfaces, chosen by the system version: 17 and later use the application
 * interface, older versions the session. The fixture installs a FakeAuthority for each interface
 * through scoped overrides and sets the version through an environment variable. checkMic resolves
 * with a word before it returns. requestMic keeps only its resolve callback until the chosen
 * authority calls the completion, possibly on another thread. The class tests reach the module
 * through the registry by its records and selectors.
 */
#include "Talvorin/MicPermissionModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/avfaudio/RecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSProcessInfo.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSValue.h"
#include "tests/support/ScopedEnvironmentVariable.h"

namespace {

using namespace avfaudio;
using talvorin::test::ScopedEnvironmentVariable;
using ::testing::ElementsAre;

// Stands in for the system behind one audio interface: reports a set value and keeps each
// request's completion for the test to call.
class FakeAuthority final : public RecordPermissionAuthority {
 public:
  std::uint32_t recordPermission() override {
    // Counted so tests can tell which interface was asked.
    ++reads;
    return value;
  }
  // Keeps the completion without calling it; the test decides when, and on which thread, it runs.
  void requestRecordPermission(Completion completion) override {
    std::lock_guard lock(mutex_);
    completions_.push_back(std::move(completion));
  }
  // Takes the completion of the request made n-th (from 0); the fake lets go of it.
  Completion takeCompletion(std::size_t n) {
    std::lock_guard lock(mutex_);
    // at() throws on a bad index. The moved-from slot stays in the vector, so indexes remain
    // stable and requestCount still counts taken completions.
    return std::move(completions_.at(n));
  }
  std::size_t requestCount() {
    std::lock_guard lock(mutex_);
    return completions_.size();
  }

  // Atomics, because the test sets them and calls on other threads may read them.
  std::atomic<std::uint32_t> value{kRecordPermissionUndetermined};
  std::atomic<int> reads{0};

 private:
  std::mutex mutex_;
  std::vector<Completion> completions_;
};

// One promise: what its callbacks were called with, how often, and on which thread.
class Promise {
 public:
  RCTPromiseResolveBlock resolve() {
    // Records the value and thread of every resolve; value() reports the first one, resolveThread
    // the latest.
    return [this](Id value) {
      std::lock_guard lock(mutex_);
      resolved_.push_back(std::move(value));
      resolveThread_ = std::this_thread::get_id();
    };
  }
  RCTPromiseRejectBlock reject() {
    // A reject is only counted; its code, message and error are ignored.
    return [this](const std::string&, const std::string&, const std::shared_ptr<NSError>&) {
      ++rejections_;
    };
  }
  std::size_t resolveCount() {
    std::lock_guard lock(mutex_);
    return resolved_.size();
  }
  Id value() {
    std::lock_guard lock(mutex_);
    return resolved_.empty() ? nullptr : resolved_.front();
  }
  std::optional<bool> boolean() {
    auto number = std::dynamic_pointer_cast<NSNumber>(value());
    // nullopt unless the value is a boolean NSNumber, so an integer 1 does not pass as true.
    if (!number || !number->isBoolean()) return std::nullopt;
    return number->boolValue();
  }
  std::optional<std::string> text() {
    auto string = std::dynamic_pointer_cast<NSString>(value());
    if (!string) return std::nullopt;
    return string->value();
  }
  // A default thread id if the promise was never resolved.
  std::thread::id resolveThread() {
    std::lock_guard lock(mutex_);
    return resolveThread_;
  }
  int rejections() const { return rejections_.load(); }

 private:
  std::mutex mutex_;
  std::vector<Id> resolved_;
  std::thread::id resolveThread_;
  std::atomic<int> rejections_{0};
};

class MicPermissionModuleTest : public ::testing::Test {
 protected:
  // Runs the body as on a system of the given version.
  void onSystem(const char* version) {
    // emplace destroys any earlier override before setting the new one. The last version stays set
    // until the fixture is destroyed.
    system_.emplace(NSProcessInfo::kSystemVersionVariable, version);
  }

  // The fakes are declared before the overrides, so the overrides go first on destruction and
  // never refer to a destroyed fake.
  FakeAuthority application;
  FakeAuthority session;
  ScopedRecordPermissionAuthorityOverride applicationOverride{AudioInterface::application,
                                                              application};
  ScopedRecordPermissionAuthorityOverride sessionOverride{AudioInterface::session, session};
  std::optional<ScopedEnvironmentVariable> system_;
  MicPermissionModule module;
};

struct SystemCase {
  const char* version;
  bool usesAudioApplication;
};
// Boundaries: "17.0.0" is the lowest version that uses the application interface and "16.9.9" the
// highest that does not. "26.1" and "16.0" check two-part versions.
constexpr SystemCase kSystems[] = {
    {"17.0.0", true},  {"17.0.1", true}, {"18.0.0", true},  {"26.1", true},
    {"16.9.9", false}, {"16.0", false},  {"15.1.0", false},
};

TEST_F(MicPermissionModuleTest, SystemsFrom17UseTheApplicationInterfaceOlderOnesTheSession) {
  for (const SystemCase& c : kSystems) {
    SCOPED_TRACE(c.version);
    onSystem(c.version);
    FakeAuthority& chosen = c.usesAudioApplication ? application : session;
    FakeAuthority& other = c.usesAudioApplication ? session : application;
    // The fakes accumulate across iterations, so counts are taken before the calls and compared as
    // differences.
    const int readsBefore = chosen.reads.load();
    const std::size_t requestsBefore = chosen.requestCount();
    const int otherReadsBefore = other.reads.load();
    const std::size_t otherRequestsBefore = other.requestCount();

    Promise check;
    module.checkMic(check.resolve(), check.reject());
    Promise request;
    module.requestMic(request.resolve(), request.reject());

    EXPECT_EQ(chosen.reads.load(), readsBefore + 1);
    EXPECT_EQ(chosen.requestCount(), requestsBefore + 1);
    EXPECT_EQ(other.reads.load(), otherReadsBefore);
    EXPECT_EQ(other.requestCount(), otherRequestsBefore);
  }
}

TEST_F(MicPermissionModuleTest, CheckMicResolvesTheWordForThePermissionBeforeReturning) {
  struct Case {
    std::uint32_t permission;
    const char* word;
  };
  // The three known codes map to their words. Zero, an unlisted four-character code and all-ones
  // bits all give "unknown".
  const Case cases[] = {
      {kRecordPermissionDenied, "denied"},   {kRecordPermissionUndetermined, "undetermined"},
      {kRecordPermissionGranted, "granted"}, {0, "unknown"},
      {fourCharCode("abcd"), "unknown"},     {0xFFFFFFFF, "unknown"},
  };
  for (const char* version : {"17.0.0", "16.4.1"}) {
    onSystem(version);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(version) + " " + c.word);
      // Both fakes get the same value, so the word does not depend on which interface answers.
      application.value = c.permission;
      session.value = c.permission;
      Promise promise;
      module.checkMic(promise.resolve(), promise.reject());
      EXPECT_EQ(promise.resolveCount(), 1u);
      EXPECT_EQ(promise.text(), c.word);
      // Resolved on the calling thread, before checkMic returned.
      EXPECT_EQ(promise.resolveThread(), std::this_thread::get_id());
      EXPECT_EQ(promise.rejections(), 0);
    }
  }
}

TEST_F(MicPermissionModuleTest, RequestMicResolvesABooleanFromTheCompletionAndNeverRejects) {
  struct Case {
    BOOL granted;
    bool expected;
  };
  // Any nonzero BOOL counts as granted, including 2 and -1.
  const Case cases[] = {{0, false}, {1, true}, {2, true}, {-1, true}};
  // kSystems[0] uses the application interface and kSystems[4] the session.
  for (const SystemCase& system : {kSystems[0], kSystems[4]}) {
    onSystem(system.version);
    FakeAuthority& authority = system.usesAudioApplication ? application : session;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(system.version) + " granted=" + std::to_string(c.granted));
      Promise promise;
      module.requestMic(promise.resolve(), promise.reject());
      EXPECT_EQ(promise.resolveCount(), 0u) << "resolved before the system answered";
      // The completion of the latest request. Earlier ones were taken but still count, hence the
      // minus one.
      authority.takeCompletion(authority.requestCount() - 1)(c.granted);
      EXPECT_EQ(promise.resolveCount(), 1u);
      EXPECT_EQ(promise.boolean(), c.expected);
      EXPECT_EQ(promise.rejections(), 0);
    }
  }
}

TEST_F(MicPermissionModuleTest, ACompletionOnAnotherThreadResolvesThereOnce) {
  onSystem("17.0.0");
  Promise promise;
  module.requestMic(promise.resolve(), promise.reject());
  std::thread::id systemThread;
  std::thread system([&] {
    systemThread = std::this_thread::get_id();
    // The completion runs on a new thread, and the resolve is expected on that same thread, with
    // no hop back.
    application.takeCompletion(0)(1);
  });
  system.join();
  EXPECT_EQ(promise.resolveCount(), 1u);
  EXPECT_EQ(promise.boolean(), true);
  EXPECT_EQ(promise.resolveThread(), systemThread);
}

TEST_F(MicPermissionModuleTest, EachRequestInFlightIsResolvedByItsOwnCompletion) {
  onSystem("16.0.0");
  Promise first;
  Promise second;
  module.requestMic(first.resolve(), first.reject());
  module.requestMic(second.resolve(), second.reject());
  ASSERT_EQ(session.requestCount(), 2u);

  // The later request is answered first; the earlier one must stay pending until its own
  // completion runs.
  std::thread later([completion = session.takeCompletion(1)] { completion(0); });
  later.join();
  EXPECT_EQ(first.resolveCount(), 0u);
  EXPECT_EQ(second.boolean(), false);

  std::thread earlier([completion = session.takeCompletion(0)] { completion(1); });
  earlier.join();
  EXPECT_EQ(first.boolean(), true);
  EXPECT_EQ(first.resolveCount(), 1u);
  EXPECT_EQ(second.resolveCount(), 1u);
}

TEST_F(MicPermissionModuleTest, APendingRequestHoldsOnlyItsResolveCallback) {
  onSystem("17.0.0");
  auto resolveToken = std::make_shared<int>(0);
  auto rejectToken = std::make_shared<int>(0);
  std::weak_ptr<int> resolveHeld = resolveToken;
  std::weak_ptr<int> rejectHeld = rejectToken;
  // Each callback owns a token, and the weak pointers show when a callback is destroyed: reject as
  // soon as requestMic returns, resolve only after the completion has run and been destroyed.
  module.requestMic([token = std::move(resolveToken)](Id) {},
                    [token = std::move(rejectToken)](const std::string&, const std::string&,
                                                     const std::shared_ptr<NSError>&) {});
  EXPECT_TRUE(rejectHeld.expired()) << "the reject callback outlived the call";
  EXPECT_FALSE(resolveHeld.expired()) << "the pending request lost its resolve callback";
  {
    // The scope destroys the completion at the brace, which releases the resolve callback it held.
    auto completion = application.takeCompletion(0);
    completion(1);
  }
  EXPECT_TRUE(resolveHeld.expired());
}

TEST(MicPermissionModuleClassTest, RegistersWithTheRuntimeOnceUnderItsClassName) {
  Class cls = NSClassFromString("MicPermissionModule");
  ASSERT_NE(cls, nullptr);
  std::vector<Class> modules = RCTGetModuleClasses();
  EXPECT_EQ(std::count(modules.begin(), modules.end(), cls), 1);
  ASSERT_FALSE(modules.empty());
  // In this test binary the module is the first class registered at load time.
  EXPECT_EQ(modules.front(), cls) << "the first of the load-time registrations";

  auto name = std::dynamic_pointer_cast<NSString>(cls->performSelector("moduleName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->value(), "");
  auto mainQueue =
      std::dynamic_pointer_cast<NSNumber>(cls->performSelector("requiresMainQueueSetup"));
  ASSERT_NE(mainQueue, nullptr);
  EXPECT_TRUE(mainQueue->isBoolean());
  EXPECT_FALSE(mainQueue->boolValue());
}

TEST(MicPermissionModuleClassTest, ExportsBothMethodsAsAsynchronousPromiseMethods) {
  Class cls = NSClassFromString("MicPermissionModule");
  ASSERT_NE(cls, nullptr);
  std::vector<std::string> exports;
  for (const std::string& selector : cls->ownClassMethodNames()) {
    if (selector.starts_with(kRCTExportMethodPrefix)) exports.push_back(selector);
  }
  // Exactly these two export selectors, in this order.
  EXPECT_THAT(exports, ElementsAre("__rct_export__60", "__rct_export__91"));

  struct Case {
    const char* selector;
    const char* signature;
    const char* jsName;
  };
  const Case cases[] = {
      {"__rct_export__60",
       "requestMic:(RCTPromiseResolveBlock)resolve rejecter:(RCTPromiseRejectBlock)reject",
       "requestMic"},
      {"__rct_export__91",
       "checkMic:(RCTPromiseResolveBlock)resolve rejecter:(RCTPromiseRejectBlock)reject",
       "checkMic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    auto value = std::dynamic_pointer_cast<NSValue>(cls->performSelector(c.selector));
    ASSERT_NE(value, nullptr);
    const auto* record = static_cast<const RCTMethodInfo*>(value->pointerValue());
    // Asked twice; the same pointer both times shows the record is not rebuilt.
    auto again = std::dynamic_pointer_cast<NSValue>(cls->performSelector(c.selector));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pointerValue(), record) << "the same constant record every time";
    EXPECT_STREQ(record->jsName, "");
    EXPECT_STREQ(record->objcName, c.signature);
    EXPECT_FALSE(record->isSync);
    const std::string_view signature = record->objcName;
    // The JavaScript name is the signature up to its first colon, because jsName is empty.
    EXPECT_EQ(signature.substr(0, signature.find(':')), c.jsName);
  }
}

TEST(MicPermissionModuleClassTest, TheRuntimeReachesBothMethodsBySelector) {
  // Only the application interface is overridden; version 17.0.0 makes the module choose it.
  FakeAuthority application;
  ScopedRecordPermissionAuthorityOverride applicationOverride(AudioInterface::application,
                                                              application);
  ScopedEnvironmentVariable system(NSProcessInfo::kSystemVersionVariable, "17.0.0");
  application.value = kRecordPermissionGranted;

  Class cls = NSClassFromString("MicPermissionModule");
  ASSERT_NE(cls, nullptr);
  Id instance = cls->newInstance();
  ASSERT_NE(std::dynamic_pointer_cast<MicPermissionModule>(instance), nullptr);
  EXPECT_EQ(NSStringFromClass(&instance->objcClass()), "MicPermissionModule");

  Promise check;
  const Id checkArguments[] = {RCTPromiseResolveBlockObject::make(check.resolve()),
                               RCTPromiseRejectBlockObject::make(check.reject())};
  EXPECT_TRUE(instance->respondsToSelector("checkMic:rejecter:"));
  cls->sendInstanceMethod(*instance, "checkMic:rejecter:", checkArguments);
  EXPECT_EQ(check.text(), "granted");

  Promise request;
  const Id requestArguments[] = {RCTPromiseResolveBlockObject::make(request.resolve()),
                                 RCTPromiseRejectBlockObject::make(request.reject())};
  cls->sendInstanceMethod(*instance, "requestMic:rejecter:", requestArguments);
  ASSERT_EQ(application.requestCount(), 1u);
  // Completion value 1 must resolve the boolean true.
  application.takeCompletion(0)(1);
  EXPECT_EQ(request.boolean(), true);
}

}  // namespace
