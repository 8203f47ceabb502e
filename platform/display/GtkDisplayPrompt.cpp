// GtkDisplay's prompts: a GtkPromptWindow over the scene window the person is using.
#include "platform/display/GtkDisplay.h"
#include "platform/display/GtkPromptWindow.h"

namespace display {
namespace {

// The active scene window, else the first one shown; prompts (modal) are never parents.
GtkWindow* sceneWindowForPrompt() {
  GListModel* toplevels = gtk_window_get_toplevels();
  GtkWindow* chosen = nullptr;
  for (guint index = 0; index < g_list_model_get_n_items(toplevels); ++index) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, index));
    g_object_unref(window);  // The toplevel list keeps it.
    if (gtk_window_get_modal(window) || !gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    if (gtk_window_is_active(window)) return window;
    if (chosen == nullptr) chosen = window;
  }
  return chosen;
}

}  // namespace

std::unique_ptr<Prompt> GtkDisplay::presentPrompt(const PromptContent& content,
                                                  PromptHandler handler) {
  return GtkPromptWindow::present(sceneWindowForPrompt(), content, std::move(handler));
}

}  // namespace display
