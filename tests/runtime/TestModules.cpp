/*
 * Registers, at load time, the module classes the runtime tests drive, and keeps the shared log
 * those modules write to. TestEchoModule exports asynchronous methods that resolve or reject
 * promises, settle from a worker thread, or append to the log. TestMainModule asks for main-queue
 * set-up. TestTurboModule supplies its own C++ binding. TestPanelManager makes TestPanel views
 * that have one bubbling event property. Each exported method is a constant RCTMethodInfo record
 * returned by an "__rct_export__N" class method, and a methodWithArguments entry binds the
 * selector that record names. ModuleRecorder is the one mutex-guarded list every module appends
 * to, and the atomic counters count how many instances the runtime made.
 */
#include "tests/runtime/TestModules.h"

#include <future>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "runtime/RCTViewManager.h"
#include "runtime/TurboModule.h"

namespace talvorin::test {

// A function-local static is initialised once, on first use, even when several threads reach it
// first at the same time; every module and test then share this one recorder.
ModuleRecorder& ModuleRecorder::shared() {
  static ModuleRecorder recorder;
  return recorder;
}

void ModuleRecorder::record(std::string text) {
  std::lock_guard lock(mutex_);
  // The thread id and main-thread flag are taken when the call is recorded, so a test can check
  // where a module method or a promise settlement ran. The lock keeps appends from worker threads,
  // such as the one later: uses, from racing with readers.
  calls_.push_back({std::move(text), std::this_thread::get_id(), NSThread::isMainThread()});
}

std::vector<ModuleCall> ModuleRecorder::calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads keep
  // recording.
  return calls_;
}

std::vector<std::string> ModuleRecorder::texts() const {
  std::vector<std::string> result;
  // Takes its snapshot through calls(), so the lock is held only for the copy and not while the
  // strings are gathered.
  for (const auto& call : calls()) result.push_back(call.text);
  return result;
}

void ModuleRecorder::clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// The counters are atomic, so that constructions on any thread and reads from the test thread do
// not race.
std::atomic<int> TestEchoModule::instancesMade{0};
std::atomic<int> gTestTurboModuleInstances{0};
std::atomic<int> TestMainModule::instancesMade{0};
std::atomic<bool> TestMainModule::madeOnMainThread{false};

TestEchoModule::TestEchoModule() { ++instancesMade; }
TestMainModule::TestMainModule() {
  ++instancesMade;
  // Overwritten on every construction, so it describes the latest instance. The class answers true
  // to requiresMainQueueSetup, and tests read this flag to see whether that request was honoured.
  madeOnMainThread = NSThread::isMainThread();
}

