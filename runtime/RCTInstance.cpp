/*
 * Runs one JavaScript application and mirrors its element tree as native views. Each instance owns
 * a JavaScript executor, a serial module queue and module tables built from the registered module
 * classes. start installs the prelude and runs the bundle on the executor's thread. JavaScript
 * reaches native code through the hooks from makeNativeHooks: view hooks check their arguments on
 * the JavaScript thread and post plain-value work to the main queue, the only place where views_,
 * layout_ and event setters are touched. Event callbacks return through the executor to the
 * prelude's dispatchViewEvent. Live instances are kept weakly so the terminate observer can
 * invalidate them, and teardown always ends the executor before the module queue.
 */
#include "runtime/RCTInstance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/uikit/UIApplicationWillTerminate.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTComponent.h"
#include "runtime/RCTLaunchURL.h"
#include "runtime/RCTLinkingHooks.h"
#include "runtime/RCTLog.h"
#include "runtime/RCTModuleObjects.h"
#include "runtime/RCTRootView.h"
#include "runtime/RCTViewManager.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/JSStringHolder.h"
#include "runtime/engine/JSValueConversion.h"
#include "runtime/engine/Prelude.h"
#include "runtime/engine/TimerHooks.h"

namespace rn {
namespace {

// Guards liveList. create appends to it and liveInstances reads it.
std::mutex gLiveMutex;
std::vector<std::weak_ptr<RCTInstance>>& liveList() {
  // Never destroyed: the linking handler may ask for the instances while the process ends.
  static NoDestructor<std::vector<std::weak_ptr<RCTInstance>>> list;
  return *list;
}

// Hands JavaScript-thread work to the executor without keeping it alive: bindings hold their
// invoker, and the executor's context holds the bindings.
class WeakCallInvoker final : public react::CallInvoker {
 public:
  explicit WeakCallInvoker(std::weak_ptr<JSExecutor> executor) : executor_(std::move(executor)) {}
  void invokeAsync(std::function<void()> work) override {
    // Once the executor is gone, queued work is dropped without a report.
    if (auto executor = executor_.lock()) executor->invokeAsync(std::move(work));
  }

 private:
  std::weak_ptr<JSExecutor> executor_;
};

// Runs native module calls on the module queue, which is held weakly, so calls made after the
// queue is released are dropped. The method name is not used.
class ModuleQueueInvoker final : public react::NativeMethodCallInvoker {
 public:
  explicit ModuleQueueInvoker(std::weak_ptr<dispatch::SerialQueue> queue)
      : queue_(std::move(queue)) {}
  void invokeAsync(const std::string&, std::function<void()> work) override {
    if (auto queue = queue_.lock()) queue->async(std::move(work));
  }

