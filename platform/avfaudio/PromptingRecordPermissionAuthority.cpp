/*
 * Wraps another authority with a shared prompt. When no answer is on record, a request first
 * queues the prompt's ask on the main queue. It is then passed to the wrapped authority with a
 * completion that queues answerMayHaveArrived before calling the caller's. Both main-queue tasks
 * hold the prompt weakly, so they do nothing once this authority and its prompt are gone.
 */
#include "platform/avfaudio/PromptingRecordPermissionAuthority.h"

#include <utility>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/display/Display.h"
#include "platform/foundation/NSBundle.h"

namespace avfaudio {

PromptingRecordPermissionAuthority::PromptingRecordPermissionAuthority(
    RecordPermissionAuthority& answers, std::shared_ptr<RecordPermissionPrompt> prompt)
    : answers_(answers), prompt_(std::move(prompt)) {}

PromptingRecordPermissionAuthority::~PromptingRecordPermissionAuthority() = default;

std::unique_ptr<PromptingRecordPermissionAuthority>
PromptingRecordPermissionAuthority::forApplication(RecordPermissionAuthority& answers) {
  std::shared_ptr<RecordPermissionPrompt> prompt;
  // With no application store the prompt stays null, and every request goes straight to the
  // wrapped authority.
  if (auto store = RecordPermissionStore::application()) {
    prompt = std::make_shared<RecordPermissionPrompt>(
        *store, RecordPermissionPrompt::contentFor(*NSBundle::mainBundle()),
        [](const display::PromptContent& content, display::PromptHandler handler) {
          return display::currentDisplay().presentPrompt(content, std::move(handler));
        });
  }
  return std::make_unique<PromptingRecordPermissionAuthority>(answers, std::move(prompt));
}

std::uint32_t PromptingRecordPermissionAuthority::recordPermission() {
  return answers_.recordPermission();
}

void PromptingRecordPermissionAuthority::requestRecordPermission(Completion completion) {
  if (!prompt_) {
    answers_.requestRecordPermission(std::move(completion));
    return;
  }
  const std::uint32_t permission = answers_.recordPermission();
  const std::weak_ptr<RecordPermissionPrompt> weakPrompt = prompt_;
  // Undetermined, 0 or any unknown code counts as no answer and puts the prompt up; a recorded
  // grant or denial skips it.
  if (permission != kRecordPermissionGranted && permission != kRecordPermissionDenied) {
    // Queued before the request goes on, so that it runs before the task its answer queues.
    dispatch_async(dispatch_get_main_queue(), [weakPrompt] {
      if (auto prompt = weakPrompt.lock()) prompt->ask();
    });
  }
  answers_.requestRecordPermission([weakPrompt, completion = std::move(completion)](BOOL granted) {
    dispatch_async(dispatch_get_main_queue(), [weakPrompt] {
      if (auto prompt = weakPrompt.lock()) prompt->answerMayHaveArrived();
    });
    // The caller's completion still runs on the wrapped authority's queue; only the prompt work
    // moves to the main queue.
    completion(granted);
  });
}

}  // namespace avfaudio
