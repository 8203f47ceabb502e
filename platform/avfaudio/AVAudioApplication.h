#pragma once

#include <functional>
#include <memory>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/ObjCTypes.h"

// The application's permission to record audio. A variable of this type may hold any value that
// the system reports, not only the three named ones.
enum class AVAudioApplicationRecordPermission : NSInteger {
  Undetermined = avfaudio::kRecordPermissionUndetermined,
  Denied = avfaudio::kRecordPermissionDenied,
  Granted = avfaudio::kRecordPermissionGranted,
};

// The application-level audio interface (systems from 17.0 on). Holds no state of its own: every
// call asks the system anew. Safe from any thread.
class AVAudioApplication final : public NSObject {
 public:
  // The one instance of the process.
  static std::shared_ptr<AVAudioApplication> sharedInstance();

  AVAudioApplicationRecordPermission recordPermission() const;

  // Asks the system for the permission; returns at once. The handler is called once, on the
  // global concurrent queue, with the answer: at once when the user has answered before, else
  // when the user answers. The handler is kept until then.
  static void requestRecordPermissionWithCompletionHandler(
      std::function<void(BOOL granted)> response);
};
