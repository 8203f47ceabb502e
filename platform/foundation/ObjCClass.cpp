/*
 * Keeps one process-wide registry of runtime classes, indexed by name, by C++ instance type and by
 * registration order, all behind one mutex. Lookup and selector dispatch run over it. An object
 * finds its class in isa_, which newInstance sets or a lookup of its dynamic type fills in;
 * otherwise it falls back to the root NSObject class. Superclasses are looked up by name on every
 * walk, so method lookup and subclass tests cost one registry find per level. objc_callLoadMethods
 * sends each class's own "load" once.
 */
#include "platform/foundation/ObjCClass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/LoadOrder.h"

namespace {

// A class type mapped to a null pointer in classesByType_ has no single owning class.
class ClassRegistry {
 public:
  static ClassRegistry& shared() {
    // Never destroyed: classes are looked up until the very end of the process.
    static ClassRegistry* registry = new ClassRegistry();
    return *registry;
  }

  // Registers the class under its name, in order, and under its instance type when it has one.
  Class add(ObjCClass::Description description) {
    std::lock_guard lock(mutex_);
    const std::string name = description.name;
    // "NSObject" is registered by the constructor, so registering that name again stops the
    // process.
    if (name.empty() || classes_.contains(name)) {
      std::fprintf(stderr, "objc: class \"%s\" is registered twice or has no name; stopping\n",
                   name.c_str());
      std::fflush(stderr);
      std::abort();
    }
    auto cls = std::make_shared<const ObjCClass>(std::move(description));
    classes_.emplace(name, cls);
    inOrder_.push_back(cls);
    if (const auto& type = cls->instanceType()) {
      // A type shared by several classes belongs to none of them.
      auto [it, added] = classesByType_.emplace(*type, cls.get());
      // The entry becomes null rather than being erased, so a third class of the same type also
      // finds it taken.
      if (!added) it->second = nullptr;
    }
    return cls;
  }

  // Answers null both for an unknown type and for a type shared by several classes.
  const ObjCClass* findByType(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto it = classesByType_.find(type);
    return it == classesByType_.end() ? nullptr : it->second;
  }

  Class find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = classes_.find(std::string(name));
    return it == classes_.end() ? nullptr : it->second;
  }

  // The root is only in classes_: it is never matched by type, and it is not in the load order, so
  // it gets no "load".
  const ObjCClass& root() const { return *root_; }

  // Answers a copy, so the caller can iterate without the lock and call back into the registry.
  std::vector<Class> classesInRegistrationOrder() const {
    std::lock_guard lock(mutex_);
    return inOrder_;
  }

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
  std::unordered_map<std::type_index, const ObjCClass*> classesByType_;
  std::vector<Class> inOrder_;
  Class root_;
};

}  // namespace

// Concurrent first calls may each look up and store the class.
const ObjCClass& NSObject::objcClass() const {
  if (const ObjCClass* cls = isa_.load(std::memory_order_acquire)) return *cls;
  if (const ObjCClass* cls = ClassRegistry::shared().findByType(typeid(*this))) {
    isa_.store(cls, std::memory_order_release);
    return *cls;
  }
  // The fallback is not cached, so a class registered later for this type is found on a later
  // call.
  return ClassRegistry::shared().root();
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

// Also null while the named superclass is not yet registered.
Class ObjCClass::superclass() const {
  if (description_.superclassName.empty()) return nullptr;
  return ClassRegistry::shared().find(description_.superclassName);
}

// Classes are compared by address. Example: when B's superclass is A and A's is NSObject, B
// against the root walks from A to NSObject and answers true.
bool ObjCClass::isSubclassOfClass(const ObjCClass& other) const {
  if (this == &other) return true;
  for (Class cls = superclass(); cls; cls = cls->superclass()) {
    if (cls.get() == &other) return true;
  }
  return false;
}

// The class's own map is searched first, so a subclass's method hides an inherited one with the
// same selector.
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

// The names come in std::map key order.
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
  // Marks the object as this class's, even when its C++ type is shared or unknown to the registry.
  if (object) object->isa_.store(this, std::memory_order_release);
  return object;
}

Class objc_registerClass(ObjCClass::Description description) {
  return ClassRegistry::shared().add(std::move(description));
}

Class NSClassFromString(std::string_view name) { return ClassRegistry::shared().find(name); }

// std::call_once makes later calls do nothing.
void objc_callLoadMethods() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const Class& cls : ClassRegistry::shared().classesInRegistrationOrder()) {
      const auto& own = cls->ownClassMethodNames();
      // Only a class's own "load" is sent, so a subclass does not run its superclass's "load"
      // again.
      if (std::find(own.begin(), own.end(), "load") != own.end()) cls->performSelector("load");
    }
  });
}

// As the system's runtime does once the executable's classes are in: each class's own "load".
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASS_LOAD_METHODS, callClassLoadMethods) { objc_callLoadMethods(); }

// A null class gives an empty string.
std::string NSStringFromClass(const ObjCClass* cls) { return cls != nullptr ? cls->name() : ""; }
