#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/ObjCClass.h"
#include "runtime/RCTMethodSignature.h"
#include "runtime/TurboModule.h"

namespace rn {

struct RCTExportedMethod {
  std::string jsName;
  RCTMethodSignature signature;
  bool isSync = false;
};

// What the runtime knows of one registered module class: its JavaScript name, its exported
// methods, whether it is a view manager (and the view's name and event properties), and its one
// instance for the runtime, made with the plain initialiser on first need.
class RCTModuleData {
 public:
  explicit RCTModuleData(Class moduleClass);

  const Class& moduleClass() const { return class_; }
  // The JavaScript name: "moduleName" when it answers a non-empty text, else the class name.
  const std::string& name() const { return name_; }
  bool requiresMainQueueSetup() const { return requiresMainQueueSetup_; }
  const std::vector<RCTExportedMethod>& methods() const { return methods_; }

  bool isViewManager() const { return isViewManager_; }
  // The view's JavaScript name: the module name less a final "Manager".
  const std::string& viewName() const { return viewName_; }
  // Properties declared as bubbling events ("propConfig_<name>" answering
  // ["RCTBubblingEventBlock"]).
  const std::vector<std::string>& eventProperties() const { return eventProperties_; }

  // The instance, made on the calling thread the first time. None when the class cannot be made.
  Id instance();
  bool hasInstance() const;

  // The binding of a module that makes its own, made once from the parameters.
  std::shared_ptr<react::TurboModule> turboModule(const react::ObjCTurboModule::InitParams& params);

 private:
  Class class_;
  std::string name_;
  bool requiresMainQueueSetup_ = false;
  std::vector<RCTExportedMethod> methods_;
  bool isViewManager_ = false;
  std::string viewName_;
  std::vector<std::string> eventProperties_;

  mutable std::mutex mutex_;
  Id instance_;
  std::shared_ptr<react::TurboModule> turboModule_;
};

// A class's JavaScript module name.
std::string RCTJSModuleNameForClass(const ObjCClass& moduleClass);

}  // namespace rn
