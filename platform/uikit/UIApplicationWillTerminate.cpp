#include "platform/uikit/UIApplicationWillTerminate.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/foundation/NSThread.h"
#include "platform/foundation/NoDestructor.h"

namespace {

struct Observers {
  std::mutex mutex;
  std::uint64_t nextToken = 1;                          // guarded by mutex
  std::map<std::uint64_t, std::function<void()>> list;  // guarded by mutex; by token, so in order
};

Observers& observers() {
  static NoDestructor<Observers> shared;
  return *shared;
}

}  // namespace

std::uint64_t UIApplicationAddWillTerminateObserver(std::function<void()> observer) {
  auto& shared = observers();
  std::lock_guard lock(shared.mutex);
  const std::uint64_t token = shared.nextToken++;
  shared.list.emplace(token, std::move(observer));
  return token;
}

void UIApplicationRemoveWillTerminateObserver(std::uint64_t token) {
  std::function<void()> removed;  // let go outside the lock
  auto& shared = observers();
  std::lock_guard lock(shared.mutex);
  if (auto it = shared.list.find(token); it != shared.list.end()) {
    removed = std::move(it->second);
    shared.list.erase(it);
  }
}

void UIApplicationPostWillTerminate() {
  if (!NSThread::isMainThread()) return;
  std::vector<std::function<void()>> toRun;
  {
    auto& shared = observers();
    std::lock_guard lock(shared.mutex);
    for (const auto& [token, observer] : shared.list) toRun.push_back(observer);
  }
  // Run outside the lock: an observer may add or remove observers.
  for (const auto& observer : toRun) observer();
}
