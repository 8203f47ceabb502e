/*
 * Tests RCTInstance end to end with the shared test modules: promise results and rejections,
 * module calls running in order on one thread after they return, argument checks with their cycle,
 * depth and size limits, logging of script failures, dispatch-clock timers, the end of the
 * application and link events. ModuleRecorder keeps each module call with its text and thread and
 * is cleared before every test. RCTInstanceViewTest starts a bundle that builds a small TestPanel
 * tree and checks how views are made, nested and removed, how events bubble, and which children
 * and tags UIManager refuses.
 */
#include "runtime/RCTInstance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIApplicationWillTerminate.h"
#include "tests/runtime/TestModules.h"
#include "tests/support/JavaScriptRuntimeTest.h"

namespace talvorin::test {
namespace {

using ::testing::ElementsAre;

class RCTInstanceTest : public JavaScriptRuntimeTest {
 protected:
  // The recorder is cleared so each test counts only its own calls; the instance has no dependency
  // provider.
  void SetUp() override {
    registerTestModules();
    ModuleRecorder::shared().clear();
    instance_ = rn::RCTInstance::create(nullptr);
  }
};

// Each kind maps to a native result and shows its JavaScript type: none gives undefined, the two
// booleans stay booleans and text a string.
TEST_F(RCTInstanceTest, PromiseResultsArriveAsJavaScriptValues) {
  struct Case {
    const char* kind;
    const char* expected;
  } cases[] = {
      {"none", "answer none undefined undefined"},
      {"yes", "answer yes boolean true"},
      {"no", "answer no boolean false"},
      {"text", "answer text string some text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_TRUE(run(std::string("NativeModules.TestEchoModule.answer('") + c.kind +
                        "').then(v => console.log('answer', '" + c.kind +
                        "', typeof v, String(v)));",
                    c.expected));
  }
}

TEST_F(RCTInstanceTest, RejectionGivesAnErrorWithMessageAndCode) {
  EXPECT_TRUE(
      run("NativeModules.TestEchoModule.fail('APP_GROUP_ERROR', 'Cannot open App Group: g')"
          "  .catch(e => console.log('rejected', e instanceof Error, e.message, e.code));",
          "rejected true Cannot open App Group: g APP_GROUP_ERROR"));
}

// twice settles its promise more than once; only the resolution with "first" reaches JavaScript,
// and each later try to resolve or reject is logged exactly once.
TEST_F(RCTInstanceTest, OnlyTheFirstSettlementCountsAndLaterOnesAreLogged) {
  EXPECT_TRUE(
      run("NativeModules.TestEchoModule.twice().then(v => console.log('settled with', v),"
          " e => console.log('settled with error'));",
          "settled with first"));
  // The later calls are logged on the module queue, which may not have reached them yet.
  EXPECT_TRUE(waitForLog("Tried to reject the promise of TestEchoModule.twice more than once"));
  EXPECT_TRUE(waitForLog("Tried to resolve the promise of TestEchoModule.twice more than once"));
  EXPECT_EQ(capture_.count("Tried to reject the promise of TestEchoModule.twice more than once"),
            1u);
  EXPECT_EQ(capture_.count("Tried to resolve the promise of TestEchoModule.twice more than once"),
            1u);
  EXPECT_EQ(capture_.count("settled with error"), 0u);
}

TEST_F(RCTInstanceTest, APromiseSettledFromAnotherThreadSettlesOnTheJavaScriptThread) {
  EXPECT_TRUE(run("NativeModules.TestEchoModule.later().then(v => console.log('later:', v));",
                  "later: from a worker"));
}

// Each call returns undefined at once; the calls then run in the order made, all on one thread
// that is not the main thread.
TEST_F(RCTInstanceTest, CallsRunOneAfterAnotherOnTheModuleQueueAfterTheCallReturns) {
  EXPECT_TRUE(
      run("const m = NativeModules.TestEchoModule;"
          "const answers = [m.record('a'), m.record('b'), m.shout('c')];"
          "console.log('returned', answers.every(a => a === undefined));",
          "returned true"));
  // Calls run after they return, so the test waits until all three are recorded.
  ASSERT_TRUE(environment_.runUntil([] { return ModuleRecorder::shared().calls().size() == 3; }));
  auto calls = ModuleRecorder::shared().calls();
  EXPECT_THAT(ModuleRecorder::shared().texts(), ElementsAre("a", "b", "said c"));
  for (const auto& call : calls) {
    EXPECT_FALSE(call.onMainThread);
    EXPECT_EQ(call.thread, calls.front().thread);
  }
}

// The main-queue module was made on the main thread before any script ran, while TestEchoModule is
// made once for two calls.
TEST_F(RCTInstanceTest, AModuleIsMadeOnceOnFirstUseAndMainQueueModulesUpFront) {
  EXPECT_TRUE(TestMainModule::madeOnMainThread);
  const int echoBefore = TestEchoModule::instancesMade;
  EXPECT_TRUE(
      run("NativeModules.TestEchoModule.record('x'); NativeModules.TestEchoModule.record('y');"
          "console.log('queued');",
          "queued"));
  ASSERT_TRUE(environment_.runUntil([] { return ModuleRecorder::shared().calls().size() == 2; }));
  EXPECT_EQ(TestEchoModule::instancesMade - echoBefore, 1);
}

// A void method checks its arguments at the call and throws synchronously, naming module, method
// and argument position.
TEST_F(RCTInstanceTest, WrongArgumentsOfAVoidMethodThrowATypeErrorNamingTheMethod) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"record(5)", "TypeError TestEchoModule.record(): argument 1 must be a string"},
      {"record()", "TypeError TestEchoModule.record(): expects 1 argument(s) but got 0"},
      {"shout({})", "TypeError TestEchoModule.shout(): argument 1 must be a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(run(std::string("try { NativeModules.TestEchoModule.") + c.call +
                        "; console.log('no error') } catch (e) { console.log(e.name, e.message) }",
                    c.message));
  }
  EXPECT_EQ(capture_.count("no error"), 0u);
}

