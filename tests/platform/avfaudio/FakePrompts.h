#pragma once

#include <memory>
#include <vector>

#include "platform/display/Prompt.h"

namespace talvorin::test {

// Stands in for a display's prompts: records every prompt put up and lets the test answer as the
// person would. With `canAsk` false it is a display that cannot ask anybody. Main thread only.
class FakePrompts {
 public:
  enum class State { up, answered, dismissed };
  struct Shown {
    display::PromptContent content;
    display::PromptHandler handler;
    State state = State::up;
  };

  bool canAsk = true;

  std::unique_ptr<display::Prompt> present(const display::PromptContent& content,
                                           display::PromptHandler handler) {
    if (!canAsk) return nullptr;
    shown_.push_back(Shown{content, std::move(handler)});
    return std::make_unique<FakePrompt>(*this, shown_.size() - 1);
  }

  const std::vector<Shown>& shown() const { return shown_; }
  std::size_t upCount() const {
    std::size_t count = 0;
    for (const Shown& prompt : shown_) count += prompt.state == State::up ? 1 : 0;
    return count;
  }
  // The person takes the last prompt down: a button's index, or none to close it unanswered.
  void answerLast(display::PromptAnswer answer) {
    Shown& prompt = shown_.back();
    if (prompt.state != State::up) return;
    prompt.state = State::answered;
    auto handler = std::move(prompt.handler);
    handler(answer);
  }

 private:
  class FakePrompt final : public display::Prompt {
   public:
    FakePrompt(FakePrompts& prompts, std::size_t index) : prompts_(prompts), index_(index) {}
    ~FakePrompt() override { dismiss(); }
    void dismiss() override {
      Shown& prompt = prompts_.shown_[index_];
      if (prompt.state == State::up) prompt.state = State::dismissed;
    }

   private:
    FakePrompts& prompts_;
    std::size_t index_;
  };

  std::vector<Shown> shown_;
};

}  // namespace talvorin::test