 private:
  std::weak_ptr<dispatch::SerialQueue> queue_;
};

// Builds the setter selector for a property: "onDrop" becomes "setOnDrop:". Index 3 is the
// property's first letter.
std::string setterFor(const std::string& property) {
  std::string setter = "set" + property + ":";
  setter[3] = static_cast<char>(std::toupper(static_cast<unsigned char>(setter[3])));
  return setter;
}

// A view tag is a whole number from 0 to 2^53 - 1, exact as a JavaScript number; any other
// number (fractions, negatives, NaN, infinities, 2^64 and beyond) is no tag, and never reaches a
// conversion to an integer, where it would be undefined.
std::optional<long> viewTagFromNumber(double number) {
  constexpr double kLargestTag = 9007199254740991.0;  // 2^53 - 1
  // The negated range test also rejects NaN, because every comparison with NaN is false. For
  // example, 3.5 fails the trunc check and -1 fails the range.
  if (!(number >= 0 && number <= kLargestTag) || std::trunc(number) != number) return std::nullopt;
  return static_cast<long>(number);
}

std::optional<long> tagFrom(JSContextRef context, JSValueRef value) {
  // Only JavaScript numbers count; a string such as "5" is no tag.
  if (!JSValueIsNumber(context, value)) return std::nullopt;
  return viewTagFromNumber(JSValueToNumber(context, value, nullptr));
}

std::optional<std::string> readFile(const std::string& path) {
  // The file is read whole, in binary mode. None only when it cannot be opened.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::shared_ptr<RCTInstance> RCTInstance::create(
    std::shared_ptr<RCTDependencyProvider> dependencyProvider) {
  // The instances end with the application, before the process exits: no thread of theirs may
  // outlive it.
  static std::once_flag observing;
  // The terminate observer is installed once per process, at the first create.
  std::call_once(observing, [] {
    UIApplicationAddWillTerminateObserver([] {
      // liveInstances locks each weak entry, so instances already destroyed are skipped.
      for (const auto& instance : liveInstances()) instance->invalidate();
    });
  });
  // The constructor, including any main-queue module set-up, finishes before the instance enters
  // the live list.
  std::shared_ptr<RCTInstance> instance(new RCTInstance(std::move(dependencyProvider)));
  {
    std::lock_guard lock(gLiveMutex);
    auto& list = liveList();
    // Expired entries are pruned on every create, so the list holds only instances that were alive
    // then plus the new one.
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    list.push_back(instance);
  }
  return instance;
}

RCTInstance::RCTInstance(std::shared_ptr<RCTDependencyProvider> dependencyProvider)
    : dependencyProvider_(std::move(dependencyProvider)),
      moduleQueue_(
          std::make_shared<dispatch::SerialQueue>("com.facebook.react.NativeModulesQueue")),
      executor_(JSExecutor::create()),
      jsInvoker_(std::make_shared<WeakCallInvoker>(executor_)),
      nativeInvoker_(std::make_shared<ModuleQueueInvoker>(moduleQueue_)) {
  // Names the provider lists as needing main-queue set-up. Entries that are not NSString are
  // ignored.
  std::set<std::string> mainQueueNames;
  if (dependencyProvider_) {
    if (auto names = dependencyProvider_->unstableModulesRequiringMainQueueSetup()) {
      for (const Id& name : names->objects()) {
        if (auto text = std::dynamic_pointer_cast<NSString>(name))
          mainQueueNames.insert(text->value());
      }
    }
  }
  // Modules are taken in registration order. The first class to claim a name wins, and later ones
  // are logged and skipped: with two classes named "A", only the first enters modules_.
  for (const Class& moduleClass : RCTGetModuleClasses()) {
    auto module = std::make_shared<RCTModuleData>(moduleClass);
    if (modulesByName_.contains(module->name())) {
      RCTLogNativeInternal(RCTLogLevel::Error, "RCTInstance", __LINE__,
                           "Module %@ is registered twice; the first one is used",
                           {module->name()});
      continue;
    }
    modules_.push_back(module);
    modulesByName_[module->name()] = module;
    // A view manager is also indexed by the name of the view it makes, for createView and
    // makeView.
    if (module->isViewManager()) viewManagersByViewName_[module->viewName()] = module;
    // Set-up on the main queue happens now, on the main thread, before any JavaScript runs.
    if (module->requiresMainQueueSetup() || mainQueueNames.contains(module->name())) {
      // On the main thread the instance is made directly. From any other thread the constructor
      // waits until the main queue has made it.
      if (NSThread::isMainThread()) {
        module->instance();
      } else {
        dispatch_sync(dispatch_get_main_queue(), [&] { module->instance(); });
      }
    }
  }
  // Fetched once at construction; hasViewNamed, makeView and viewManagerNames consult this copy.
  if (dependencyProvider_) components_ = dependencyProvider_->thirdPartyFabricComponents();
}

void RCTInstance::invalidate() {
  // Runs at most once. releaseJavaScriptValues is handed to the executor so the held values are
  // let go with the context, and only then is the module queue shut down.
  if (invalidated_) return;
  invalidated_ = true;
  // JavaScript first: once it has ended, nothing queues module work any more.
  executor_->invalidate([this] { releaseJavaScriptValues(); });
  moduleQueue_->shutDown();
}

// Drops every JavaScript value the instance holds. entryPoints_ becomes undefined again, which
// installGlobals reads as "prelude not installed".
void RCTInstance::releaseJavaScriptValues() {
  entryPoints_ = jsi::Value();
  providedModules_.clear();
  providerBindings_.clear();
}

RCTInstance::~RCTInstance() {
  // JavaScript values are let go on the JavaScript thread, while the context is still whole.
  auto releaseValues = [this] { releaseJavaScriptValues(); };
  // Three cases. After invalidate, the values were released with the context. On the JavaScript
  // thread they are released directly rather than through invokeSync. From any other thread the
  // destructor waits for the JavaScript thread to release them.
  if (executor_->isInvalidated()) {
    // Released already, with the context.
  } else if (executor_->isOnJavaScriptThread()) {
    releaseValues();
  } else {
    executor_->invokeSync(releaseValues);
  }
  // The executor goes before the module queue: no JavaScript call can queue module work then.
  executor_.reset();
  moduleQueue_.reset();
}

std::vector<std::shared_ptr<RCTInstance>> RCTInstance::liveInstances() {
  // A snapshot of the instances still alive, in creation order, taken under gLiveMutex.
  std::lock_guard lock(gLiveMutex);
  std::vector<std::shared_ptr<RCTInstance>> result;
  for (const auto& weak : liveList()) {
    if (auto instance = weak.lock()) result.push_back(std::move(instance));
  }
  return result;
}

std::shared_ptr<RCTModuleData> RCTInstance::moduleNamed(const std::string& name) const {
  auto it = modulesByName_.find(name);
  return it == modulesByName_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> RCTInstance::viewForTag(long tag) const {
  // Finds only tags registered by start or createViewOnMain and not yet forgotten. Meant for the
  // main thread, which owns views_.
  auto it = views_.find(tag);
  return it == views_.end() ? nullptr : it->second.view;
}

void RCTInstance::start(const std::string& moduleName, const std::shared_ptr<UIView>& rootView,
                        long rootTag, const std::shared_ptr<NSURL>& bundleURL,
                        const std::shared_ptr<NSDictionary>& launchOptions) {
  // Without a root view no tag is registered and rootTag_ is left as it was, but the bundle still
  // runs.
  if (rootView) {
    rootView->setTag(rootTag);
    views_[rootTag] = ManagedView{rootView, std::make_shared<std::atomic<bool>>(true)};
    rootTag_ = rootTag;
    if (auto root = std::dynamic_pointer_cast<RCTRootView>(rootView)) {
      // The handler holds the instance weakly, so a root view kept elsewhere does not keep the
      // instance alive.
      root->setLayoutHandler([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->layoutViews();
      });
    }
  }
  const std::string initialURL = RCTLaunchURLFromOptions(launchOptions);
  // Without a bundle URL the root view is still registered, but nothing is queued to the executor.
  if (!bundleURL) {
    RCTLogNativeInternal(RCTLogLevel::Error, "RCTInstance", __LINE__,
                         "No bundle URL present: the JavaScript application %@ cannot be loaded",
                         {moduleName});
    return;
  }
  // On the JavaScript thread the order is: prelude, then setInitialURL if the launch options
  // carried a URL, then the bundle. A start that runs after the instance is gone does nothing.
  executor_->invokeAsync([weak = weak_from_this(), moduleName, rootTag, bundleURL, initialURL] {
    auto self = weak.lock();
    if (!self) return;
    if (!self->installGlobals()) return;
    if (!initialURL.empty()) {
      JSValueRef url =
          JSValueMakeString(self->executor_->globalContext(), JSStringHolder(initialURL).get());
      self->callEntryPoint("setInitialURL", {&url, 1});
    }
    self->runBundle(bundleURL, moduleName, rootTag);
  });
}

void RCTInstance::evaluateScript(std::string source, std::string sourceURL) {
  // Like emitURL and event dispatch, this calls installGlobals first, so whichever work reaches
  // the JavaScript thread first runs the prelude.
  executor_->invokeAsync(
      [weak = weak_from_this(), source = std::move(source), sourceURL = std::move(sourceURL)] {
        auto self = weak.lock();
        if (!self || !self->installGlobals()) return;
        self->executor_->evaluate(source, sourceURL);
      });
}

void RCTInstance::emitURL(const std::string& url) {
  executor_->invokeAsync([weak = weak_from_this(), url] {
    auto self = weak.lock();
    if (!self || !self->installGlobals()) return;
    JSValueRef text =
        JSValueMakeString(self->executor_->globalContext(), JSStringHolder(url).get());
    self->callEntryPoint("emitURL", {&text, 1});
  });
}

bool RCTInstance::installGlobals() {
  // entryPoints_ is set only on success, so a failed prelude is tried again on the next call.
  if (!entryPoints_.isUndefined()) return true;
  JSContextRef context = executor_->globalContext();
  JSStringHolder source(preludeSource());
  JSStringHolder url("prelude.js");
  JSValueRef exception = nullptr;
  JSValueRef prelude = JSEvaluateScript(context, source.get(), nullptr, url.get(), 1, &exception);
  // An exception thrown while evaluating the prelude is reported and installation fails.
  if (exception != nullptr) {
    executor_->reportException(exception);
    return false;
  }
  // The prelude must evaluate to a function. It is called with the global object and the native
  // hooks, and must return the entry-point object; any other result fails without a report.
  JSValueRef arguments[] = {executor_->globalObject(), makeNativeHooks()};
  JSValueRef entryPoints =
      executor_->call(JSValueToObject(context, prelude, nullptr), nullptr, arguments);
  if (entryPoints == nullptr || !JSValueIsObject(context, entryPoints)) return false;
  entryPoints_ = jsi::Value(*executor_, entryPoints);
  return true;
}

// Needs a successful installGlobals. The named function is looked up on the entry-point object and
// called with that object as this.
JSValueRef RCTInstance::callEntryPoint(const char* name, std::span<const JSValueRef> arguments) {
  JSContextRef context = executor_->globalContext();
  JSObjectRef entryPoints = JSValueToObject(context, entryPoints_.toEngineValue(context), nullptr);
  JSValueRef function = getProperty(context, entryPoints, name);
  return executor_->call(JSValueToObject(context, function, nullptr), entryPoints, arguments);
}

void RCTInstance::runBundle(const std::shared_ptr<NSURL>& bundleURL, const std::string& moduleName,
                            long rootTag) {
  // Only file URLs are read. Any other scheme is logged the same way as an unreadable file.
  std::optional<std::string> source =
      bundleURL->isFileURL() ? readFile(bundleURL->path()) : std::nullopt;
  if (!source) {
    RCTLogNativeInternal(RCTLogLevel::Error, "RCTInstance", __LINE__,
                         "The JavaScript bundle at %@ cannot be read",
                         {bundleURL->absoluteString()});
    return;
  }
  JSContextRef context = executor_->globalContext();
  JSValueRef tag = JSValueMakeNumber(context, static_cast<double>(rootTag));
  // The root is registered before the bundle is evaluated. runApplication runs only if evaluation
  // succeeded, and receives the same tag value as its second argument.
  callEntryPoint("registerRoot", {&tag, 1});
  if (!executor_->evaluate(*source, bundleURL->absoluteString())) return;
  JSValueRef arguments[] = {JSValueMakeString(context, JSStringHolder(moduleName).get()), tag};
  callEntryPoint("runApplication", arguments);
}

bool RCTInstance::hasViewNamed(const std::string& viewName) const {
  // View managers are checked first, then the third-party component table.
  if (viewManagersByViewName_.contains(viewName)) return true;
  return components_ && components_->objectForKey(viewName) != nullptr;
}

std::vector<std::string> RCTInstance::eventPropertiesOfView(const std::string& viewName) const {
  // Only view managers declare event properties. A component-table view gets none, so no event
  // setter is ever sent to it.
  auto it = viewManagersByViewName_.find(viewName);
  return it == viewManagersByViewName_.end() ? std::vector<std::string>()
                                             : it->second->eventProperties();
}

JSValueRef RCTInstance::requireModule(JSContextRef context, const std::string& name) {
  // Results are cached per name, so a repeated require returns the same JavaScript object. A
  // failure returns undefined and is not cached, so a later require tries again.
  if (auto cached = providedModules_.find(name); cached != providedModules_.end()) {
    return cached->second.toEngineValue(context);
  }
  JSObjectRef object = nullptr;
  react::ObjCTurboModule::InitParams params{name, nullptr, jsInvoker_, nativeInvoker_};
  if (auto module = moduleNamed(name); module && !module->isViewManager()) {
    // A module that makes its own binding is reached through it; the others through their records.
    if (module->moduleClass()->instancesRespondToSelector("getTurboModule:")) {
      params.instance = module->instance();
      if (auto binding = module->turboModule(params))
        object = makeTurboModuleObject(executor_, binding);
    } else {
      std::weak_ptr<dispatch::SerialQueue> queue = moduleQueue_;
      object = makeLegacyModuleObject(executor_, module,
                                      [queue](const std::string&, std::function<void()> call) {
                                        if (auto q = queue.lock()) q->async(std::move(call));
                                      });
    }
  } else if (dependencyProvider_) {
    if (auto providers = dependencyProvider_->moduleProviders()) {
      Id provider = providers->objectForKey(name);
      // Only providers that are RCTTurboModule objects count. Their binding is kept in
      // providerBindings_ for as long as the JavaScript values are held.
      if (auto* maker = dynamic_cast<RCTTurboModule*>(provider.get())) {
        params.instance = provider;
        if (auto binding = maker->getTurboModule(params)) {
          providerBindings_.push_back(binding);
          object = makeTurboModuleObject(executor_, binding);
        }
      }
    }
  }
  if (object == nullptr) return JSValueMakeUndefined(context);
  // The cached value is tied to the executor and is let go by releaseJavaScriptValues.
  providedModules_.emplace(name, jsi::Value(*executor_, object));
  return object;
}

// Lists registered non-view-manager modules in registration order, then provider names not already
// listed. For example, registered "A" and provider keys "A" and "B" give ["A", "B"].
std::shared_ptr<NSArray> RCTInstance::moduleNames() const {
  std::vector<Id> names;
  std::set<std::string> listed;
  for (const auto& module : modules_) {
    if (!module->isViewManager() && listed.insert(module->name()).second)
      names.push_back(NSString::make(module->name()));
  }
  // Only the table's keys are read: no module is made before it is used.
  if (auto providers = dependencyProvider_ ? dependencyProvider_->moduleProviders() : nullptr) {
    for (const auto& [name, provider] : providers->entries()) {
      if (listed.insert(name).second) names.push_back(NSString::make(name));
    }
  }
  return NSArray::make(std::move(names));
}

JSObjectRef RCTInstance::makeNativeHooks() {
  JSContextRef context = executor_->globalContext();
  JSObjectRef hooks = JSObjectMake(context, nullptr, nullptr);
  std::weak_ptr<RCTInstance> weak = weak_from_this();
  // Each hook holds the instance weakly and returns undefined once it is gone. A missing argument
  // reads as undefined, so argument(5) of a two-argument call is safe to ask for.
  auto add = [&](const char* name, auto body) {
    setProperty(context, hooks, name,
                makeHostFunction(context, name,
                                 [weak, body](JSContextRef ctx, JSObjectRef, std::size_t count,
                                              const JSValueRef arguments[],
                                              JSValueRef* exception) -> JSValueRef {
                                   auto self = weak.lock();
                                   if (!self) return JSValueMakeUndefined(ctx);
                                   auto argument = [&](std::size_t i) {
                                     return i < count ? arguments[i] : JSValueMakeUndefined(ctx);
                                   };
                                   return body(*self, ctx, argument, exception);
                                 }));
  };

  add("log", [](RCTInstance&, JSContextRef ctx, auto argument, JSValueRef*) {
    static constexpr const char* kPrefixes[] = {"", "[warn] ", "[error] "};
    // The level is clamped to the prefix table: 1 is a warning, 2 an error, and a level out of
    // range goes to the nearer end, so 7 logs as an error and -3 plainly.
    const auto level = static_cast<int>(JSValueToNumber(ctx, argument(0), nullptr));
    NSLog(std::string(kPrefixes[std::clamp(level, 0, 2)]) + stringFromJSValue(ctx, argument(1)));
    return JSValueMakeUndefined(ctx);
  });
  addTimerHooks(context, hooks, executor_);
  addLinkingHooks(context, hooks, executor_);
  add("reportError", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    self.executor_->reportException(argument(0));
    return JSValueMakeUndefined(ctx);
  });
  add("requireModule", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    return self.requireModule(ctx, stringFromJSValue(ctx, argument(0)));
  });
  add("moduleNames", [](RCTInstance& self, JSContextRef ctx, auto, JSValueRef*) {
    return jsValueFromObject(ctx, self.moduleNames());
  });
  // The tag and view name are checked on the JavaScript thread, so a bad call throws back to
  // JavaScript. The view itself is made later on the main queue, with props taken from
  // argument(3).
  add("createView", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef* exception) {
    auto tag = tagFrom(ctx, argument(0));
    const std::string viewName = stringFromJSValue(ctx, argument(1));
    if (!tag || !self.hasViewNamed(viewName)) {
      *exception = makeError(ctx, "\"" + viewName + "\" is not a native view of this application");
      return JSValueMakeUndefined(ctx);
    }
    // A new view gets a default style when its props give none. ViewUpdate carries plain values
    // only, so the main thread never touches JavaScript values.
    ViewUpdate update{*tag, self.eventsIn(ctx, viewName, argument(3), /*created=*/true),
                      RCTViewStyle::fromProps(objectFromJSValue(ctx, argument(3)).object)
                          .value_or(RCTViewStyle{})};
    dispatch_async(dispatch_get_main_queue(), [weak = self.weak_from_this(), viewName, update] {
      if (auto instance = weak.lock()) instance->createViewOnMain(viewName, update);
    });
    return JSValueMakeUndefined(ctx);
  });
  add("updateView", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    auto tag = tagFrom(ctx, argument(0));
    if (!tag) return JSValueMakeUndefined(ctx);
    ViewUpdate update{*tag,
                      self.eventsIn(ctx, stringFromJSValue(ctx, argument(1)), argument(2),
                                    /*created=*/false),
                      RCTViewStyle::fromProps(objectFromJSValue(ctx, argument(2)).object)};
    // An update that changes no event and gives no style posts nothing.
    if (update.events.empty() && !update.style) return JSValueMakeUndefined(ctx);
    dispatch_async(dispatch_get_main_queue(), [weak = self.weak_from_this(), update] {
      if (auto instance = weak.lock()) instance->updateViewOnMain(update);
    });
    return JSValueMakeUndefined(ctx);
  });
  add("setChildren", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    // Children that are not numbers or not valid tags are skipped. An invalid parent drops the
    // whole call, after the list has been parsed.
    auto parent = tagFrom(ctx, argument(0));
    std::vector<long> children;
    if (auto list =
            std::dynamic_pointer_cast<NSArray>(objectFromJSValue(ctx, argument(1)).object)) {
      for (const Id& item : list->objects()) {
        auto number = std::dynamic_pointer_cast<NSNumber>(item);
        if (auto tag = number ? viewTagFromNumber(number->doubleValue()) : std::nullopt) {
          children.push_back(*tag);
        }
      }
    }
    if (!parent) return JSValueMakeUndefined(ctx);
    dispatch_async(dispatch_get_main_queue(),
                   [weak = self.weak_from_this(), parent = *parent, children] {
                     if (auto instance = weak.lock()) instance->setChildrenOnMain(parent, children);
                   });
    return JSValueMakeUndefined(ctx);
  });
  add("removeView", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    // An invalid tag is ignored without an error.
    if (auto tag = tagFrom(ctx, argument(0))) {
      dispatch_async(dispatch_get_main_queue(), [weak = self.weak_from_this(), tag = *tag] {
        if (auto instance = weak.lock()) instance->removeViewOnMain(tag);
      });
    }
    return JSValueMakeUndefined(ctx);
  });
  add("viewManagerNames", [](RCTInstance& self, JSContextRef ctx, auto, JSValueRef*) {
    // A name appears twice when a view manager and a component share it.
    std::vector<Id> names;
    for (const auto& [name, module] : self.viewManagersByViewName_)
      names.push_back(NSString::make(name));
    if (self.components_) {
      for (const auto& [name, cls] : self.components_->entries())
        names.push_back(NSString::make(name));
    }
    return jsValueFromObject(ctx, NSArray::make(std::move(names)));
  });
  add("hasViewNamed", [](RCTInstance& self, JSContextRef ctx, auto argument, JSValueRef*) {
    return JSValueMakeBoolean(ctx, self.hasViewNamed(stringFromJSValue(ctx, argument(0))));
  });
  return hooks;
}