// A promise method reports the same checks as a rejected promise with code INVALID_ARGUMENT, and
// no call reaches the module.
TEST_F(RCTInstanceTest, WrongArgumentsOfAPromiseMethodRejectItsPromise) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"fail('A', {})", "TestEchoModule.fail(): argument 2 must be a string"},
      {"answer()", "TestEchoModule.answer(): expects 1 argument(s) but got 0"},
      {"answer('a', 'b')", "TestEchoModule.answer(): expects 1 argument(s) but got 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(run(std::string("NativeModules.TestEchoModule.") + c.call +
                        ".then(() => console.log('resolved'),"
                        " e => console.log('rejected', e.name, e.code, e.message));",
                    std::string("rejected TypeError INVALID_ARGUMENT ") + c.message));
  }
  EXPECT_EQ(capture_.count("resolved"), 0u);
  EXPECT_TRUE(ModuleRecorder::shared().calls().empty());
}

// Values that cannot cross to native code, each with the end of its error message.
struct UnconvertibleValue {
  const char* value;
  const char* refusal;
};
// The third value nests 200000 levels deep. The fifth wraps an empty array 512 times, which makes
// 513 nested arrays and so one level over the limit. The last has length 2^32 - 1, far more than
// 16777216 values.
const UnconvertibleValue kUnconvertibleValues[] = {
    {"(() => { const o = { a: 1 }; o.self = o; return o; })()", "contains a cycle"},
    {"(() => { const a = [1]; a.push({ inner: [a] }); return a; })()", "contains a cycle"},
    {"(() => { let a = []; for (let i = 0; i < 200000; ++i) a = [a]; return a; })()",
     "is nested deeper than 512 levels"},
    {"(() => { let o = {}; for (let i = 0; i < 200000; ++i) o = { o }; return o; })()",
     "is nested deeper than 512 levels"},
    {"(() => { let a = []; for (let i = 0; i < 512; ++i) a = [a]; return a; })()",
     "is nested deeper than 512 levels"},
    {"(() => { const a = []; a.length = 2 ** 32 - 1; return a; })()",
     "holds more than 16777216 values"},
};

