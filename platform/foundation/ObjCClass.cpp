#include "platform/foundation/ObjCClass.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

class ClassRegistry {
 public:
  static ClassRegistry& shared() {
    // Never destroyed: classes are looked up until the very end of the process.
    static ClassRegistry* registry = new ClassRegistry();
    return *registry;
  }

  Class add(ObjCClass::Description description) {
    std::lock_guard lock(mutex_);
    const std::string name = description.name;
    if (name.empty() || classes_.contains(name)) {
      std::fprintf(stderr, "objc: class \"%s\" is registered twice or has no name; stopping\n",
                   name.c_str());
      std::fflush(stderr);
      std::abort();
    }
    auto cls = std::make_shared<const ObjCClass>(std::move(description));
    classes_.emplace(name, cls);
    return cls;
  }

  Class find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(std::string(name));
    return it == classes_.end() ? nullptr : it->second;
  }

  const ObjCClass& root() const { return *root_; }

 private:
  ClassRegistry() {
    ObjCClass::Description description;
    description.name = "NSObject";
    description.superclassName.clear();
    description.initializer = [] { return std::make_shared<NSObject>(); };
    root_ = std::make_shared<const ObjCClass>(std::move(description));
    classes_.emplace("NSObject", root_);
  }

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Class> classes_;
  Class root_;
};

}  // namespace

const ObjCClass& NSObject::objcClass() const {
  return isa_ != nullptr ? *isa_ : ClassRegistry::shared().root();
}

bool NSObject::isKindOfClass(const ObjCClass& cls) const {
  return objcClass().isSubclassOfClass(cls);
}

bool NSObject::respondsToSelector(std::string_view selector) const {
  return objcClass().instancesRespondToSelector(selector);
}

Id NSObject::performSelector(std::string_view selector) {
  return objcClass().sendInstanceMethod(*this, selector, {});
}

ObjCClass::ObjCClass(Description description) : description_(std::move(description)) {}

Class ObjCClass::superclass() const {
  if (description_.superclassName.empty()) return nullptr;
  return ClassRegistry::shared().find(description_.superclassName);
}

bool ObjCClass::isSubclassOfClass(const ObjCClass& other) const {
  if (this == &other) return true;
  for (Class cls = superclass(); cls; cls = cls->superclass()) {
    if (cls.get() == &other) return true;
  }
  return false;
}

const ObjCClass::ClassMethod* ObjCClass::findClassMethod(std::string_view selector) const {
  if (auto it = description_.classMethods.find(selector); it != description_.classMethods.end()) {
    return &it->second;
  }
  Class parent = superclass();
  return parent ? parent->findClassMethod(selector) : nullptr;
}

const ObjCClass::InstanceMethod* ObjCClass::findInstanceMethod(std::string_view selector) const {
  if (auto it = description_.instanceMethods.find(selector);
      it != description_.instanceMethods.end()) {
    return &it->second;
  }
  Class parent = superclass();
  return parent ? parent->findInstanceMethod(selector) : nullptr;
}

bool ObjCClass::respondsToSelector(std::string_view selector) const {
  return findClassMethod(selector) != nullptr;
}

Id ObjCClass::performSelector(std::string_view selector) const {
  const ClassMethod* method = findClassMethod(selector);
  return method != nullptr ? (*method)() : nullptr;
}

std::vector<std::string> ObjCClass::ownClassMethodNames() const {
  std::vector<std::string> names;
  names.reserve(description_.classMethods.size());
  for (const auto& [name, method] : description_.classMethods) names.push_back(name);
  return names;
}

bool ObjCClass::instancesRespondToSelector(std::string_view selector) const {
  return findInstanceMethod(selector) != nullptr;
}

Id ObjCClass::sendInstanceMethod(NSObject& receiver, std::string_view selector,
                                 std::span<const Id> arguments) const {
  const InstanceMethod* method = findInstanceMethod(selector);
  return method != nullptr ? (*method)(receiver, arguments) : nullptr;
}

Id ObjCClass::newInstance() const {
  if (!description_.initializer) return nullptr;
  Id object = description_.initializer();
  if (object) object->isa_ = this;
  return object;
}

Class objc_registerClass(ObjCClass::Description description) {
  return ClassRegistry::shared().add(std::move(description));
}

Class NSClassFromString(std::string_view name) { return ClassRegistry::shared().find(name); }

std::string NSStringFromClass(const ObjCClass* cls) { return cls != nullptr ? cls->name() : ""; }
