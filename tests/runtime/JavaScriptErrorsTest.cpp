/*
 * Checks what JavaScript sees when native work or its own code fails: a native promise rejection
 * becomes an error carrying code, message, userInfo, domain and the asking stack, and unhandled
 * rejections and uncaught exceptions are logged once each. A module registered at load time
 * rejects with a native error that has a domain and details, next to the shared test modules that
 * the fixture registers before each test. The last test counts module and binding creations to
 * show that listing NativeModules makes neither.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTDependencyProvider.h"
#include "runtime/TurboModule.h"
#include "tests/runtime/TestModules.h"
#include "tests/support/JavaScriptRuntimeTest.h"

namespace talvorin::test {
namespace {

// "DetailedFailureModule": rejects with a native error that has a domain and details, as a
// system call's failure brings one.
class DetailedFailureModule : public NSObject {};

// The exported selector text declares one NSString argument followed by the resolve and reject
// blocks; the registration below binds the matching selector failWithError:resolve:reject:.
constexpr RCTMethodInfo kFailWithError{
    "",
    "failWithError:(NSString *)domain resolve:(RCTPromiseResolveBlock)resolve "
    "reject:(RCTPromiseRejectBlock)reject",
    false};

TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(51), registerDetailedFailureModule) {
  RCTRegisterModule(
      ObjCClassBuilder<DetailedFailureModule>("DetailedFailureModule")
          .classMethod("__rct_export__1", [] { return RCTExportedMethodRecord(kFailWithError); })
          .methodWithArguments(
              "failWithError:resolve:reject:",
              [](DetailedFailureModule&, std::span<const Id> a) -> Id {
                // Argument 0 is the domain, argument 1 the resolve block and argument 2 the reject
                // block; a missing domain becomes an empty domain string.
                auto domain = objc_argument<NSString>(a, 0);
                // These details become the rejection's userInfo; the first test expects them
                // serialised with their keys sorted, "attempts" before "path".
                auto details = NSDictionary::make({{"path", NSString::make("/nowhere")},
                                                   {"attempts", NSNumber::numberWithDouble(2)}});
                RCTRejectArgument(a, 2)(
                    "E_DETAILED", "failed with details",
                    NSError::make(domain ? domain->value() : "", 7, "detail", details));
                // The promise is settled only through reject, so the method returns no value.
                return nullptr;
              })
          .registerClass());
}

class JavaScriptErrorsTest : public JavaScriptRuntimeTest {
 protected:
  void SetUp() override { registerTestModules(); }
};

// The first case rejects without a native error and so gives null userInfo and no domain property;
// the third fails the argument count and gives a TypeError with code INVALID_ARGUMENT.
TEST_F(JavaScriptErrorsTest, ANativeRejectionCarriesCodeMessageUserInfoDomainAndStack) {
  struct Case {
    const char* call;
    const char* described;
  } cases[] = {
      {"NativeModules.TestEchoModule.fail('APP_GROUP_ERROR', 'Cannot open App Group: g')",
       "Error|APP_GROUP_ERROR|Cannot open App Group: g|null|no domain|"},
      {"NativeModules.DetailedFailureModule.failWithError('com.talvorin.TestDomain')",
       "Error|E_DETAILED|failed with details|{\"attempts\":2,\"path\":\"/nowhere\"}|"
       "com.talvorin.TestDomain|"},
      {"NativeModules.TestEchoModule.answer(1, 2)",
       "TypeError|INVALID_ARGUMENT|TestEchoModule.answer(): expects 1 argument(s) but got 2|null|"
       "no domain|"},
  };
  for (const Case& c : cases) {
    // The call is wrapped in a function named askingFunction so the stack check can look for
    // "askingFunction@"; the trailing empty element of the join leaves a '|' before "stack".
    SCOPED_TRACE(c.call);
    // The stack is where the JavaScript asked for the promise.
    EXPECT_TRUE(run(std::string("(function askingFunction() { return ") + c.call +
                        "; })().catch(e => console.log('described ' + [e.name, e.code, e.message,"
                        "  JSON.stringify(e.userInfo), 'domain' in e ? e.domain : 'no domain',"
                        "  ''].join('|') + 'stack ' + /askingFunction@/.test(e.stack)));",
                    std::string("described ") + c.described + "stack true"));
  }
}

// Cases with a null message are handled rejections and must not be reported; a null inStack skips
// the stack check.
TEST_F(JavaScriptErrorsTest, UnhandledRejectionsAreReportedOnceWithMessageAndStack) {
  struct Case {
    const char* script;
    const char* message;  // null: handled, nothing is reported
    const char* inStack;
  } cases[] = {
      {"(function rejecter() { Promise.reject(new Error('rejected outright')); })()",
       "Unhandled promise rejection: Error: rejected outright", "rejecter@"},
      {"Promise.resolve().then(function thenThrower() { throw new Error('thrown in then'); })",
       "Unhandled promise rejection: Error: thrown in then", "thenThrower@"},
      {"(async function asyncThrower() { throw new Error('thrown in async'); })()",
       "Unhandled promise rejection: Error: thrown in async", "asyncThrower@"},
      {"Promise.reject('plain text')", "Unhandled promise rejection: plain text", nullptr},
      {"Promise.reject(new Error('caught later')).catch(() => {})", nullptr, nullptr},
      {"NativeModules.TestEchoModule.fail('E_NATIVE', 'native and unhandled')",
       "Unhandled promise rejection: Error: native and unhandled", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // 'ran' only shows that each script's synchronous part finished; the rejections are reported
    // later.
    ASSERT_TRUE(run(std::string(c.script) + "; console.log('ran');", "ran"));
  }
  // The native rejection arrives asynchronously, so its report is waited for before counting.
  ASSERT_TRUE(waitForLog("native and unhandled"));
  // Waiting for a zero-delay timer's log gives the runtime another turn, so reports due after the
  // scripts' own turns are in the capture before counting.
  ASSERT_TRUE(run("setTimeout(() => console.log('later turn'), 0);", "later turn"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    if (c.message == nullptr) continue;
    // Exactly one match per message shows each rejection is reported once, not once per turn.
    EXPECT_EQ(capture_.count(c.message), 1u);
    if (c.inStack != nullptr) {
      EXPECT_EQ(capture_.count(c.inStack), 1u);
    }
  }
  EXPECT_EQ(capture_.count("caught later"), 0u);
}

TEST_F(JavaScriptErrorsTest, UncaughtErrorsWithOddLineNumbersAreStillReported) {
  struct Case {
    const char* line;
    const char* logged;
  } cases[] = {
      {"NaN", "[error][test.js:0] Uncaught JavaScript exception: Error: odd line"},
      {"1e300", "[error][test.js:0] Uncaught JavaScript exception: Error: odd line"},
      {"-5", "[error][test.js:0] Uncaught JavaScript exception: Error: odd line"},
      {"12", "[error][test.js:12] Uncaught JavaScript exception: Error: odd line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Clearing keeps each case's expected line from matching an earlier case's output.
    capture_.clear();
    EXPECT_TRUE(
        run(std::string("{ const e = new Error('odd line'); e.line = ") + c.line + "; throw e; }",
            c.logged));
  }
}

// A module provider as the generated table holds one: it counts the bindings asked of it.
class CountingProvider : public NSObject, public RCTTurboModule {
 public:
  std::shared_ptr<react::TurboModule> getTurboModule(
      const react::ObjCTurboModule::InitParams& params) override {
    // Counts every binding asked of this provider, so a test can see whether listing modules made
    // one.
    ++bindingsMade;
    return std::make_shared<react::ObjCTurboModule>(params);
  }
  int bindingsMade = 0;
};

class ProvidingDependencies : public RCTDependencyProvider {
 public:
  std::shared_ptr<const NSArray> URLRequestHandlerClassNames() override { return nullptr; }
  std::shared_ptr<const NSArray> imageDataDecoderClassNames() override { return nullptr; }
  std::shared_ptr<const NSArray> imageURLLoaderClassNames() override { return nullptr; }
  std::shared_ptr<const NSArray> unstableModulesRequiringMainQueueSetup() override {
    return nullptr;
  }
  std::shared_ptr<const NSDictionary> thirdPartyFabricComponents() override { return nullptr; }
  // Only one provider, under the name "ProvidedModule", is offered to the instance.
  std::shared_ptr<const NSDictionary> moduleProviders() override {
    return NSDictionary::make({{"ProvidedModule", provider}});
  }
  std::shared_ptr<CountingProvider> provider = std::make_shared<CountingProvider>();
};

TEST_F(JavaScriptErrorsTest, NativeModulesListsTheModulesWithoutMakingThem) {
  auto dependencies = std::make_shared<ProvidingDependencies>();
  // Replaces the fixture's instance with one built on these dependencies so ProvidedModule is
  // known to it.
  instance_ = rn::RCTInstance::create(dependencies);
  // A baseline, so only the instances made by this test are counted.
  const int turboBefore = gTestTurboModuleInstances;
  ASSERT_TRUE(
      run("const names = Object.keys(NativeModules);"
          "console.log('listed ' + JSON.stringify(names.filter(n => /^(Test|Provided)/.test(n))));"
          "console.log('in ' + ('TestEchoModule' in NativeModules) + ' ' +"
          "  names.includes('TestPanelManager') + ' ' + names.includes('TestPanel'));",
          "in true false false"));
  // The listed names, filtered to those starting with Test or Provided, include no view names:
  // TestPanelManager and TestPanel are absent, as the earlier script's "false false" shows.
  EXPECT_EQ(capture_.count("listed [\"TestEchoModule\",\"TestMainModule\",\"TestTurboModule\","
                           "\"ProvidedModule\"]"),
            1u);
  // Listing the names made no TurboModule instance and asked the provider for no binding.
  EXPECT_EQ(gTestTurboModuleInstances - turboBefore, 0);
  EXPECT_EQ(dependencies->provider->bindingsMade, 0);

  // Reading ping from TestTurboModule and the type of ProvidedModule is what makes one instance
  // and one binding.
  ASSERT_TRUE(
      run("console.log('used ' + typeof NativeModules.TestTurboModule.ping + ' ' +"
          "  typeof NativeModules.ProvidedModule);",
          "used function object"));
  EXPECT_EQ(gTestTurboModuleInstances - turboBefore, 1);
  EXPECT_EQ(dependencies->provider->bindingsMade, 1);
}

}  // namespace
}  // namespace talvorin::test