// Each unconvertible value throws on a void method and never reaches the module.
TEST_F(RCTInstanceTest, ACyclicOrTooDeepArgumentOfAVoidMethodIsATypeError) {
  for (const UnconvertibleValue& c : kUnconvertibleValues) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(run(std::string("try { NativeModules.TestEchoModule.keep(") + c.value +
                        "); console.log('no error') } catch (e) { console.log(e.name, e.message) }",
                    std::string("TypeError TestEchoModule.keep(): argument 1 ") + c.refusal));
  }
  EXPECT_EQ(capture_.count("no error"), 0u);
  EXPECT_TRUE(ModuleRecorder::shared().calls().empty());
}

// The same values reject a promise method's promise instead of throwing.
TEST_F(RCTInstanceTest, ACyclicOrTooDeepArgumentOfAPromiseMethodRejectsItsPromise) {
  for (const UnconvertibleValue& c : kUnconvertibleValues) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(run(std::string("NativeModules.TestEchoModule.hold(") + c.value +
                        ").then(() => console.log('resolved'),"
                        " e => console.log('rejected', e.name, e.code, e.message));",
                    std::string("rejected TypeError INVALID_ARGUMENT TestEchoModule.hold(): "
                                "argument 1 ") +
                        c.refusal));
  }
  EXPECT_EQ(capture_.count("resolved"), 0u);
}

// An object met twice without a cycle is copied each time; holes, undefined and functions in an
// array become null, and undefined or function members of an object are dropped.
TEST_F(RCTInstanceTest, SharedAndDeepButFiniteArgumentsArriveWhole) {
  struct Case {
    const char* value;
    const char* received;
  } cases[] = {
      {"(() => { const s = { x: 1 }; return [s, { s }, s]; })()",
       R"([{"x":1},{"s":{"x":1}},{"x":1}])"},
      {"[1, , undefined, null, () => 1, 'x']", R"([1,null,null,null,null,"x"])"},
      {"{ a: undefined, b: () => 1, c: [true] }", R"({"c":[true]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_TRUE(run(std::string("NativeModules.TestEchoModule.hold(") + c.value +
                        ").then(v => console.log('held', JSON.stringify(v)),"
                        " e => console.log('rejected', e.message));",
                    std::string("held ") + c.received));
  }
  // Starting from [7] and wrapping 511 times gives exactly 512 nested arrays, the most allowed: it
  // arrives whole with 7 at the bottom.
  EXPECT_TRUE(
      run("let deep = [7]; for (let i = 1; i < 512; ++i) deep = [deep];"
          "NativeModules.TestEchoModule.hold(deep).then(v => {"
          "  let depth = 0; for (; Array.isArray(v); v = v[0]) ++depth;"
          "  console.log('depth', depth, 'holds', v); });",
          "depth 512 holds 7"));
}

// Arguments beyond those a binding declares are neither checked nor passed: poke takes none and
// ping one, so a cycle or deep value there is ignored, while ping's own first argument is refused.
TEST_F(RCTInstanceTest, ABindingTakesOnlyTheArgumentsItDeclares) {
  struct Case {
    const char* call;
    const char* outcome;
  } cases[] = {
      {"poke((() => { const o = {}; o.self = o; return o; })())", "outcome: undefined"},
      {"poke((() => { let a = []; for (let i = 0; i < 200000; ++i) a = [a]; return a; })())",
       "outcome: undefined"},
      {"ping('p', (() => { const o = {}; o.self = o; return o; })())", "outcome: undefined"},
      {"ping((() => { const o = {}; o.self = o; return o; })())",
       "outcome: TypeError TestTurboModule.ping(): argument 1 contains a cycle"},
      {"ping((() => { let a = []; for (let i = 0; i < 200000; ++i) a = [a]; return a; })())",
       "outcome: TypeError TestTurboModule.ping(): argument 1 is nested deeper than 512 levels"},
  };
  const auto module = std::string("TurboModuleRegistry.getEnforcing('TestTurboModule').");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(run("try { console.log('outcome:', String(" + module + c.call +
                        ")) } catch (e) { console.log('outcome:', e.name, e.message) }",
                    c.outcome));
  }
  // The refused ping calls never reach the module, so exactly the three accepted calls are
  // recorded, two pokes and one ping.
  ASSERT_TRUE(environment_.runUntil([] { return ModuleRecorder::shared().calls().size() >= 3; }));
  EXPECT_THAT(ModuleRecorder::shared().texts(),
              ElementsAre("poked with 0", "poked with 0", "ping p"));
}

