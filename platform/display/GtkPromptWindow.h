#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/display/Prompt.h"

namespace display {

// A modal prompt on the desktop, laid out as the platform's alerts are: the heading in bold, the
// detail under it, and the buttons side by side at the bottom, the default one highlighted.
// Return chooses the default button wherever the focus is; Escape and closing the window take the
// prompt down without an answer. Main thread only.
class GtkPromptWindow final : public Prompt {
 public:
  // Shows the prompt, modal over the parent (none: on its own), titled with its heading.
  static std::unique_ptr<GtkPromptWindow> present(GtkWindow* parent, const PromptContent& content,
                                                  PromptHandler handler);
  ~GtkPromptWindow() override;
  GtkPromptWindow(const GtkPromptWindow&) = delete;
  GtkPromptWindow& operator=(const GtkPromptWindow&) = delete;

  void dismiss() override;

 private:
  GtkPromptWindow(const PromptContent& content, PromptHandler handler);

  friend struct GtkPromptWindowCallbacks;

  // The person took the prompt down: it goes, then the handler hears the answer.
  void finish(PromptAnswer answer);
  // Destroys the window after cutting every link from it back to this object.
  void takeDown();

  GtkWindow* window_ = nullptr;
  GtkEventController* keys_ = nullptr;
  std::vector<GtkWidget*> buttons_;
  std::size_t defaultButton_ = 0;
  PromptHandler handler_;
};

}  // namespace display
