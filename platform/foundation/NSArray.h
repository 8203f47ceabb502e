/*
 * Holds an immutable, ordered list of object references; the factories wrap it in a shared
 * pointer, and ofStrings turns each C string into an NSString.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"

// An immutable ordered list of objects.
class NSArray final : public NSObject {
 public:
  explicit NSArray(std::vector<Id> objects) : objects_(std::move(objects)) {}
  static std::shared_ptr<NSArray> make(std::vector<Id> objects) {
    return std::make_shared<NSArray>(std::move(objects));
  }
  // An array of text objects.
  static std::shared_ptr<NSArray> ofStrings(std::initializer_list<const char*> texts) {
    std::vector<Id> objects;
    objects.reserve(texts.size());
    for (const char* text : texts) objects.push_back(NSString::make(text));
    return make(std::move(objects));
  }

  const std::vector<Id>& objects() const { return objects_; }
  std::size_t count() const { return objects_.size(); }
  // Checked access: an index at or past count(), such as 3 in a three-element array, throws
  // std::out_of_range instead of reading past the end.
  const Id& objectAtIndex(std::size_t index) const { return objects_.at(index); }

 private:
  std::vector<Id> objects_;
};
