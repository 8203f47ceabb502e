#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace display {

// What a modal prompt says and offers: a heading, an optional line of detail under it, and its
// buttons from left to right, one of which is the default (Return chooses it).
struct PromptContent {
  std::string heading;
  std::string detail;
  std::vector<std::string> buttons;
  std::size_t defaultButton = 0;

  bool operator==(const PromptContent&) const = default;
};

// How a prompt went down by the person's hand: the index of the button chosen, or none when the
// prompt was closed without an answer (its window closed, Escape).
using PromptAnswer = std::optional<std::size_t>;
// Called once, on the main thread, when the person takes the prompt down; never after dismiss().
// The handler may destroy the prompt.
using PromptHandler = std::function<void(PromptAnswer answer)>;

// A prompt that is up. Main thread only.
class Prompt {
 public:
  virtual ~Prompt() = default;
  // Takes the prompt down without calling its handler (someone else answered). Nothing once it is
  // down. Destroying the prompt does the same.
  virtual void dismiss() = 0;
};

}  // namespace display
