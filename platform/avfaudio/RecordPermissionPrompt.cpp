#include "platform/avfaudio/RecordPermissionPrompt.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSThread.h"

namespace avfaudio {
namespace {

bool isAnswer(std::uint32_t permission) {
  return permission == kRecordPermissionGranted || permission == kRecordPermissionDenied;
}

// The prompt belongs to the display, which lives on the main thread: anything else is a fault of
// the caller, caught where it happens.
void checkOnMainThread(const char* operation) {
  if (NSThread::isMainThread()) return;
  NSLog(std::string("RecordPermissionPrompt::") + operation + " called off the main thread");
  std::abort();
}

std::string infoString(const NSBundle& bundle, std::string_view key) {
  auto value = std::dynamic_pointer_cast<NSString>(bundle.objectForInfoDictionaryKey(key));
  return value ? value->value() : std::string();
}

}  // namespace

RecordPermissionPrompt::RecordPermissionPrompt(RecordPermissionStore store,
                                               display::PromptContent content, Presenter presenter)
    : store_(std::move(store)), content_(std::move(content)), presenter_(std::move(presenter)) {}

RecordPermissionPrompt::~RecordPermissionPrompt() {
  if (prompt_) checkOnMainThread("~RecordPermissionPrompt");
}

display::PromptContent RecordPermissionPrompt::contentFor(const NSBundle& bundle) {
  std::string name = infoString(bundle, "CFBundleDisplayName");
  if (name.empty()) name = infoString(bundle, "CFBundleName");
  if (name.empty()) name = std::filesystem::path(bundle.bundlePath()).stem().string();
  display::PromptContent content;
  content.heading = "\u201C" + name + "\u201D would like to access the microphone.";
  content.detail = infoString(bundle, "NSMicrophoneUsageDescription");
  content.buttons.resize(2);
  content.buttons[kDontAllowButton] = "Don't Allow";
  content.buttons[kOKButton] = "OK";
  content.defaultButton = kOKButton;
  return content;
}

void RecordPermissionPrompt::ask() {
  checkOnMainThread("ask");
  if (prompt_ || isAnswer(store_.read())) return;
  prompt_ = presenter_(content_, [this](display::PromptAnswer answer) { personAnswered(answer); });
}

void RecordPermissionPrompt::answerMayHaveArrived() {
  checkOnMainThread("answerMayHaveArrived");
  // Only an answer on record takes the prompt down: a request that heard an older answer (since
  // reset) must not close the prompt that a newer request put up.
  if (prompt_ && isAnswer(store_.read())) prompt_.reset();
}

bool RecordPermissionPrompt::isUp() const {
  checkOnMainThread("isUp");
  return prompt_ != nullptr;
}

void RecordPermissionPrompt::personAnswered(display::PromptAnswer answer) {
  // The prompt is down by now; it goes before the answer is recorded, so that a watcher's answer
  // finds nothing to take down.
  auto finished = std::move(prompt_);
  if (!answer) return;  // Closed unanswered: the requests keep waiting.
  const std::uint32_t permission =
      *answer == kOKButton ? kRecordPermissionGranted : kRecordPermissionDenied;
  if (!store_.write(permission)) {
    NSLog("Record permission: cannot record the answer in " + store_.filePath().string() +
          "; the requests keep waiting");
  }
}

}  // namespace avfaudio
