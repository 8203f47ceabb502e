// The floor of a desktop launch: a bare GTK 4 program that opens a window, creates a
// JavaScriptCore context and evaluates a bundle, and says when its first frame is on screen, as
// the application does with TALVORIN_REPORT_FIRST_FRAME=1.
#include <JavaScriptCore/JavaScript.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

void afterFirstPaint(GdkFrameClock* frameClock, gpointer) {
  g_signal_handlers_disconnect_by_func(frameClock, reinterpret_cast<gpointer>(afterFirstPaint),
                                       nullptr);
  std::fputs("First frame on screen\n", stderr);
}

void realized(GtkWidget* widget, gpointer) {
  g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint", G_CALLBACK(afterFirstPaint),
                   nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: bare_gtk_launch BUNDLE\n", stderr);
    return 2;
  }
  if (!gtk_init_check()) {
    std::fputs("bare_gtk_launch: no display\n", stderr);
    return 1;
  }
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Talvorin");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "realize", G_CALLBACK(realized), nullptr);
  gtk_window_present(GTK_WINDOW(window));

  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
  JSStringRef source = JSStringCreateWithUTF8CString(text.str().c_str());
  JSValueRef exception = nullptr;
  JSEvaluateScript(context, source, nullptr, nullptr, 1, &exception);
  JSStringRelease(source);

  for (;;) g_main_context_iteration(nullptr, TRUE);  // until the benchmark ends it
}
