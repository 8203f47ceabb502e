/*
 * Session view of the record permission, mirroring AVAudioApplication but asking the authority for
 * AudioInterface::session. The cast keeps any code, named or not, in the NSUInteger-based enum.
 */
#include "platform/avfaudio/AVAudioSession.h"

#include "platform/avfaudio/RecordPermissionAuthority.h"

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
  // Never destroyed: asked from any thread until the process ends.
  static auto* instance = new std::shared_ptr<AVAudioSession>(std::make_shared<AVAudioSession>());
  return *instance;
}

AVAudioSessionRecordPermission AVAudioSession::recordPermission() const {
  return static_cast<AVAudioSessionRecordPermission>(
      avfaudio::recordPermissionAuthority(avfaudio::AudioInterface::session).recordPermission());
}

void AVAudioSession::requestRecordPermission(std::function<void(BOOL granted)> response) {
  avfaudio::recordPermissionAuthority(avfaudio::AudioInterface::session)
      .requestRecordPermission(std::move(response));
}