// A syntax error, a throwing timer, a failing promise job and a listener that throws are each
// survived; the listener's error shows only once a URL is emitted, and a later script still runs.
TEST_F(RCTInstanceTest, JavaScriptFailuresAreLoggedAndTheRuntimeKeepsServing) {
  struct Case {
    const char* script;
    const char* logged;
  } cases[] = {
      {"function (", "[error][test.js:1] Uncaught JavaScript exception: SyntaxError"},
      {"setTimeout(() => { throw new Error('in a timer'); }, 0);",
       "Uncaught JavaScript exception: Error: in a timer"},
      {"Promise.resolve().then(() => { null.x; }); console.log('queued');", "queued"},
      {"Linking.addEventListener('url', () => { throw new Error('in a listener'); });"
       "console.log('listening');",
       "listening"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_TRUE(run(c.script, c.logged));
  }
  instance_->emitURL("talvorin://x");
  EXPECT_TRUE(waitForLog("Uncaught JavaScript exception: Error: in a listener"));
  EXPECT_TRUE(run("console.log('still serving');", "still serving"));
}

// An unknown name gives undefined from NativeModules and from TurboModuleRegistry.get rather than
// throwing.
TEST_F(RCTInstanceTest, UnknownModulesAreUndefined) {
  EXPECT_TRUE(
      run("console.log('missing', NativeModules.NoSuchModule === undefined,"
          " TurboModuleRegistry.get('NoSuchModule') === undefined);",
          "missing true true"));
}

// The binding answers undefined at once and the queued call runs later off the main thread.
TEST_F(RCTInstanceTest, ABindingQueuesVoidCallsAndAnswersUndefinedAtOnce) {
  EXPECT_TRUE(
      run("console.log('ping answered', TurboModuleRegistry.getEnforcing('TestTurboModule')"
          ".ping('p') === undefined);",
          "ping answered true"));
  ASSERT_TRUE(environment_.runUntil([] { return !ModuleRecorder::shared().calls().empty(); }));
  EXPECT_THAT(ModuleRecorder::shared().texts(), ElementsAre("ping p"));
  EXPECT_FALSE(ModuleRecorder::shared().calls().front().onMainThread);
}

TEST_F(RCTInstanceTest, UncaughtExceptionsGoToTheErrorLogWithFileAndLine) {
  instance_->evaluateScript("\n\nthrow new Error('boom');", "/somewhere/main.jsbundle");
  EXPECT_TRUE(waitForLog("[error][main.jsbundle:3] Uncaught JavaScript exception: Error: boom"));
}

// At 999 ms the timer must not have fired; running a marker script first gives the JavaScript
// thread a turn at that time.
TEST_F(RCTInstanceTest, TimersFireOnTheDispatchClock) {
  ASSERT_TRUE(run("setTimeout(() => console.log('fired'), 1000); console.log('armed');", "armed"));
  environment_.fastForwardBy(std::chrono::milliseconds(999));
  ASSERT_TRUE(run("console.log('marker');", "marker"));
  EXPECT_EQ(capture_.count("fired"), 0u);
  environment_.fastForwardBy(std::chrono::milliseconds(1));
  // After the last millisecond the executor is woken and the test waits for the timer's log.
  instance_->executor()->wake();
  EXPECT_TRUE(waitForLog("fired"));
}

// The application's end must not wait for a script that never returns, nor run what was queued.
TEST_F(RCTInstanceTest, WhenTheApplicationWillTerminateARunningScriptEndsAndTheThreadsEnd) {
#if defined(__SANITIZE_THREAD__)
  // JavaScriptCore's watchdog interrupts a script with a signal, which ThreadSanitizer holds back
  // while the script runs in compiled code: the script would never be interrupted there.
  GTEST_SKIP() << "an endless script cannot be interrupted under ThreadSanitizer";
#endif
  // The script starts a 10 ms timer and then loops forever, so the JavaScript thread never returns
  // to its queue.
  ASSERT_TRUE(
      run("setTimeout(() => console.log('timer fired'), 10);"
          "console.log('looping'); for (;;) { NativeModules['NoSuch' + Math.random()]; }",
          "looping"));
  // Queued behind the endless loop, so it could only run if the loop ended and the queue went on.
  instance_->evaluateScript("console.log('queued behind the loop');", "/bundle/later.js");
  // Posting the end invalidates the executor and shuts down the module queue before it returns, as
  // the two checks below show.
  UIApplicationPostWillTerminate();
  EXPECT_TRUE(instance_->executor()->isInvalidated());
  EXPECT_TRUE(instance_->moduleQueue().isShutDown());
  // From now on nothing runs: queued work, timers and new scripts are dropped, quietly.
  environment_.fastForwardBy(std::chrono::milliseconds(20));
  instance_->evaluateScript("console.log('after the end');", "/bundle/after.js");
  instance_->emitURL("talvorin://after");
  environment_.runUntilIdle();
  // None of the queued, timed or late work ran, and interrupting the loop was not reported as an
  // uncaught exception.
  for (const char* text : {"timer fired", "queued behind the loop", "after the end",
                           "Uncaught JavaScript exception"}) {
    EXPECT_EQ(capture_.count(text), 0u) << text;
  }
  instance_.reset();  // and the instance goes without waiting for anything
}

TEST_F(RCTInstanceTest, OpenedURLsReachLinkListeners) {
  ASSERT_TRUE(run(
      "Linking.addEventListener('url', e => console.log('link', e.url)); console.log('listening');",
      "listening"));
  instance_->emitURL("talvorin://open?x=1");
  EXPECT_TRUE(waitForLog("link talvorin://open?x=1"));
}

// Each test starts the "Panels" bundle, which renders root 1 holding view 2 and view 2 holding
// views 3 and 4; views 2 and 3 log their poke events with a label, the current target's tag and
// the event body as JSON.
class RCTInstanceViewTest : public RCTInstanceTest {
 protected:
  static constexpr long kRootTag = 1;
  void SetUp() override {
    RCTInstanceTest::SetUp();
    root_ = std::make_shared<UIView>();
    // The process id in the name keeps concurrent runs from sharing one bundle file.
    bundle_ = std::filesystem::temp_directory_path() /
              ("talvorin-view-test-" + std::to_string(getpid()) + ".js");
    std::ofstream(bundle_) << R"JS(
      const log = (tag) => (e) => console.log('poke', tag, e.currentTarget, JSON.stringify(e.nativeEvent));
      AppRegistry.registerComponent('Panels', () => ({ rootTag }) => {
        UIManager.createView(2, 'TestPanel', rootTag, { onPoke: log('outer') });
        UIManager.createView(3, 'TestPanel', rootTag, { onPoke: log('inner') });
        UIManager.createView(4, 'TestPanel', rootTag, {});
        UIManager.setChildren(rootTag, [2]);
        UIManager.setChildren(2, [3, 4]);
        console.log('rendered');
      });
    )JS";
    instance_->start("Panels", root_, kRootTag, NSURL::fileURLWithPath(bundle_.string()), nullptr);
    ASSERT_TRUE(waitForLog("rendered"));
    // Views are made on the main queue after the script logs, so setup waits until the last one,
    // tag 4, exists.
    ASSERT_TRUE(environment_.runUntil([&] { return instance_->viewForTag(4) != nullptr; }));
  }
  void TearDown() override {
    std::filesystem::remove(bundle_);
    RCTInstanceTest::TearDown();
  }
  // Null when the tag has no view or its view is not a TestPanel.
  std::shared_ptr<TestPanel> panel(long tag) {
    return std::dynamic_pointer_cast<TestPanel>(instance_->viewForTag(tag));
  }

  std::shared_ptr<UIView> root_;
  std::filesystem::path bundle_;
};

