/*
 * Answers record-permission requests from the store's file. A request either completes at once
 * from the answer on record or joins waiting_. The watcher made by the first request calls
 * storeChanged, which hands every waiting completion the new answer. mutex_ guards waiting_ and
 * watcher_, and completions go through complete() so they run on the global queue.
 */
#include "platform/avfaudio/FileRecordPermissionAuthority.h"

#include <utility>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/XDGDirectories.h"

namespace avfaudio {
namespace {

bool isAnswer(std::uint32_t permission) {
  return permission == kRecordPermissionGranted || permission == kRecordPermissionDenied;
}

// Posting to the global queue keeps completions out of requestRecordPermission's own call and out
// from under mutex_.
void complete(RecordPermissionAuthority::Completion completion, bool granted) {
  dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                 [completion = std::move(completion), granted] { completion(granted ? 1 : 0); });
}

}  // namespace

FileRecordPermissionAuthority::FileRecordPermissionAuthority(
    std::optional<RecordPermissionStore> store)
    : store_(std::move(store)) {}

FileRecordPermissionAuthority::~FileRecordPermissionAuthority() {
  // Not under the lock: the watcher's thread may be waiting for it in storeChanged.
  std::unique_ptr<foundation::FileChangeWatcher> watcher;
  {
    std::lock_guard lock(mutex_);
    watcher = std::move(watcher_);
  }
  watcher.reset();
}

std::uint32_t FileRecordPermissionAuthority::recordPermission() {
  return store_ ? store_->read() : kRecordPermissionUndetermined;
}

void FileRecordPermissionAuthority::requestRecordPermission(Completion completion) {
  if (!store_) {
    complete(std::move(completion), false);
    return;
  }
  std::lock_guard lock(mutex_);
  if (!watcher_) {
    // The directory is created before it is watched; if that fails watcher_ stays null, this
    // request is refused below, and the next request tries again.
    if (auto prepared = xdg::prepareUserDirectory(store_->directory()); prepared) {
      watcher_ = std::make_unique<foundation::FileChangeWatcher>(
          store_->directory(), RecordPermissionStore::kFileName, [this] { storeChanged(); });
    } else {
      NSLog("Record permission: " + prepared.reason() + "; the request is refused");
    }
  }
  // Read after the watcher exists, so that an answer written from here on is not missed.
  const std::uint32_t permission = store_->read();
  if (isAnswer(permission)) {
    complete(std::move(completion), permission == kRecordPermissionGranted);
  } else if (!watcher_ || !watcher_->isWatching()) {
    // Nobody can be asked: a refusal, as when the system cannot show its prompt.
    complete(std::move(completion), false);
  } else {
    waiting_.push_back(std::move(completion));
  }
}

void FileRecordPermissionAuthority::storeChanged() {
  std::vector<Completion> answered;
  bool granted = false;
  {
    std::lock_guard lock(mutex_);
    // An answer that is neither granted nor denied, such as no file after a reset or a
    // five-character file reading as 0, leaves the requests waiting.
    if (waiting_.empty()) return;
    const std::uint32_t permission = store_->read();
    if (!isAnswer(permission)) return;
    granted = permission == kRecordPermissionGranted;
    // Swapping empties waiting_ under the lock, so each completion is called once and a later
    // request waits for the next answer.
    answered.swap(waiting_);
  }
  for (auto& completion : answered) complete(std::move(completion), granted);
}

}  // namespace avfaudio