// Returns one (property, hasHandler) pair per declared event property. For a created view every
// property is listed, so absent handlers are set to none. For an update only properties present in
// the props are listed. For example, props {onDrop: function, onHover: null} give (onDrop, true)
// and (onHover, false).
std::vector<std::pair<std::string, bool>> RCTInstance::eventsIn(JSContextRef context,
                                                                const std::string& viewName,
                                                                JSValueRef props,
                                                                bool created) const {
  std::vector<std::pair<std::string, bool>> events;
  JSObjectRef object =
      JSValueIsObject(context, props) ? JSValueToObject(context, props, nullptr) : nullptr;
  for (const std::string& property : eventPropertiesOfView(viewName)) {
    const bool present =
        object != nullptr && JSObjectHasProperty(context, object, JSStringHolder(property).get());
    if (!present && !created) continue;  // an update that leaves the handler as it was
    JSValueRef value = present ? getProperty(context, object, property) : nullptr;
    const bool isHandler = value != nullptr && JSValueIsObject(context, value) &&
                           JSObjectIsFunction(context, JSValueToObject(context, value, nullptr));
    events.emplace_back(property, isHandler);
  }
  return events;
}

std::shared_ptr<UIView> RCTInstance::makeView(const std::string& viewName) {
  if (auto it = viewManagersByViewName_.find(viewName); it != viewManagersByViewName_.end()) {
    // A manager whose instance is not an RCTViewManager yields no view.
    auto manager = std::dynamic_pointer_cast<RCTViewManager>(it->second->instance());
    return manager ? manager->view() : nullptr;
  }
  if (components_) {
    // The table holds const objects; removing const is needed to reach ObjCClass::newInstance.
    auto cls = std::dynamic_pointer_cast<ObjCClass>(
        std::const_pointer_cast<NSObject>(components_->objectForKey(viewName)));
    if (cls) return std::dynamic_pointer_cast<UIView>(cls->newInstance());
  }
  return nullptr;
}