TEST_F(RCTInstanceViewTest, ViewsAreMadeOnTheMainThreadAndNested) {
  // The three creations are the only recorded calls, and each was made on the main thread.
  EXPECT_EQ(ModuleRecorder::shared().texts().size(), 3u);
  for (const auto& call : ModuleRecorder::shared().calls()) EXPECT_TRUE(call.onMainThread);
  ASSERT_EQ(root_->subviews().size(), 1u);
  EXPECT_EQ(root_->subviews()[0], instance_->viewForTag(2));
  EXPECT_THAT(instance_->viewForTag(2)->subviews(),
              ElementsAre(instance_->viewForTag(3), instance_->viewForTag(4)));
}

// View 4 has no handler and so no callback, though its setter was called once; setting onPoke to
// null removes a callback and setting a function makes one.
TEST_F(RCTInstanceViewTest, AnEventCallbackExistsOnlyWhileTheElementHasAHandler) {
  EXPECT_TRUE(panel(2)->onPoke);
  EXPECT_TRUE(panel(3)->onPoke);
  EXPECT_FALSE(panel(4)->onPoke);
  EXPECT_EQ(panel(4)->setterCalls, 1);

  ASSERT_TRUE(run("UIManager.updateView(3, 'TestPanel', { onPoke: null }); console.log('updated');",
                  "updated"));
  ASSERT_TRUE(environment_.runUntil([&] { return !panel(3)->onPoke; }));
  ASSERT_TRUE(run("UIManager.updateView(4, 'TestPanel', { onPoke: () => {} }); console.log('set');",
                  "set"));
  EXPECT_TRUE(environment_.runUntil([&] { return static_cast<bool>(panel(4)->onPoke); }));
}

