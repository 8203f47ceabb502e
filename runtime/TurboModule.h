#pragma once

// The turbo-module interface: how a module that brings its own binding (a table of JavaScript
// method names, argument counts and host functions) is reached from JavaScript.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/NSObject.h"
#include "runtime/jsi/jsi.h"

namespace react {

// Runs work on the JavaScript thread, later.
class CallInvoker {
 public:
  virtual ~CallInvoker() = default;
  virtual void invokeAsync(std::function<void()> work) = 0;
};

// Runs a native method call on the module's method queue, later.
class NativeMethodCallInvoker {
 public:
  virtual ~NativeMethodCallInvoker() = default;
  virtual void invokeAsync(const std::string& methodName, std::function<void()> work) = 0;
};

enum TurboModuleMethodValueKind {
  VoidKind,
  BooleanKind,
  NumberKind,
  StringKind,
  ObjectKind,
  ArrayKind,
  FunctionKind,
  PromiseKind,
};

// The base of every binding. The runtime exposes each entry of methodMap_ to JavaScript as a
// function of the module object; calling it calls the entry's host function with the arguments,
// as many as the entry's argCount at most (fewer when fewer are given).
class TurboModule {
 public:
  using HostFunction = jsi::Value (*)(jsi::Runtime& runtime, TurboModule& turboModule,
                                      const jsi::Value* arguments, std::size_t count);
  struct MethodMetadata {
    std::size_t argCount;
    HostFunction invoker;
  };

  TurboModule(std::string name, std::shared_ptr<CallInvoker> jsInvoker)
      : name_(std::move(name)), jsInvoker_(std::move(jsInvoker)) {}
  virtual ~TurboModule() = default;
  TurboModule(const TurboModule&) = delete;
  TurboModule& operator=(const TurboModule&) = delete;

  const std::string& name() const { return name_; }

  std::unordered_map<std::string, MethodMetadata> methodMap_;

 protected:
  const std::string name_;
  std::shared_ptr<CallInvoker> jsInvoker_;
};

// The base of bindings over a native module instance: it keeps the construction parameters and
// turns a JavaScript call into a call of the instance's method by selector.
class ObjCTurboModule : public TurboModule {
 public:
  struct InitParams {
    std::string moduleName;
    Id instance;
    std::shared_ptr<CallInvoker> jsInvoker;
    std::shared_ptr<NativeMethodCallInvoker> nativeMethodCallInvoker;
    bool isSyncModule = false;
    bool shouldVoidMethodsExecuteSync = false;
  };

  explicit ObjCTurboModule(const InitParams& params);

  // Calls the instance's method. With the void kind the call is queued on the module's method
  // queue and undefined is answered at once. Other kinds are not used by this application's
  // bindings and answer undefined after logging. An argument that cannot become an object (see
  // rn::objectFromJSValue) throws a jsi::JSError of the TypeError kind, and nothing is called.
  jsi::Value invokeObjCMethod(jsi::Runtime& runtime, TurboModuleMethodValueKind valueKind,
                              const std::string& methodName, std::string_view selector,
                              const jsi::Value* arguments, std::size_t count);

  const Id instance_;

 protected:
  std::shared_ptr<NativeMethodCallInvoker> nativeMethodCallInvoker_;
};

// The holder through which the runtime hands a module the callable that emits events.
struct EventEmitterCallbackWrapper {
  std::function<void(const std::string& eventName, const Id& value)> callback_;
};

}  // namespace react

// The protocol of a module (or module provider) that makes its own binding. A class whose
// instances adopt it also registers the instance method "getTurboModule:" (answering none), so
// that asking the object by name whether it answers getTurboModule: is true.
class RCTTurboModule {
 public:
  virtual ~RCTTurboModule() = default;
  virtual std::shared_ptr<react::TurboModule> getTurboModule(
      const react::ObjCTurboModule::InitParams& params) = 0;
};
