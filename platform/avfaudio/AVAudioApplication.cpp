/*
 * Application-level view of the record permission. Each call goes to the authority picked for
 * AudioInterface::application. The cast passes that authority's code through unchanged, so unnamed
 * values also reach the enum.
 */
#include "platform/avfaudio/AVAudioApplication.h"

#include "platform/avfaudio/RecordPermissionAuthority.h"

std::shared_ptr<AVAudioApplication> AVAudioApplication::sharedInstance() {
  // Never destroyed: asked from any thread until the process ends.
  static auto* instance =
      new std::shared_ptr<AVAudioApplication>(std::make_shared<AVAudioApplication>());
  return *instance;
}

AVAudioApplicationRecordPermission AVAudioApplication::recordPermission() const {
  return static_cast<AVAudioApplicationRecordPermission>(
      avfaudio::recordPermissionAuthority(avfaudio::AudioInterface::application)
          .recordPermission());
}

void AVAudioApplication::requestRecordPermissionWithCompletionHandler(
    std::function<void(BOOL granted)> response) {
  // The handler is moved into the authority, which keeps it until it answers.
  avfaudio::recordPermissionAuthority(avfaudio::AudioInterface::application)
      .requestRecordPermission(std::move(response));
}
