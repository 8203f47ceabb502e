#pragma once

#include <functional>
#include <memory>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/ObjCTypes.h"

// The permission to record audio as the shared session reports it: the same values as
// AVAudioApplicationRecordPermission. A variable of this type may hold any value that the system
// reports, not only the three named ones.
enum class AVAudioSessionRecordPermission : NSUInteger {
  Undetermined = avfaudio::kRecordPermissionUndetermined,
  Denied = avfaudio::kRecordPermissionDenied,
  Granted = avfaudio::kRecordPermissionGranted,
};

// The process's shared audio session, the record-permission interface of systems before 17.0.
// Holds no state of its own: every call asks the system anew. Safe from any thread.
class AVAudioSession final : public NSObject {
 public:
  // The one instance of the process.
  static std::shared_ptr<AVAudioSession> sharedInstance();

  AVAudioSessionRecordPermission recordPermission() const;

  // Asks the system for the permission; returns at once. The handler is called once, on the
  // global concurrent queue, with the answer: at once when the user has answered before, else
  // when the user answers. The handler is kept until then.
  void requestRecordPermission(std::function<void(BOOL granted)> response);
};
