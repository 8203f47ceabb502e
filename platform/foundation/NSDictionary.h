#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/foundation/NSObject.h"

// An immutable map from text keys to objects. Every value is an object; a key that is absent
// answers none.
class NSDictionary final : public NSObject {
 public:
  using Storage = std::map<std::string, Id, std::less<>>;

  NSDictionary() = default;
  explicit NSDictionary(Storage entries) : entries_(std::move(entries)) {}
  static std::shared_ptr<NSDictionary> make(Storage entries) {
    return std::make_shared<NSDictionary>(std::move(entries));
  }
  // Builds the map in one step from parallel lists of values and keys; the last of equal keys
  // wins. Rows whose value is none are left out.
  static std::shared_ptr<NSDictionary> dictionaryWithObjectsForKeys(std::span<const Id> objects,
                                                                    std::span<const std::string> keys);

  std::size_t count() const { return entries_.size(); }
  Id objectForKey(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
  }
  const Storage& entries() const { return entries_; }

 private:
  Storage entries_;
};

inline std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithObjectsForKeys(
    std::span<const Id> objects, std::span<const std::string> keys) {
  Storage entries;
  for (std::size_t i = 0; i < objects.size() && i < keys.size(); ++i) {
    if (objects[i]) entries[keys[i]] = objects[i];
  }
  return make(std::move(entries));
}