namespace {

// Each record holds a JS name, the Objective-C signature with argument types, and the isSync flag,
// which is false in all eight records here.
constexpr RCTMethodInfo kAnswer{"",
                                "answer:(NSString *)kind resolve:(RCTPromiseResolveBlock)resolve "
                                "reject:(RCTPromiseRejectBlock)reject",
                                false};
// The reject block is the fourth argument, so its implementation reads it at index 3.
constexpr RCTMethodInfo kFail{
    "",
    "fail:(NSString *)code message:(NSString *)message resolve:(RCTPromiseResolveBlock)resolve "
    "reject:(RCTPromiseRejectBlock)reject",
    false};
// The selector begins with the resolve block, so resolve is at index 0 and reject at index 1.
constexpr RCTMethodInfo kTwice{
    "", "twice:(RCTPromiseResolveBlock)resolve reject:(RCTPromiseRejectBlock)reject", false};
constexpr RCTMethodInfo kRecord{"", "record:(NSString *)text", false};
constexpr RCTMethodInfo kLater{
    "", "later:(RCTPromiseResolveBlock)resolve reject:(RCTPromiseRejectBlock)reject", false};
// The JS name "shout" differs from the selector, so a JS call to shout has to arrive at the say:
// implementation below.
constexpr RCTMethodInfo kRenamed{"shout", "say:(NSString *)text", false};
constexpr RCTMethodInfo kKeep{"", "keep:(id)value", false};
// The promise resolves with the first argument exactly as it arrived, so a test can see how an
// id-typed value was converted.
constexpr RCTMethodInfo kHold{
    "",
    "hold:(id)value resolve:(RCTPromiseResolveBlock)resolve reject:(RCTPromiseRejectBlock)reject",
    false};

Id answerFor(const std::string& kind) {
  if (kind == "yes") return NSNumber::numberWithBool(true);
  if (kind == "no") return NSNumber::numberWithBool(false);
  if (kind == "text") return NSString::make("some text");
  return nullptr;
}

std::string textArgument(std::span<const Id> arguments, std::size_t index) {
  auto text = objc_argument<NSString>(arguments, index);
  return text ? text->value() : "<none>";
}

// A module that brings its own binding: "ping" queues the instance's "ping:" with void kind.
class TestTurboModule : public NSObject, public RCTTurboModule {
 public:
  // Counts instances in a global counter, since the class is declared only in this file.
  TestTurboModule() { ++gTestTurboModuleInstances; }
  // Builds a new Binding over the given params on each call. The runtime reaches the JS methods
  // through this map, not through exported records.
  std::shared_ptr<react::TurboModule> getTurboModule(
      const react::ObjCTurboModule::InitParams& params) override {
    class Binding : public react::ObjCTurboModule {
     public:
      explicit Binding(const InitParams& p) : ObjCTurboModule(p) {
        // "ping" declares one argument and forwards to the instance's "ping:" with a void result
        // kind, so JS gets undefined back.
        methodMap_["ping"] =
            MethodMetadata{1, [](jsi::Runtime& rt, react::TurboModule& tm, const jsi::Value* args,
                                 std::size_t count) {
                             // The invoker receives the module as a plain TurboModule. The cast
                             // holds because the lambda is stored only in this Binding's map, and
                             // Binding derives from ObjCTurboModule.
                             return static_cast<ObjCTurboModule&>(tm).invokeObjCMethod(
                                 rt, react::VoidKind, "ping", "ping:", args, count);
                           }};
        // "poke" declares no arguments, yet it forwards whatever count the caller passed to the
        // argument-less "poke" selector. Its implementation records how many arguments arrived.
        methodMap_["poke"] =
            MethodMetadata{0, [](jsi::Runtime& rt, react::TurboModule& tm, const jsi::Value* args,
                                 std::size_t count) {
                             return static_cast<ObjCTurboModule&>(tm).invokeObjCMethod(
                                 rt, react::VoidKind, "poke", "poke", args, count);
                           }};
      }
    };
    return std::make_shared<Binding>(params);
  }
};

// Records "view" before making each TestPanel, so tests can count view creations and see which
// thread made them.
class TestPanelManager : public RCTViewManager {
 public:
  std::shared_ptr<UIView> view() override {
    ModuleRecorder::shared().record("view");
    return std::make_shared<TestPanel>();
  }
};

// Runs through the load-time hook, so these classes are in the runtime before any test looks them
// up by name.
TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(50), registerAll) {
  // Trailing promise blocks arrive in the argument span after the plain arguments, in signature
  // order. Each lambda reads them by that position.
  RCTRegisterModule(
      ObjCClassBuilder<TestEchoModule>("TestEchoModule")
          .classMethod("moduleName", [] { return NSString::make(""); })
          .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(false); })
          .classMethod("__rct_export__1", [] { return RCTExportedMethodRecord(kAnswer); })
          .classMethod("__rct_export__2", [] { return RCTExportedMethodRecord(kFail); })
          .classMethod("__rct_export__3", [] { return RCTExportedMethodRecord(kTwice); })
          .classMethod("__rct_export__4", [] { return RCTExportedMethodRecord(kRecord); })
          .classMethod("__rct_export__5", [] { return RCTExportedMethodRecord(kLater); })
          .classMethod("__rct_export__6", [] { return RCTExportedMethodRecord(kRenamed); })
          .classMethod("__rct_export__7", [] { return RCTExportedMethodRecord(kKeep); })
          .classMethod("__rct_export__8", [] { return RCTExportedMethodRecord(kHold); })
          .methodWithArguments("keep:",
                               [](TestEchoModule&, std::span<const Id>) -> Id {
                                 // Ignores the value and records only that the call came.
                                 ModuleRecorder::shared().record("kept");
                                 return nullptr;
                               })
          .methodWithArguments("hold:resolve:reject:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 // The resolve block is at index 1 and is called with a[0] as
                                 // given, which may be null.
                                 RCTResolveArgument(a, 1)(a[0]);
                                 return nullptr;
                               })
          .methodWithArguments("answer:resolve:reject:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 RCTResolveArgument(a, 1)(answerFor(textArgument(a, 0)));
                                 return nullptr;
                               })
          .methodWithArguments("fail:message:resolve:reject:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 // Rejects with the first two arguments as code and message and no
                                 // error object. For example, fail("E_X", "boom") rejects with
                                 // code "E_X" and message "boom".
                                 RCTRejectArgument(a, 3)(textArgument(a, 0), textArgument(a, 1),
                                                         nullptr);
                                 return nullptr;
                               })
          .methodWithArguments("twice:reject:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 // Settles the same promise three times, in the order resolve,
                                 // reject, resolve, so a test can see what the runtime does with
                                 // the later settlements.
                                 RCTResolveArgument(a, 0)(NSString::make("first"));
                                 RCTRejectArgument(a, 1)("LATE", "too late", nullptr);
                                 RCTResolveArgument(a, 0)(NSString::make("second"));
                                 return nullptr;
                               })
          .methodWithArguments("record:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 ModuleRecorder::shared().record(textArgument(a, 0));
                                 return nullptr;
                               })
          .methodWithArguments("later:reject:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 // Settled from a worker thread, as a system completion would be.
                                 auto resolve = RCTResolveArgument(a, 0);
                                 // The block is copied into the worker task, and the method
                                 // returns before the promise settles. The settlement then runs on
                                 // a global-queue thread, which the recorder's thread fields can
                                 // reveal.
                                 dispatch_async(dispatch_get_global_queue(0, 0), [resolve] {
                                   resolve(NSString::make("from a worker"));
                                 });
                                 return nullptr;
                               })
          .methodWithArguments("say:",
                               [](TestEchoModule&, std::span<const Id> a) -> Id {
                                 // For example, a JS call shout("hi") should record "said hi".
                                 ModuleRecorder::shared().record("said " + textArgument(a, 0));
                                 return nullptr;
                               })
          .registerClass());

  // Registers only the main-queue request; instances are counted by the constructor above.
  RCTRegisterModule(
      ObjCClassBuilder<TestMainModule>("TestMainModule")
          .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(true); })
          .registerClass());

  // The selector entry only makes the class answer to getTurboModule: by name. It returns null,
  // and the real binding comes from the C++ override.
  RCTRegisterModule(
      ObjCClassBuilder<TestTurboModule>("TestTurboModule")
          .methodWithArguments("getTurboModule:",
                               [](TestTurboModule&, std::span<const Id>) -> Id { return nullptr; })
          .methodWithArguments("ping:",
                               [](TestTurboModule&, std::span<const Id> a) -> Id {
                                 // For example, a JS call ping("hello") records "ping hello".
                                 ModuleRecorder::shared().record("ping " + textArgument(a, 0));
                                 return nullptr;
                               })
          .methodWithArguments("poke",
                               [](TestTurboModule&, std::span<const Id> a) -> Id {
                                 // For example, two JS arguments record "poked with 2", even
                                 // though "poke" declares none.
                                 ModuleRecorder::shared().record("poked with " +
                                                                 std::to_string(a.size()));
                                 return nullptr;
                               })
          .registerClass());

  // TestPanel is registered as a UIView subclass, not as a module. Only its manager goes to
  // RCTRegisterModule.
  ObjCClassBuilder<TestPanel>("TestPanel", "UIView")
      .methodWithArguments("setOnPoke:",
                           [](TestPanel& panel, std::span<const Id> a) -> Id {
                             // A missing argument gives an event block built from null.
                             // setterCalls counts every call, including calls that clear the
                             // handler.
                             panel.onPoke =
                                 RCTBubblingEventBlockFromObject(a.empty() ? nullptr : a[0]);
                             ++panel.setterCalls;
                             return nullptr;
                           })
      .registerClass();
  // propConfig_onPoke declares onPoke as a bubbling event prop, which the runtime sets through
  // setOnPoke: on each TestPanel.
  RCTRegisterModule(
      ObjCClassBuilder<TestPanelManager>("TestPanelManager", "RCTViewManager")
          .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(true); })
          .classMethod("propConfig_onPoke", [] { return RCTBubblingEventPropConfig(); })
          .registerClass());
}

}  // namespace

void registerTestModules() {}

}  // namespace talvorin::test
