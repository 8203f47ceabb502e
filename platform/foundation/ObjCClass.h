#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/foundation/NSObject.h"

class ObjCClass;
// Classes live from their registration until the process ends.
using Class = std::shared_ptr<const ObjCClass>;

// A class known by name at run time: its name, its superclass, its plain initialiser and the
// methods that can be sent to it or to its instances by selector. This is how the few places that
// look things up by name (a class by its name, "does it answer this method", perform a method)
// reach the code, with no link-time reference to it.
class ObjCClass final : public NSObject {
 public:
  using Initializer = std::function<Id()>;
  using ClassMethod = std::function<Id()>;
  // Instance methods receive the object and the arguments in selector order.
  using InstanceMethod = std::function<Id(NSObject& self, std::span<const Id> arguments)>;

  struct Description {
    std::string name;  // the runtime name, bare ("SplashView") or module-qualified ("Talvorin.X")
    std::string superclassName = "NSObject";  // empty only for a root class
    Initializer initializer;                  // empty: the class cannot be instantiated by name
    std::map<std::string, ClassMethod, std::less<>> classMethods;
    std::map<std::string, InstanceMethod, std::less<>> instanceMethods;
    // The C++ type of the instances, when one type serves this class alone: an object of that type
    // made directly in C++ (not through the initialiser) still belongs to this class.
    std::optional<std::type_index> instanceType;
  };

  explicit ObjCClass(Description description);

  const std::string& name() const { return description_.name; }
  // None for a root class, or while the superclass is not registered.
  Class superclass() const;
  // True for the class itself and for every class that inherits from it.
  bool isSubclassOfClass(const ObjCClass& other) const;

  // Class methods, own or inherited.
  bool respondsToSelector(std::string_view selector) const;
  Id performSelector(std::string_view selector) const;
  // The class methods that this class itself declares, by name, in name order.
  std::vector<std::string> ownClassMethodNames() const;

  bool instancesRespondToSelector(std::string_view selector) const;
  // Sends an instance method with the given arguments; none when the object does not answer it.
  Id sendInstanceMethod(NSObject& receiver, std::string_view selector,
                        std::span<const Id> arguments) const;

  // The plain initialiser ("new"); none when the class has no initialiser or it answered none.
  Id newInstance() const;
  const std::optional<std::type_index>& instanceType() const { return description_.instanceType; }

 private:
  const ClassMethod* findClassMethod(std::string_view selector) const;
  const InstanceMethod* findInstanceMethod(std::string_view selector) const;

  Description description_;
};

// Adds a class to the registry. A second class under a name already registered is a start-up
// error: the process stops with a message naming the class.
Class objc_registerClass(ObjCClass::Description description);

// The class registered under that name, or none.
Class NSClassFromString(std::string_view name);

// Sends "load" to every registered class that has a class method of that name of its own, in
// registration order, once per process. Runs before main, after every class is registered
// (TALVORIN_LOAD_CLASS_LOAD_METHODS); a later call does nothing.
void objc_callLoadMethods();
// The name of the class; empty for none.
std::string NSStringFromClass(const ObjCClass* cls);
inline std::string NSStringFromClass(const Class& cls) { return NSStringFromClass(cls.get()); }
// Selectors are their names.
inline std::string NSSelectorFromString(std::string_view name) { return std::string(name); }
