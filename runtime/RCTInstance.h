#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIView.h"
#include "runtime/RCTDependencyProvider.h"
#include "runtime/RCTModuleData.h"
#include "runtime/RCTViewLayout.h"
#include "runtime/engine/JSExecutor.h"

namespace rn {

// One running JavaScript application: its JavaScript thread and context, its module instances
// and the serial queue their methods run on, and the native views its elements are drawn into.
//
// Threads: made and started on the main thread. JavaScript runs on the instance's JavaScript
// thread; module methods on the module queue; views are made, changed and removed on the main
// thread. Destroyed on the main thread.
class RCTInstance : public std::enable_shared_from_this<RCTInstance> {
 public:
  // Reads the registered module classes; makes the instances of modules that need their set-up
  // on the main queue now, on the main thread.
  static std::shared_ptr<RCTInstance> create(
      std::shared_ptr<RCTDependencyProvider> dependencyProvider);
  ~RCTInstance();
  RCTInstance(const RCTInstance&) = delete;
  RCTInstance& operator=(const RCTInstance&) = delete;

  // Adopts the root view under the tag, then (on the JavaScript thread) reads the bundle, runs it
  // and runs the application component of that name. Without a bundle location nothing runs: an
  // error-log line says so and the root view stays empty.
  void start(const std::string& moduleName, const std::shared_ptr<UIView>& rootView, long rootTag,
             const std::shared_ptr<NSURL>& bundleURL,
             const std::shared_ptr<NSDictionary>& launchOptions);

  // Runs source text on the JavaScript thread as if it were a bundle (for tests and tools).
  void evaluateScript(std::string source, std::string sourceURL);

  // Passes an opened URL to the JavaScript application's URL listeners.
  void emitURL(const std::string& url);

  // Every running instance (for the linking handler).
  static std::vector<std::shared_ptr<RCTInstance>> liveInstances();

  const std::shared_ptr<JSExecutor>& executor() const { return executor_; }
  std::shared_ptr<RCTModuleData> moduleNamed(const std::string& name) const;
  // The native view of an element (main thread); none once removed.
  std::shared_ptr<UIView> viewForTag(long tag) const;
  dispatch::SerialQueue& moduleQueue() { return *moduleQueue_; }

 private:
  explicit RCTInstance(std::shared_ptr<RCTDependencyProvider> dependencyProvider);

  struct ViewUpdate {
    long tag = 0;
    std::vector<std::pair<std::string, bool>> events;  // event property, has a handler
    std::optional<RCTViewStyle> style;                 // none: the style stays as it was
  };
  struct ManagedView {
    std::shared_ptr<UIView> view;
    // Cleared when the element is removed, so that the view's event callbacks go quiet.
    std::shared_ptr<std::atomic<bool>> alive;
  };

  // JavaScript thread.
  bool installGlobals();
  void runBundle(const std::shared_ptr<NSURL>& bundleURL, const std::string& moduleName,
                 long rootTag);
  JSObjectRef makeNativeHooks();
  JSValueRef requireModule(JSContextRef context, const std::string& name);
  JSValueRef callEntryPoint(const char* name, std::span<const JSValueRef> arguments);
  // The event properties that the props set (created: every property, with or without handler).
  std::vector<std::pair<std::string, bool>> eventsIn(JSContextRef context,
                                                     const std::string& viewName, JSValueRef props,
                                                     bool created) const;

  // Any thread: fixed after construction.
  bool hasViewNamed(const std::string& viewName) const;
  std::vector<std::string> eventPropertiesOfView(const std::string& viewName) const;

  // Main thread.
  std::shared_ptr<UIView> makeView(const std::string& viewName);
  void createViewOnMain(const std::string& viewName, const ViewUpdate& update);
  void updateViewOnMain(const ViewUpdate& update);
  void setEventProperty(const ManagedView& managed, long tag, const std::string& property,
                        bool hasHandler);
  void setChildrenOnMain(long parentTag, const std::vector<long>& childTags);
  void removeViewOnMain(long tag);
  void forgetViewTree(const std::shared_ptr<UIView>& view);
  // Lays the application's views out again on a later turn of the main queue, once for any number
  // of changes made before it.
  void setNeedsLayout();
  void layoutViews();

  std::shared_ptr<RCTDependencyProvider> dependencyProvider_;
  std::shared_ptr<dispatch::SerialQueue> moduleQueue_;
  std::shared_ptr<JSExecutor> executor_;
  std::shared_ptr<react::CallInvoker> jsInvoker_;
  std::shared_ptr<react::NativeMethodCallInvoker> nativeInvoker_;
  std::vector<std::shared_ptr<RCTModuleData>> modules_;
  std::unordered_map<std::string, std::shared_ptr<RCTModuleData>> modulesByName_;
  std::unordered_map<std::string, std::shared_ptr<RCTModuleData>> viewManagersByViewName_;
  std::shared_ptr<const NSDictionary> components_;

  // JavaScript thread only.
  jsi::Value entryPoints_;
  std::map<std::string, jsi::Value> providedModules_;
  std::vector<std::shared_ptr<react::TurboModule>> providerBindings_;

  // Main thread only.
  std::map<long, ManagedView> views_;
  RCTViewLayout layout_;
  long rootTag_ = 0;
  bool layoutScheduled_ = false;
};

}  // namespace rn