TEST_F(RCTInstanceViewTest, EventsBubbleFromTheElementToItsAncestors) {
  // The event reaches view 3's handler first, then view 2's with currentTarget 2 and the same
  // body.
  panel(3)->onPoke(NSDictionary::make({{"uri", NSString::make("file:///tmp/a.png")}}));
  ASSERT_TRUE(waitForLog("poke outer 2"));
  auto texts = capture_.texts(console::Stream::standardError);
  std::vector<std::string> pokes;
  for (const auto& text : texts) {
    if (auto at = text.find("poke "); at != std::string::npos) pokes.push_back(text.substr(at));
  }
  EXPECT_THAT(pokes, ElementsAre("poke inner 3 {\"uri\":\"file:///tmp/a.png\"}",
                                 "poke outer 2 {\"uri\":\"file:///tmp/a.png\"}"));
}

TEST_F(RCTInstanceViewTest, AnEventWithoutABodyArrivesAsNull) {
  panel(2)->onPoke(nullptr);
  EXPECT_TRUE(waitForLog("poke outer 2 null"));
}

TEST_F(RCTInstanceViewTest, EventsOfARemovedViewAreDropped) {
  // The callback is copied before the view goes, so it can still be called after its view is
  // removed.
  auto callback = panel(3)->onPoke;
  ASSERT_TRUE(run("UIManager.removeView(2); console.log('removed');", "removed"));
  ASSERT_TRUE(environment_.runUntil([&] { return instance_->viewForTag(3) == nullptr; }));
  EXPECT_TRUE(root_->subviews().empty());
  callback(nullptr);
  ASSERT_TRUE(run("console.log('after');", "after"));
  // Calling it after the removal reaches no JavaScript handler.
  EXPECT_EQ(capture_.count("poke"), 0u);
}

