#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"

// A named event about an object (none when the poster names no object).
struct NSNotification {
  std::string name;
  Id object;
};

// What addObserverForName answers: hand it back to removeObserver to stop the calls.
class NSNotificationObserver final : public NSObject {
 public:
  NSNotificationObserver(std::string name, std::weak_ptr<NSObject> object,
                         std::function<void(const NSNotification&)> block)
      : name_(std::move(name)), object_(std::move(object)), block_(std::move(block)) {}

 private:
  friend class NSNotificationCenter;
  std::string name_;
  // Held weakly, so that observing an object does not keep it alive; compared by owner, so that
  // a new object made where a gone one was is not taken for it.
  std::weak_ptr<NSObject> object_;
  bool observesAnyObject_ = false;
  bool removed_ = false;
  std::function<void(const NSNotification&)> block_;
};

// Delivers notifications to the blocks observing them, synchronously, on the poster's thread.
// Main thread only: every method stops the process with a message when called elsewhere.
class NSNotificationCenter {
 public:
  static NSNotificationCenter& defaultCenter();

  // Calls `block` for every later notification named `name` whose object is `object`, or for
  // any object when `object` is none. Observers are called in the order they were added.
  std::shared_ptr<NSNotificationObserver> addObserverForName(
      std::string name, const Id& object, std::function<void(const NSNotification&)> block);
  // Stops the observer's calls at once, even within a post that has not reached it yet. An
  // observer already removed, or none, is ignored.
  void removeObserver(const std::shared_ptr<NSNotificationObserver>& observer);
  // Observers added while the post runs are not called for it.
  void postNotificationName(const std::string& name, const Id& object);

 private:
  std::vector<std::shared_ptr<NSNotificationObserver>> observers_;
};
