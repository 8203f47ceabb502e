#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/display/Prompt.h"

class NSBundle;

namespace avfaudio {

// The system's question "may this application use the microphone?", put to the person at a
// display as one modal prompt that every waiting request shares. The person's answer is recorded
// in the store exactly as `talvorinctl mic allow|deny` records it, and the requests hear it from
// there (their authority watches the store). Closing the prompt without an answer records
// nothing: the requests keep waiting, and the next request asks again.
//
// Main thread only (checked): the prompt is the display's, and the display lives there.
class RecordPermissionPrompt {
 public:
  // Puts a prompt up; none when nobody can be asked (no display).
  using Presenter = std::function<std::unique_ptr<display::Prompt>(const display::PromptContent&,
                                                                   display::PromptHandler)>;

  // The buttons, left to right; OK is the default.
  static constexpr std::size_t kDontAllowButton = 0;
  static constexpr std::size_t kOKButton = 1;

  RecordPermissionPrompt(RecordPermissionStore store, display::PromptContent content,
                         Presenter presenter);
  // Takes a prompt that is still up down, unanswered.
  ~RecordPermissionPrompt();
  RecordPermissionPrompt(const RecordPermissionPrompt&) = delete;
  RecordPermissionPrompt& operator=(const RecordPermissionPrompt&) = delete;

  // What the prompt says for the bundle: the application's name (its Info resource's
  // "CFBundleDisplayName", else "CFBundleName", else the bundle directory's name) and, as the
  // detail, the reason it gives ("NSMicrophoneUsageDescription"; none when it gives none).
  static display::PromptContent contentFor(const NSBundle& bundle);

  // A request is waiting for an answer: puts the prompt up, unless it is up already or an answer
  // is on record by now.
  void ask();
  // An answer may have been recorded by someone else (`talvorinctl mic`): takes the prompt down
  // when one is on record.
  void answerMayHaveArrived();
  bool isUp() const;

 private:
  void personAnswered(display::PromptAnswer answer);

  const RecordPermissionStore store_;
  const display::PromptContent content_;
  const Presenter presenter_;
  std::unique_ptr<display::Prompt> prompt_;
};

}  // namespace avfaudio
