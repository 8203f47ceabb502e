/*
 * Checks the JSI binding for the SplashView module. Its method map holds showSplash and
 * hideSplash, both taking no arguments. Each call is handed to the native method call invoker
 * under its own name and returns undefined at once. SplashView::getTurboModule makes a new binding
 * over the instance in its params. QueueingInvoker holds the queued work until the test runs it,
 * and a class built with ObjCClassBuilder notes which selector ran.
 */
#include "splash/NativeSplashViewSpecJSI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/ObjCClassBuilder.h"
#include "splash/SplashView.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Keeps the calls that the binding queues, so that the test decides when they run.
class QueueingInvoker final : public react::NativeMethodCallInvoker {
 public:
  // Names and work go into parallel vectors in arrival order, so the same index in both describes
  // the same call.
  void invokeAsync(const std::string& methodName, std::function<void()> work) override {
    methodNames.push_back(methodName);
    queued.push_back(std::move(work));
  }
  std::vector<std::string> methodNames;
  std::vector<std::function<void()>> queued;
};

// Calls that take no arguments never touch the engine, so no context is needed.
class EngineFreeRuntime final : public jsi::Runtime {
 public:
  OpaqueJSContext* globalContext() const override { return nullptr; }
};

// A stand-in module that records which of its methods are called by selector.
class RecordingModule final : public NSObject {
 public:
  std::vector<std::string> calls;
};

std::shared_ptr<RecordingModule> makeRecordingModule() {
  // A static, so the class name is registered once per process and each test still gets a fresh
  // instance.
  static const Class cls =
      ObjCClassBuilder<RecordingModule>("TalvorinTests.SplashRecorder")
          .method("showSplash", [](RecordingModule& self) { self.calls.push_back("show"); })
          .method("hideSplash", [](RecordingModule& self) { self.calls.push_back("hide"); })
          .registerClass();
  // newInstance returns the base object; the cast is to the C++ type the builder was given.
  return std::static_pointer_cast<RecordingModule>(cls->newInstance());
}

class NativeSplashViewSpecJSITest : public ::testing::Test {
 protected:
  react::ObjCTurboModule::InitParams params() {
    react::ObjCTurboModule::InitParams p;
    p.moduleName = "SplashView";
    p.instance = instance;
    p.nativeMethodCallInvoker = invoker;
    return p;
  }

  std::shared_ptr<QueueingInvoker> invoker = std::make_shared<QueueingInvoker>();
  std::shared_ptr<RecordingModule> module = makeRecordingModule();
  // The same object as module, held as Id. The last test reassigns it before calling params(),
  // which reads the current value.
  Id instance = module;
  EngineFreeRuntime runtime;
};

TEST_F(NativeSplashViewSpecJSITest, ExposesShowAndHideWithoutArguments) {
  react::NativeSplashViewSpecJSI binding(params());
  std::vector<std::string> names;
  for (const auto& [name, metadata] : binding.methodMap_) {
    names.push_back(name);
    EXPECT_EQ(metadata.argCount, 0u) << name;
    EXPECT_NE(metadata.invoker, nullptr) << name;
  }
  EXPECT_THAT(names, UnorderedElementsAre("showSplash", "hideSplash"));
  EXPECT_EQ(binding.name(), "SplashView");
  EXPECT_EQ(binding.instance_, instance);
}

TEST_F(NativeSplashViewSpecJSITest, EachCallIsQueuedUnderItsNameAndAnswersUndefinedAtOnce) {
  react::NativeSplashViewSpecJSI binding(params());
  for (const char* name : {"hideSplash", "showSplash"}) {
    SCOPED_TRACE(name);
    // Passes no argument array and a count of 0, matching the argCount of 0 checked above.
    jsi::Value result = binding.methodMap_.at(name).invoker(runtime, binding, nullptr, 0);
    EXPECT_TRUE(result.isUndefined());
  }
  EXPECT_THAT(invoker->methodNames, ElementsAre("hideSplash", "showSplash"));
  EXPECT_TRUE(module->calls.empty()) << "nothing runs before the method queue runs it";
  // Running the queued work in arrival order runs hide, then show.
  for (auto& work : invoker->queued) work();
  EXPECT_THAT(module->calls, ElementsAre("hide", "show"));
}

TEST_F(NativeSplashViewSpecJSITest, TheModuleMakesANewBindingOverTheGivenInstanceOnEveryCall) {
  auto splash = std::make_shared<SplashView>();
  instance = splash;
  auto first = splash->getTurboModule(params());
  auto second = splash->getTurboModule(params());
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  auto* binding = dynamic_cast<react::NativeSplashViewSpecJSI*>(first.get());
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->instance_, splash);
}

}  // namespace
