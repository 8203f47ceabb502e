#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/FileChangeWatcher.h"
#include "platform/avfaudio/RecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionStore.h"

namespace avfaudio {

// The record permission of a desktop without a permission dialog: the answer is the store's file,
// and "asking the user" means waiting until the user writes one (`talvorinctl mic grant|deny`).
// A request made while no answer is on record waits, without a thread of the caller's, on a
// watcher of the store's directory; every waiting request gets the first granted or denied answer
// written. An answer that is neither (a reset, a damaged file) keeps them waiting.
//
// Safe from any thread. Completions run on the global concurrent queue.
class FileRecordPermissionAuthority final : public RecordPermissionAuthority {
 public:
  // With no store (no state directory), nothing is on record and nobody can be asked: the
  // permission reads undetermined and every request is answered NO.
  explicit FileRecordPermissionAuthority(std::optional<RecordPermissionStore> store);
  // Stops waiting: completions of requests still waiting are let go uncalled.
  ~FileRecordPermissionAuthority() override;

  std::uint32_t recordPermission() override;
  void requestRecordPermission(Completion completion) override;

 private:
  // The watcher's thread: answers the waiting requests once an answer is on record.
  void storeChanged();

  const std::optional<RecordPermissionStore> store_;
  std::mutex mutex_;
  std::vector<Completion> waiting_;             // guarded by mutex_
  std::unique_ptr<foundation::FileChangeWatcher> watcher_;  // made by the first request; guarded by mutex_
};

}  // namespace avfaudio
