#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <utility>

#include "platform/foundation/ObjCClass.h"

// Describes a C++ class T (derived from NSObject) to the class registry:
//
//   ObjCClassBuilder<SplashView>("SplashView")
//       .classMethod("sharedInstance", [] { return SplashView::sharedInstance(); })
//       .method("showSplash", [](SplashView& self) { self.showSplash(); })
//       .registerClass();
//
// Instances made by name come from the plain initialiser (std::make_shared<T>() unless another is
// given); a T made directly in C++ belongs to the class as well, unless several classes share T. Method bodies receive the object as T&: the registry only sends a class's instance
// methods to objects that class made.
template <class T>
class ObjCClassBuilder {
 public:
  explicit ObjCClassBuilder(std::string name, std::string superclassName = "NSObject") {
    description_.name = std::move(name);
    description_.superclassName = std::move(superclassName);
    description_.instanceType = std::type_index(typeid(T));
    if constexpr (std::is_default_constructible_v<T>) {
      description_.initializer = [] { return std::make_shared<T>(); };
    }
  }

  ObjCClassBuilder& initializer(std::function<std::shared_ptr<T>()> make) {
    description_.initializer = [make = std::move(make)]() -> Id { return make(); };
    return *this;
  }
  ObjCClassBuilder& noInitializer() {
    description_.initializer = nullptr;
    return *this;
  }

  ObjCClassBuilder& classMethod(std::string selector, ObjCClass::ClassMethod body) {
    description_.classMethods[std::move(selector)] = std::move(body);
    return *this;
  }

  // An instance method that takes no argument and answers nothing.
  ObjCClassBuilder& method(std::string selector, std::function<void(T&)> body) {
    description_.instanceMethods[std::move(selector)] =
        [body = std::move(body)](NSObject& self, std::span<const Id>) -> Id {
      body(static_cast<T&>(self));
      return nullptr;
    };
    return *this;
  }

  // An instance method that takes arguments (in selector order) and may answer an object.
  ObjCClassBuilder& methodWithArguments(std::string selector,
                                        std::function<Id(T&, std::span<const Id>)> body) {
    description_.instanceMethods[std::move(selector)] =
        [body = std::move(body)](NSObject& self, std::span<const Id> arguments) -> Id {
      return body(static_cast<T&>(self), arguments);
    };
    return *this;
  }

  Class registerClass() { return objc_registerClass(std::move(description_)); }

 private:
  ObjCClass::Description description_;
};

// The argument at the index as an object of type U, or none when it is missing or of another type.
template <class U>
std::shared_ptr<U> objc_argument(std::span<const Id> arguments, std::size_t index) {
  return index < arguments.size() ? std::dynamic_pointer_cast<U>(arguments[index]) : nullptr;
}