void RCTInstance::createViewOnMain(const std::string& viewName, const ViewUpdate& update) {
  // Runs on the main queue. An existing entry with the same tag is replaced.
  std::shared_ptr<UIView> view = makeView(viewName);
  if (!view) {
    RCTLogNativeInternal(RCTLogLevel::Error, "RCTInstance", __LINE__,
                         "The native view %@ could not be made", {viewName});
    return;
  }
  view->setTag(update.tag);
  // Each view gets a fresh alive flag. Its event callbacks check the flag, so events stop once the
  // view is forgotten.
  views_[update.tag] = ManagedView{view, std::make_shared<std::atomic<bool>>(true)};
  updateViewOnMain(update);
}

void RCTInstance::updateViewOnMain(const ViewUpdate& update) {
  auto it = views_.find(update.tag);
  // An unknown tag, such as one already removed before this ran, is ignored.
  if (it == views_.end()) return;
  for (const auto& [property, hasHandler] : update.events) {
    setEventProperty(it->second, update.tag, property, hasHandler);
  }
  if (update.style) {
    layout_.setStyle(update.tag, *it->second.view, *update.style);
    setNeedsLayout();
  }
}

void RCTInstance::setNeedsLayout() {
  // Coalesces style changes: any number of changes in one main-queue turn schedule a single layout
  // pass on a later turn.
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  dispatch_async(dispatch_get_main_queue(), [weak = weak_from_this()] {
    if (auto self = weak.lock()) {
      self->layoutScheduled_ = false;
      self->layoutViews();
    }
  });
}