TEST_F(RCTInstanceViewTest, ADeepChainIsRemovedWhole) {
  // Deep enough that one stack frame per level would overflow the main thread's stack. The chain
  // is made from its bottom up, so its tags fall from the top to the bottom: a removal that looks
  // for children by scanning the elements in the order they were made would need one scan per
  // level.
#if defined(__SANITIZE_THREAD__)
  // Under ThreadSanitizer the hundreds of thousands of calls and main-queue tasks that build the
  // chain take longer than a test may; the threads involved are those of the other view tests.
  GTEST_SKIP() << "too slow under ThreadSanitizer";
#endif
  constexpr long kDepth = 100000;
  constexpr long kBottom = 100;
  // With tags from 100 up, the chain's top is 100099; each tag above 100 takes the tag below as
  // its only child.
  constexpr long kTop = kBottom + kDepth - 1;
  // 200,000 calls and as many main-queue tasks take a while in the sanitizer builds.
  constexpr auto kLimit = std::chrono::minutes(4);
  instance_->evaluateScript("for (let t = " + std::to_string(kBottom) +
                                "; t <= " + std::to_string(kTop) +
                                "; ++t) {"
                                "  UIManager.createView(t, 'TestPanel', 1, {});"
                                "  if (t > " +
                                std::to_string(kBottom) +
                                ") UIManager.setChildren(t, [t - 1]);"
                                "}"
                                "UIManager.setChildren(4, [" +
                                std::to_string(kTop) + "]); console.log('chained');",
                            "/bundle/chain.js");
  // Creating and linking the chain can take minutes, so each wait allows up to kLimit.
  ASSERT_TRUE(environment_.runUntil([&] { return capture_.count("chained") > 0; }, kLimit));
  ASSERT_TRUE(environment_.runUntil(
      [&] {
        auto top = instance_->viewForTag(kTop);
        return top && top->superview();
      },
      kLimit));
  // A weak pointer, so expiry shows that nothing else still holds the bottom view once the chain
  // is removed.
  std::weak_ptr<UIView> bottom = instance_->viewForTag(kBottom);
  ASSERT_FALSE(bottom.expired());

  instance_->evaluateScript("UIManager.removeView(" + std::to_string(kTop) + ");",
                            "/bundle/chain.js");
  ASSERT_TRUE(
      environment_.runUntil([&] { return instance_->viewForTag(kBottom) == nullptr; }, kLimit));
  EXPECT_EQ(instance_->viewForTag(kTop), nullptr);
  EXPECT_TRUE(bottom.expired());
  // Removing the top empties view 4 and takes the whole chain, but leaves view 3 in place.
  EXPECT_THAT(instance_->viewForTag(4)->subviews(), ::testing::IsEmpty());
  EXPECT_NE(instance_->viewForTag(3), nullptr);
}

TEST_F(RCTInstanceViewTest, AViewMovedAwayOutlivesItsFormerParent) {
  // View 5 takes the root's place, view 3 moves under it, and view 2 is then removed.
  ASSERT_TRUE(
      run("UIManager.createView(5, 'TestPanel', 1, { onPoke: log('moved') });"
          "UIManager.setChildren(1, [5]);"
          "UIManager.setChildren(5, [3]);"
          "UIManager.removeView(2);"
          "console.log('rearranged');",
          "rearranged"));
  ASSERT_TRUE(environment_.runUntil([&] { return instance_->viewForTag(2) == nullptr; }));
  ASSERT_NE(panel(3), nullptr);
  EXPECT_EQ(panel(3)->superview(), instance_->viewForTag(5));
  EXPECT_THAT(root_->subviews(), ElementsAre(instance_->viewForTag(5)));
  panel(3)->onPoke(nullptr);
  EXPECT_TRUE(waitForLog("poke moved 5 null"));
  // View 3 outlived view 2, and its event now bubbles to view 5 instead of view 2.
  EXPECT_EQ(capture_.count("poke inner 3 null"), 1u);
  EXPECT_EQ(capture_.count("poke outer"), 0u);
}

