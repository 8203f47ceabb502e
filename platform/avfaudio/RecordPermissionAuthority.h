#pragma once

#include <cstdint>
#include <functional>

#include "platform/foundation/ObjCTypes.h"

// The system's side of the permission to record audio: the answer it has on record and asking
// the user for one. AVAudioApplication and AVAudioSession are two faces of it.
namespace avfaudio {

class RecordPermissionAuthority {
 public:
  using Completion = std::function<void(BOOL granted)>;

  virtual ~RecordPermissionAuthority() = default;

  // The answer on record, as a record-permission code (RecordPermissionCode.h). Any value may
  // come back; callers treat the unknown ones as such.
  virtual std::uint32_t recordPermission() = 0;
  // Calls the completion once with the answer, on the global concurrent queue and never inside
  // this call: at once when an answer is on record, else when the user has answered. The
  // completion may never be called, when no answer ever comes.
  virtual void requestRecordPermission(Completion completion) = 0;
};

// Which face of the audio framework is asking.
enum class AudioInterface { application, session };

// The authority behind the interface: the one a test has put in, else the application's own
// (RecordPermissionStore's file, answered with `talvorinctl mic grant|deny`). Safe from any
// thread.
RecordPermissionAuthority& recordPermissionAuthority(AudioInterface interface);

// Puts another authority behind one interface while the override lives (for tests). The
// replacement must outlive the override.
class ScopedRecordPermissionAuthorityOverride {
 public:
  ScopedRecordPermissionAuthorityOverride(AudioInterface interface,
                                          RecordPermissionAuthority& replacement);
  ~ScopedRecordPermissionAuthorityOverride();
  ScopedRecordPermissionAuthorityOverride(const ScopedRecordPermissionAuthorityOverride&) = delete;
  ScopedRecordPermissionAuthorityOverride& operator=(
      const ScopedRecordPermissionAuthorityOverride&) = delete;

 private:
  AudioInterface interface_;
  RecordPermissionAuthority* previous_;
};

}  // namespace avfaudio