void RCTInstance::layoutViews() {
  // Layout runs from the root view; with no root registered, nothing is laid out.
  if (auto root = viewForTag(rootTag_)) layout_.layoutTree(*root);
}

void RCTInstance::setEventProperty(const ManagedView& managed, long tag,
                                   const std::string& property, bool hasHandler) {
  // Stays empty when there is no handler, so the setter receives none and the view drops its
  // callback.
  Id callback;
  if (hasHandler) {
    callback =
        RCTBubblingEventBlockObject::make([weak = weak_from_this(), alive = managed.alive, tag,
                                           property](const std::shared_ptr<NSDictionary>& body) {
          // The flag is checked both when the view fires and again on the JavaScript thread,
          // because the view may be forgotten in between.
          if (!alive->load()) return;
          auto self = weak.lock();
          if (!self) return;
          self->executor_->invokeAsync([weak, alive, tag, property, body] {
            auto instance = weak.lock();
            if (!instance || !alive->load() || !instance->installGlobals()) return;
            JSContextRef context = instance->executor_->globalContext();
            JSValueRef arguments[] = {
                JSValueMakeNumber(context, static_cast<double>(tag)),
                JSValueMakeString(context, JSStringHolder(property).get()),
                body ? jsValueFromObject(context, body) : JSValueMakeNull(context)};
            instance->callEntryPoint("dispatchViewEvent", arguments);
          });
        });
  }
  UIView& view = *managed.view;
  const std::string setter = setterFor(property);
  // Views without the setter are skipped without a report.
  if (view.objcClass().instancesRespondToSelector(setter)) {
    const Id arguments[] = {callback};
    view.objcClass().sendInstanceMethod(view, setter, arguments);
  }
}

