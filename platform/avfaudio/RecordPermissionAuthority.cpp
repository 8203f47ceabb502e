/*
 * Picks the authority behind each audio interface: a test override when one is set, else one
 * process-wide prompting authority over the file authority, which both interfaces share. Overrides
 * sit in two atomic slots, so a lookup takes no lock.
 */
#include "platform/avfaudio/RecordPermissionAuthority.h"

#include <atomic>

#include "platform/avfaudio/FileRecordPermissionAuthority.h"
#include "platform/avfaudio/PromptingRecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/foundation/NSLog.h"

namespace avfaudio {
namespace {

std::atomic<RecordPermissionAuthority*> overrides[2] = {nullptr, nullptr};

std::atomic<RecordPermissionAuthority*>& overrideFor(AudioInterface interface) {
  // The application interface uses slot 0, the session interface slot 1.
  return overrides[interface == AudioInterface::application ? 0 : 1];
}

std::optional<RecordPermissionStore> applicationStore() {
  auto store = RecordPermissionStore::application();
  if (store) return *store;
  NSLog("Record permission: " + store.reason() + "; nothing is on record and nobody can be asked");
  return std::nullopt;
}

// Both statics are built once, on the first call from any thread; the prompting authority holds
// the file authority by reference, and neither is ever freed.
RecordPermissionAuthority& applicationAuthority() {
  // Never destroyed: a request may be waiting for the user's answer until the process ends.
  static auto* authority = new FileRecordPermissionAuthority(applicationStore());
  // A person at a display is asked with a prompt; the answer still comes from the store.
  static auto* prompting = PromptingRecordPermissionAuthority::forApplication(*authority).release();
  return *prompting;
}

}  // namespace

RecordPermissionAuthority& recordPermissionAuthority(AudioInterface interface) {
  RecordPermissionAuthority* replacement = overrideFor(interface).load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : applicationAuthority();
}

ScopedRecordPermissionAuthorityOverride::ScopedRecordPermissionAuthorityOverride(
    AudioInterface interface, RecordPermissionAuthority& replacement)
    : interface_(interface),
      previous_(overrideFor(interface).exchange(&replacement, std::memory_order_acq_rel)) {}

ScopedRecordPermissionAuthorityOverride::~ScopedRecordPermissionAuthorityOverride() {
  overrideFor(interface_).store(previous_, std::memory_order_release);
}

}  // namespace avfaudio
