/*
 * Reads a native module class once, at construction, into the data the runtime needs. That data
 * covers its JavaScript name, whether it is a view manager and the view name it serves, its
 * exported methods with parsed signatures, and the bubbling-event properties a view manager
 * declares. The module instance and its TurboModule binding are made later, on first request, each
 * at most once, behind one mutex.
 */
#include "runtime/RCTModuleData.h"

#include <algorithm>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSValue.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTLog.h"

namespace rn {
namespace {

constexpr std::string_view kPropConfigPrefix = "propConfig_";

// A prop config counts as a bubbling event only when it is a one-element array holding the string
// "RCTBubblingEventBlock".
bool answersBubblingEvent(const Id& config) {
  auto array = std::dynamic_pointer_cast<NSArray>(config);
  if (!array || array->count() != 1) return false;
  auto text = std::dynamic_pointer_cast<NSString>(array->objectAtIndex(0));
  return text && text->value() == "RCTBubblingEventBlock";
}

// Class methods of the class and its ancestors, each name once, nearest class first.
std::vector<std::string> classMethodNamesWithAncestors(const ObjCClass& cls) {
  std::vector<std::string> names = cls.ownClassMethodNames();
  for (Class ancestor = cls.superclass(); ancestor; ancestor = ancestor->superclass()) {
    for (auto& name : ancestor->ownClassMethodNames()) {
      // A name that an ancestor also defines is kept once, at the nearer class's position.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

}  // namespace

std::string RCTJSModuleNameForClass(const ObjCClass& moduleClass) {
  // A non-empty string answer to moduleName wins; otherwise the class name is used.
  if (auto name = std::dynamic_pointer_cast<NSString>(moduleClass.performSelector("moduleName"));
      name && !name->value().empty()) {
    return name->value();
  }
  return moduleClass.name();
}

RCTModuleData::RCTModuleData(Class moduleClass) : class_(std::move(moduleClass)) {
  name_ = RCTJSModuleNameForClass(*class_);
  // A class that does not answer with a number keeps the field's initial value.
  if (auto answer =
          std::dynamic_pointer_cast<NSNumber>(class_->performSelector("requiresMainQueueSetup"))) {
    requiresMainQueueSetup_ = answer->boolValue();
  }
  const Class viewManagerBase = NSClassFromString("RCTViewManager");
  isViewManager_ = viewManagerBase && class_->isSubclassOfClass(*viewManagerBase);
  if (isViewManager_) {
    viewName_ = name_;
    // A trailing "Manager" (7 characters) is dropped, so "MapViewManager" gives "MapView". A name
    // without that suffix is used whole.
    if (viewName_.ends_with("Manager")) viewName_.resize(viewName_.size() - 7);
  }
  for (const std::string& selector : classMethodNamesWithAncestors(*class_)) {
    if (selector.starts_with(kRCTExportMethodPrefix)) {
      // Each export selector answers with a boxed pointer to an RCTMethodInfo. A missing record,
      // or signature text that does not parse, is logged and that method is skipped while the rest
      // of the module is still read.
      auto record = std::dynamic_pointer_cast<NSValue>(class_->performSelector(selector));
      const auto* info =
          record ? static_cast<const RCTMethodInfo*>(record->pointerValue()) : nullptr;
      auto signature =
          info ? RCTMethodSignature::parse(info->objcName ? info->objcName : "") : std::nullopt;
      if (!signature) {
        RCTLogNativeInternal(RCTLogLevel::Error, "RCTModuleData", __LINE__,
                             "Module %@ exports a method that cannot be read (%@)",
                             {name_, selector});
        continue;
      }
      RCTExportedMethod method;
      // An empty or absent JavaScript name falls back to the signature's first part, for example
      // "writeToAppGroup" for "writeToAppGroup:(NSString *)json ...".
      method.jsName = (info->jsName != nullptr && info->jsName[0] != '\0') ? info->jsName
                                                                           : signature->firstPart;
      method.signature = std::move(*signature);
      method.isSync = info->isSync;
      methods_.push_back(std::move(method));
    } else if (isViewManager_ && selector.starts_with(kPropConfigPrefix)) {
      if (answersBubblingEvent(class_->performSelector(selector))) {
        // "propConfig_onPress" records the event property "onPress".
        eventProperties_.push_back(selector.substr(kPropConfigPrefix.size()));
      }
    }
  }
}

Id RCTModuleData::instance() {
  std::lock_guard lock(mutex_);
  if (!instance_) instance_ = class_->newInstance();
  return instance_;
}

bool RCTModuleData::hasInstance() const {
  std::lock_guard lock(mutex_);
  return instance_ != nullptr;
}

std::shared_ptr<react::TurboModule> RCTModuleData::turboModule(
    const react::ObjCTurboModule::InitParams& params) {
  std::lock_guard lock(mutex_);
  if (!turboModule_) {
    // When the instance is not an RCTTurboModule the result is null and nothing is cached, so a
    // later call tries again.
    if (auto* maker = dynamic_cast<RCTTurboModule*>(params.instance.get())) {
      turboModule_ = maker->getTurboModule(params);
    }
  }
  return turboModule_;
}

}  // namespace rn
