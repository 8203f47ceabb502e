#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/NoDestructor.h"

namespace {

// Observers run the main thread's code (scenes, windows) and the list has no lock: a call from
// another thread is a fault of the caller, caught where it happens.
void checkOnMainThread(const char* operation) {
  if (NSThread::isMainThread()) return;
  NSLog(std::string("NSNotificationCenter::") + operation + " called off the main thread");
  std::abort();
}

bool sameOwner(const std::weak_ptr<NSObject>& a, const Id& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static NoDestructor<NSNotificationCenter> center;
  return *center;
}

std::shared_ptr<NSNotificationObserver> NSNotificationCenter::addObserverForName(
    std::string name, const Id& object, std::function<void(const NSNotification&)> block) {
  checkOnMainThread("addObserverForName");
  auto observer =
      std::make_shared<NSNotificationObserver>(std::move(name), object, std::move(block));
  observer->observesAnyObject_ = object == nullptr;
  observers_.push_back(observer);
  return observer;
}

void NSNotificationCenter::removeObserver(const std::shared_ptr<NSNotificationObserver>& observer) {
  checkOnMainThread("removeObserver");
  if (!observer) return;
  // Marked as well as dropped: a post already running holds its own copy of the list.
  observer->removed_ = true;
  std::erase(observers_, observer);
}

void NSNotificationCenter::postNotificationName(const std::string& name, const Id& object) {
  checkOnMainThread("postNotificationName");
  const NSNotification notification{name, object};
  // A copy, since a block may add or remove observers while the post goes through them.
  const auto observers = observers_;
  for (const auto& observer : observers) {
    if (observer->removed_ || observer->name_ != name) continue;
    if (!observer->observesAnyObject_ && !sameOwner(observer->object_, object)) continue;
    observer->block_(notification);
  }
}