TEST_F(RCTInstanceViewTest, AViewCannotBecomeAChildOfItselfOrOfItsDescendants) {
  // Root 1 holds 2; 2 holds 3 and 4.
  const char* calls[] = {"setChildren(2, [2])", "setChildren(3, [2])", "setChildren(4, [1])",
                         "setChildren(3, [4, 2])"};
  for (const char* call : calls) {
    SCOPED_TRACE(call);
    ASSERT_TRUE(run(std::string("try { UIManager.") + call +
                        "; console.log('outcome: accepted') } catch (e) {"
                        " console.log('outcome:', e.name, e.message) }",
                    "outcome:"));
    EXPECT_EQ(capture_.count("cannot become a child of itself or of its own descendant"), 1u);
    capture_.clear();
  }
  // Once the queues are drained, the tree is unchanged by the refused calls.
  environment_.runUntilIdle();
  EXPECT_THAT(root_->subviews(), ElementsAre(instance_->viewForTag(2)));
  EXPECT_THAT(instance_->viewForTag(2)->subviews(),
              ElementsAre(instance_->viewForTag(3), instance_->viewForTag(4)));
  // Events still bubble up and end at the root.
  panel(3)->onPoke(nullptr);
  EXPECT_TRUE(waitForLog("poke outer 2 null"));
}

TEST_F(RCTInstanceViewTest, UnknownViewNamesThrow) {
  EXPECT_TRUE(
      run("try { UIManager.createView(9, 'Nope', 1, {}) } catch (e) { console.log('threw', "
          "e.message) }",
          "threw \"Nope\" is not a native view of this application"));
}

TEST_F(RCTInstanceViewTest, TagsOtherThanWholeNumbersFromZeroTo2To53AreATypeError) {
  // 2^53 itself is refused, so the largest tag allowed is 2^53 - 1; a numeric string such as '5'
  // is refused too.
  const char* tags[] = {"2 ** 64", "2 ** 63",  "2 ** 53",   "-1",  "-(2 ** 64)",
                        "NaN",     "Infinity", "-Infinity", "1.5", "'5'"};
  const char* calls[] = {
      "UIManager.createView(TAG, 'TestPanel', 1, {})",
      "UIManager.updateView(TAG, 'TestPanel', {})",
      "UIManager.setChildren(TAG, [])",
      "UIManager.setChildren(2, [TAG])",
      "UIManager.removeView(TAG)",
  };
  for (const char* tag : tags) {
    for (const std::string call : calls) {
      // Only the first TAG is replaced, which is the only one in each call; every tag is tried in
      // each of the five calls.
      const std::string script = std::string(call).replace(call.find("TAG"), 3, tag);
      SCOPED_TRACE(script);
      ASSERT_TRUE(run("try { " + script + "; console.log('outcome: accepted') } catch (e) { " +
                          "console.log('outcome:', e.name, e.message) }",
                      "outcome:"));
      EXPECT_EQ(
          capture_.count("outcome: TypeError a view tag must be a whole number from 0 to 2^53 - 1"),
          1u);
      capture_.clear();
    }
  }
  environment_.runUntilIdle();
  // No refused call made a view: only the three creations of setup are recorded.
  EXPECT_EQ(ModuleRecorder::shared().texts().size(), 3u);
  EXPECT_THAT(instance_->viewForTag(2)->subviews(),
              ElementsAre(instance_->viewForTag(3), instance_->viewForTag(4)));
}

// Runs without the fixture, with its own task environment and capture: a null bundle URL logs its
// error once and adds nothing to the root view.
TEST(RCTInstanceStartTest, WithoutABundleURLNothingRunsAndTheErrorLogSaysSo) {
  TaskEnvironment environment;
  console::Capture capture;
  auto instance = rn::RCTInstance::create(nullptr);
  auto root = std::make_shared<UIView>();
  instance->start("Talvorin", root, 1, nullptr, nullptr);
  EXPECT_EQ(capture.count("No bundle URL present"), 1u);
  EXPECT_TRUE(root->subviews().empty());
  instance.reset();
}

}  // namespace
}  // namespace talvorin::test
