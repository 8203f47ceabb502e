/*
 * Builds a modal GTK window for a prompt and answers it: the heading, an optional detail and a row
 * of equal buttons. A button, Return, Escape and closing the window all lead to finish, which
 * takes the window down before calling the handler once. dismiss and the destructor take the
 * window down without calling the handler. takeDown cuts every handler and the key controller that
 * point back at this object, and a null window_ marks the prompt as taken down, so later calls do
 * nothing.
 */
#include "platform/display/GtkPromptWindow.h"

#include <utility>

namespace display {
namespace {

// Wide enough for a sentence of heading on one or two lines, as the platform's alerts are.
constexpr int kLabelWidthInCharacters = 42;
constexpr int kMargin = 20;
constexpr int kSpacing = 12;

// Setting both width and maximum width to the same count fixes the wrapping width instead of
// letting the label shrink to short text. The label keeps its own reference to the attributes, so
// the local one is released.
GtkWidget* makeLabel(const std::string& text, bool bold) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kLabelWidthInCharacters);
  gtk_label_set_width_chars(GTK_LABEL(label), kLabelWidthInCharacters);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  if (bold) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
  return label;
}

}  // namespace

// The GTK signal handlers, with access to the prompt's insides.
struct GtkPromptWindowCallbacks {
  static void clicked(GtkButton* button, gpointer data) {
    auto* prompt = static_cast<GtkPromptWindow*>(data);
    for (std::size_t index = 0; index < prompt->buttons_.size(); ++index) {
      // A button is found by pointer; after takeDown, buttons_ is empty and nothing happens.
      if (prompt->buttons_[index] == GTK_WIDGET(button)) return prompt->finish(index);
    }
  }
  static gboolean chooseDefault(GtkWidget*, GVariant*, gpointer data) {
    auto* prompt = static_cast<GtkPromptWindow*>(data);
    prompt->finish(prompt->defaultButton_);
    // TRUE marks the key as handled, so the focused button does not also act on it.
    return TRUE;
  }
  static gboolean closeUnanswered(GtkWidget*, GVariant*, gpointer data) {
    static_cast<GtkPromptWindow*>(data)->finish(std::nullopt);
    // Escape answers nothing, the same as closing the window.
    return TRUE;
  }
  static gboolean closeRequest(GtkWindow*, gpointer data) {
    static_cast<GtkPromptWindow*>(data)->finish(std::nullopt);
    // TRUE keeps GTK from destroying the window itself; takeDown destroys it.
    return TRUE;
  }
};

// Shown before returning. The caller must keep the result: destroying it takes the window down
// without an answer.
std::unique_ptr<GtkPromptWindow> GtkPromptWindow::present(GtkWindow* parent,
                                                          const PromptContent& content,
                                                          PromptHandler handler) {
  std::unique_ptr<GtkPromptWindow> prompt(new GtkPromptWindow(content, std::move(handler)));
  if (parent != nullptr) gtk_window_set_transient_for(prompt->window_, parent);
  gtk_window_present(prompt->window_);
  return prompt;
}

GtkPromptWindow::GtkPromptWindow(const PromptContent& content, PromptHandler handler)
    : defaultButton_(content.defaultButton), handler_(std::move(handler)) {
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window_, content.heading.c_str());
  gtk_window_set_modal(window_, TRUE);
  gtk_window_set_resizable(window_, FALSE);
  g_signal_connect(window_, "close-request", G_CALLBACK(GtkPromptWindowCallbacks::closeRequest),
                   this);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, kSpacing);
  gtk_widget_set_margin_top(column, kMargin);
  gtk_widget_set_margin_bottom(column, kMargin);
  gtk_widget_set_margin_start(column, kMargin);
  gtk_widget_set_margin_end(column, kMargin);
  gtk_box_append(GTK_BOX(column), makeLabel(content.heading, true));
  if (!content.detail.empty()) gtk_box_append(GTK_BOX(column), makeLabel(content.detail, false));

  // Side by side, of one width, filling the row.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kSpacing / 2);
  gtk_box_set_homogeneous(GTK_BOX(row), TRUE);
  gtk_widget_set_margin_top(row, kSpacing / 2);
  for (std::size_t index = 0; index < content.buttons.size(); ++index) {
    GtkWidget* button = gtk_button_new_with_label(content.buttons[index].c_str());
    gtk_widget_set_hexpand(button, TRUE);
    g_signal_connect(button, "clicked", G_CALLBACK(GtkPromptWindowCallbacks::clicked), this);
    // GTK themes style this class as the suggested action.
    if (index == defaultButton_) gtk_widget_add_css_class(button, "suggested-action");
    gtk_box_append(GTK_BOX(row), button);
    buttons_.push_back(button);
  }
  gtk_box_append(GTK_BOX(column), row);
  gtk_window_set_child(window_, column);
  // Only an index within the buttons becomes the window's default and focus; otherwise no button
  // is marked by this code.
  if (defaultButton_ < buttons_.size()) {
    gtk_window_set_default_widget(window_, buttons_[defaultButton_]);
    gtk_window_set_focus(window_, buttons_[defaultButton_]);
  }

  // Ahead of the focused button's own keys: Return is the default button's, as on the platform.
  keys_ = gtk_shortcut_controller_new();
  // Capture phase lets this controller see keys before the focused button does.
  gtk_event_controller_set_propagation_phase(keys_, GTK_PHASE_CAPTURE);
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys_),
      gtk_shortcut_new(
          gtk_shortcut_trigger_parse_string("Return|KP_Enter"),
          gtk_callback_action_new(GtkPromptWindowCallbacks::chooseDefault, this, nullptr)));
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(keys_),
      gtk_shortcut_new(
          gtk_shortcut_trigger_parse_string("Escape"),
          gtk_callback_action_new(GtkPromptWindowCallbacks::closeUnanswered, this, nullptr)));
  gtk_widget_add_controller(GTK_WIDGET(window_), keys_);
}

GtkPromptWindow::~GtkPromptWindow() { takeDown(); }

void GtkPromptWindow::dismiss() {
  // Dropped first, so the handler's captures are released now and the handler can never run.
  handler_ = nullptr;
  takeDown();
}

void GtkPromptWindow::finish(PromptAnswer answer) {
  // A second click or key after the first answer finds no window and does nothing, so the handler
  // runs at most once.
  if (window_ == nullptr) return;
  // Moved to a local so that the handler survives while it runs even if it destroys this prompt.
  PromptHandler handler = std::move(handler_);
  handler_ = nullptr;
  takeDown();
  // Last: the handler may destroy this prompt.
  if (handler) handler(answer);
}

void GtkPromptWindow::takeDown() {
  if (window_ == nullptr) return;
  // Cleared first, so a call that re-enters during the destruction returns at once.
  GtkWindow* window = std::exchange(window_, nullptr);
  for (GtkWidget* button : buttons_) g_signal_handlers_disconnect_by_data(button, this);
  buttons_.clear();
  g_signal_handlers_disconnect_by_data(window, this);
  // The controller is removed before the window is destroyed, so its callback actions, which point
  // at this object, cannot fire.
  gtk_widget_remove_controller(GTK_WIDGET(window), std::exchange(keys_, nullptr));
  gtk_window_destroy(window);
}

}  // namespace display