void RCTInstance::setChildrenOnMain(long parentTag, const std::vector<long>& childTags) {
  auto parent = viewForTag(parentTag);
  if (!parent) return;
  // Each child is detached from any parent and appended in list order, so repeating a call moves
  // children rather than duplicating them. Subviews not in the list stay, and unknown tags are
  // skipped.
  for (long tag : childTags) {
    if (auto child = viewForTag(tag)) {
      child->removeFromSuperview();
      parent->addSubview(child);
    }
  }
  setNeedsLayout();
}

void RCTInstance::removeViewOnMain(long tag) {
  auto it = views_.find(tag);
  if (it == views_.end()) return;
  std::shared_ptr<UIView> view = it->second.view;
  view->removeFromSuperview();
  // Detaching comes first; forgetViewTree then clears the tracking for the whole subtree.
  forgetViewTree(view);
}

void RCTInstance::forgetViewTree(const std::shared_ptr<UIView>& view) {
  // A tree may be as deep as JavaScript makes it: the walk keeps its own stack.
  std::vector<std::shared_ptr<UIView>> pending{view};
  while (!pending.empty()) {
    std::shared_ptr<UIView> current = std::move(pending.back());
    pending.pop_back();
    // The identity check skips a view whose tag now maps to a different view, for example after
    // createView reused the tag. Otherwise the view's alive flag is cleared, its layout forgotten
    // and its entry erased.
    if (auto it = views_.find(current->tag()); it != views_.end() && it->second.view == current) {
      it->second.alive->store(false);
      layout_.forget(it->first);
      views_.erase(it);
    }
    // Subviews are walked whether or not the current view was tracked, so tracked descendants of
    // an untracked view are forgotten too.
    pending.insert(pending.end(), current->subviews().begin(), current->subviews().end());
  }
}

}  // namespace rn
