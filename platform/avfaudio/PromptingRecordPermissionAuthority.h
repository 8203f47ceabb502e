#pragma once

#include <memory>

#include "platform/avfaudio/RecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionPrompt.h"

namespace avfaudio {

// An authority that asks the person: a request that finds no answer on record puts the shared
// prompt up (on the main queue), and every request is still answered by the authority it wraps,
// which hears the prompt's answer from the store like any other. Whenever that authority answers,
// a prompt that is still up goes down once an answer is on record (`talvorinctl mic` answered).
//
// Safe from any thread. The prompt is used on the main queue only.
class PromptingRecordPermissionAuthority final : public RecordPermissionAuthority {
 public:
  // `answers` must outlive this authority. With no prompt, requests only go to `answers`.
  PromptingRecordPermissionAuthority(RecordPermissionAuthority& answers,
                                     std::shared_ptr<RecordPermissionPrompt> prompt);
  // Main thread, where the prompt may be destroyed.
  ~PromptingRecordPermissionAuthority() override;

  // The application's: `answers` asking through the process's display, with the main bundle's
  // words, recording in the application's store. Without that store nobody can be asked.
  static std::unique_ptr<PromptingRecordPermissionAuthority> forApplication(
      RecordPermissionAuthority& answers);

  std::uint32_t recordPermission() override;
  void requestRecordPermission(Completion completion) override;

 private:
  RecordPermissionAuthority& answers_;
  // Main-queue tasks hold it weakly, so that it is only ever destroyed with this authority.
  std::shared_ptr<RecordPermissionPrompt> prompt_;
};

}  // namespace avfaudio
