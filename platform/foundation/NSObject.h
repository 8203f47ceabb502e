#pragma once

#include <atomic>
#include <memory>
#include <string_view>

class ObjCClass;
class NSObject;

// A strong reference to any object; "none" is the null pointer.
using Id = std::shared_ptr<NSObject>;

// The common base of every object that can be looked up, asked and messaged by name at run time.
// Objects are reference counted through std::shared_ptr, as the original frameworks count theirs.
class NSObject : public std::enable_shared_from_this<NSObject> {
 public:
  NSObject() = default;
  NSObject(const NSObject&) = delete;
  NSObject& operator=(const NSObject&) = delete;
  virtual ~NSObject() = default;

  // The class that made this object. An object made directly in C++ belongs to the class
  // registered for its C++ type, or else to the root class NSObject.
  const ObjCClass& objcClass() const;
  bool isKindOfClass(const ObjCClass& cls) const;
  bool respondsToSelector(std::string_view selector) const;
  // Sends a method that takes no argument; none when the object does not answer it.
  Id performSelector(std::string_view selector);

 private:
  friend class ObjCClass;
  mutable std::atomic<const ObjCClass*> isa_{nullptr};
};
