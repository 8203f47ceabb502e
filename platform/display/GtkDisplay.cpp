/*
 * Shows each connected window scene in its own GTK top-level window, whose drawing area paints the
 * scene through that window's SceneRenderer. Each window has one heap-held SceneWindow, which is
 * the user data of every signal handler; it holds the scene only weakly, so a handler that fires
 * after the scene has gone does nothing. Resizing, focus and minimising reach the scene as its
 * displayed size and activation state. While frame observers exist or an animation end lies ahead,
 * every window has a tick callback that redraws it each frame. Only the first window tells the
 * observers, and the callbacks remove themselves once nothing needs them.
 */
#include "platform/display/GtkDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/dispatch/Dispatch.h"
#include "platform/display/GLibMainQueueDriver.h"
#include "platform/display/ScreenshotCommand.h"
#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindowScene.h"

namespace display {

// Owned through unique_ptr in windows_, so its address stays fixed for signal user data while the
// vector grows. It keeps the scene weak, so the display never keeps a scene alive.
struct GtkDisplay::SceneWindow {
  GtkDisplay* display = nullptr;
  std::weak_ptr<UIWindowScene> scene;
  GtkWindow* window = nullptr;
  GtkWidget* area = nullptr;
  GdkSurface* surface = nullptr;  // once realized
  // Known once realized; kept so that disconnecting can cut the first-frame handler.
  GdkFrameClock* frameClock = nullptr;
  // Zero means no tick callback. The tick callback sets it back to zero when it removes itself, so
  // startFrameTicks can add a new one.
  guint tickCallback = 0;
  SceneRenderer renderer;
};

namespace {

constexpr const char* kWindowTitle = "Talvorin";
// A new window takes this share of the monitor, as far as the scene's minimum size allows.
constexpr double kDefaultShareOfMonitor = 0.8;

// For measuring launches: the first frame the desktop shows is logged when this is set.
bool reportsFirstFrame() {
  // Only the exact value "1" turns it on; values such as "0" or "true" leave it off.
  const char* value = std::getenv("TALVORIN_REPORT_FIRST_FRAME");
  return value != nullptr && std::string_view(value) == "1";
}

// A zero size when the scene has no restrictions, so it lifts nothing in the max below.
CGSize minimumSizeOf(const UIWindowScene& scene) {
  auto restrictions = scene.sizeRestrictions();
  return restrictions ? restrictions->minimumSize() : CGSize{};
}

// Example: a 1920x1080 monitor and a 800x600 minimum give 1536x864; a 1600x900 minimum gives
// 1600x900.
CGSize defaultSizeFor(const UIWindowScene& scene) {
  const CGSize screen = UIScreen::mainScreen()->bounds().size;
  const CGSize minimum = minimumSizeOf(scene);
  return CGSize{std::max(std::round(screen.width * kDefaultShareOfMonitor), minimum.width),
                std::max(std::round(screen.height * kDefaultShareOfMonitor), minimum.height)};
}

// Minimised wins over focus. Before realize there is no surface, so only focus decides.
UISceneActivationState activationStateOf(const GtkDisplay::SceneWindow& sceneWindow) {
  if (sceneWindow.surface != nullptr && GDK_IS_TOPLEVEL(sceneWindow.surface) &&
      (gdk_toplevel_get_state(GDK_TOPLEVEL(sceneWindow.surface)) & GDK_TOPLEVEL_STATE_MINIMIZED)) {
    return UISceneActivationState::background;
  }
  return gtk_window_is_active(sceneWindow.window) ? UISceneActivationState::foregroundActive
                                                  : UISceneActivationState::foregroundInactive;
}

}  // namespace

// The GTK signal handlers, with access to the display's insides.
struct GtkDisplayCallbacks {
  // The time is read at draw time, so animated values are sampled as the frame is painted. A scene
  // that has gone leaves the area unpainted.
  static void draw(GtkDrawingArea*, cairo_t* context, int width, int height, gpointer data) {
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    auto scene = sceneWindow->scene.lock();
    if (!scene) return;
    sceneWindow->renderer.drawScene(context, *scene, CGSize{double(width), double(height)},
                                    dispatch::clock().now());
  }

  // Carries the area's new size to the scene; ignored once the scene has gone.
  static void resize(GtkDrawingArea*, int width, int height, gpointer data) {
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    if (auto scene = sceneWindow->scene.lock()) {
      scene->setDisplayedSize(CGSize{double(width), double(height)});
    }
  }

  // Closing the window is handled on the next turn of the main queue, outside GTK's emission: the
  // scene goes (and its window with it), then the main queue stops, as on SIGINT.
  static gboolean closeRequest(GtkWindow*, gpointer data) {
    // Only the weak scene is captured, not the SceneWindow, which may be freed before the block
    // runs. Returning TRUE keeps GTK from destroying the window here.
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    dispatch_async(dispatch_get_main_queue(), [weakScene = sceneWindow->scene] {
      if (auto scene = weakScene.lock()) UIApplication::sharedApplication()->disconnectScene(scene);
      dispatch::MainQueue::shared().stop();
    });
    return TRUE;
  }

  // Hooked to both the window's focus and the surface's state. It sets the state only when it
  // differs, so repeated notifications announce nothing twice.
  static void activationChanged(GObject*, GParamSpec*, gpointer data) {
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    auto scene = sceneWindow->scene.lock();
    if (!scene) return;
    const auto state = activationStateOf(*sceneWindow);
    if (state != scene->activationState()) scene->setActivationState(state);
  }

  // The surface and frame clock exist only once the window is realized, which is why they are
  // hooked here and not in sceneDidConnect.
  static void realize(GtkWidget* widget, gpointer data) {
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    sceneWindow->surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (sceneWindow->surface != nullptr) {
      g_signal_connect(sceneWindow->surface, "notify::state", G_CALLBACK(activationChanged),
                       sceneWindow);
    }
    sceneWindow->frameClock = gtk_widget_get_frame_clock(widget);
    if (sceneWindow->frameClock != nullptr && reportsFirstFrame()) {
      g_signal_connect(sceneWindow->frameClock, "after-paint", G_CALLBACK(afterFirstPaint),
                       sceneWindow);
    }
  }

  // Disconnects itself first, so it logs once per window.
  static void afterFirstPaint(GdkFrameClock* frameClock, gpointer data) {
    g_signal_handlers_disconnect_by_func(frameClock, reinterpret_cast<gpointer>(afterFirstPaint),
                                         data);
    NSLog("First frame on screen");
  }

  // Redraws its own area every frame. Only the window at the front of windows_ calls frameDidTick,
  // so observers hear once per frame however many windows tick. The callback clears tickCallback
  // before removing itself, so a later startFrameTicks adds it again.
  static gboolean tick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* sceneWindow = static_cast<GtkDisplay::SceneWindow*>(data);
    GtkDisplay& display = *sceneWindow->display;
    gtk_widget_queue_draw(widget);
    if (!display.windows_.empty() && display.windows_.front().get() == sceneWindow) {
      display.frameDidTick();
    }
    if (display.needsFrameTicks()) return G_SOURCE_CONTINUE;
    sceneWindow->tickCallback = 0;
    return G_SOURCE_REMOVE;
  }
};

// Fails without a desktop that GTK can open. Only the first monitor in the list is measured, and a
// zero-sized one leaves the size empty.
std::unique_ptr<GtkDisplay> GtkDisplay::open() {
  if (!gtk_init_check()) return nullptr;
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  if (gdkDisplay == nullptr) return nullptr;
  std::optional<CGSize> monitorSize;
  GListModel* monitors = gdk_display_get_monitors(gdkDisplay);
  if (g_list_model_get_n_items(monitors) > 0) {
    // get_item answers a new reference, so it is released once the geometry is read.
    auto* monitor = GDK_MONITOR(g_list_model_get_item(monitors, 0));
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(monitor, &geometry);
    g_object_unref(monitor);
    if (geometry.width > 0 && geometry.height > 0) {
      monitorSize = CGSize{double(geometry.width), double(geometry.height)};
    }
  }
  // The constructor is private, which make_unique cannot reach.
  return std::unique_ptr<GtkDisplay>(new GtkDisplay(monitorSize));
}

GtkDisplay::GtkDisplay(std::optional<CGSize> monitorSize) : monitorSize_(monitorSize) {}

// Handlers are cut before each window is destroyed, so signals emitted during destruction never
// reach SceneWindows that windows_ is freeing.
GtkDisplay::~GtkDisplay() {
  for (auto& sceneWindow : windows_) {
    g_signal_handlers_disconnect_by_data(sceneWindow->window, sceneWindow.get());
    if (sceneWindow->surface != nullptr) {
      g_signal_handlers_disconnect_by_data(sceneWindow->surface, sceneWindow.get());
    }
    gtk_window_destroy(sceneWindow->window);
  }
}

// An expired scene locks to null, so its entry never matches a live scene.
GtkDisplay::SceneWindow* GtkDisplay::windowFor(const UIWindowScene& scene) const {
  for (const auto& sceneWindow : windows_) {
    if (sceneWindow->scene.lock().get() == &scene) return sceneWindow.get();
  }
  return nullptr;
}

void GtkDisplay::sceneDidConnect(const std::shared_ptr<UIWindowScene>& scene) {
  // A null scene or one already shown is ignored, so connecting twice makes no second window.
  if (!scene || windowFor(*scene) != nullptr) return;
  auto sceneWindow = std::make_unique<SceneWindow>();
  sceneWindow->display = this;
  sceneWindow->scene = scene;
  sceneWindow->window = GTK_WINDOW(gtk_window_new());
  sceneWindow->area = gtk_drawing_area_new();
  gtk_window_set_title(sceneWindow->window, kWindowTitle);
  gtk_window_set_child(sceneWindow->window, sceneWindow->area);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(sceneWindow->area), GtkDisplayCallbacks::draw,
                                 sceneWindow.get(), nullptr);
  const CGSize size = defaultSizeFor(*scene);
  gtk_window_set_default_size(sceneWindow->window, int(size.width), int(size.height));

  SceneWindow* const data = sceneWindow.get();
  g_signal_connect(sceneWindow->area, "resize", G_CALLBACK(GtkDisplayCallbacks::resize), data);
  g_signal_connect(sceneWindow->window, "close-request",
                   G_CALLBACK(GtkDisplayCallbacks::closeRequest), data);
  g_signal_connect(sceneWindow->window, "notify::is-active",
                   G_CALLBACK(GtkDisplayCallbacks::activationChanged), data);
  g_signal_connect(sceneWindow->window, "realize", G_CALLBACK(GtkDisplayCallbacks::realize), data);
  // Added before the size call below, which looks the window up through windowFor. The window is
  // presented last, once the scene knows its size.
  windows_.push_back(std::move(sceneWindow));

  // The scene sees the default size until the area's first resize reports the real allocation.
  scene->setDisplayedSize(size);
  sceneSizeRestrictionsDidChange(*scene);
  gtk_window_present(data->window);
}

void GtkDisplay::sceneDidDisconnect(const UIWindowScene& scene) {
  auto found = std::find_if(windows_.begin(), windows_.end(), [&scene](const auto& sceneWindow) {
    return sceneWindow->scene.lock().get() == &scene;
  });
  if (found == windows_.end()) return;
  // Taken out of windows_ first. The tick callback, every handler on each object and the draw func
  // are then cut before the window is destroyed, and the SceneWindow is freed at the end of the
  // scope.
  std::unique_ptr<SceneWindow> sceneWindow = std::move(*found);
  windows_.erase(found);
  if (sceneWindow->tickCallback != 0) {
    gtk_widget_remove_tick_callback(sceneWindow->area, sceneWindow->tickCallback);
  }
  g_signal_handlers_disconnect_by_data(sceneWindow->window, sceneWindow.get());
  g_signal_handlers_disconnect_by_data(sceneWindow->area, sceneWindow.get());
  if (sceneWindow->surface != nullptr) {
    g_signal_handlers_disconnect_by_data(sceneWindow->surface, sceneWindow.get());
  }
  if (sceneWindow->frameClock != nullptr) {
    g_signal_handlers_disconnect_by_data(sceneWindow->frameClock, sceneWindow.get());
  }
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(sceneWindow->area), nullptr, nullptr, nullptr);
  gtk_window_destroy(sceneWindow->window);
}

void GtkDisplay::sceneSizeRestrictionsDidChange(const UIWindowScene& scene) {
  SceneWindow* sceneWindow = windowFor(scene);
  if (sceneWindow == nullptr) return;
  const CGSize minimum = minimumSizeOf(scene);
  // The window's smallest size is its content's: GTK tells the window manager, and does not
  // allocate less itself.
  gtk_widget_set_size_request(sceneWindow->area, minimum.width > 0 ? int(minimum.width) : -1,
                              minimum.height > 0 ? int(minimum.height) : -1);
  if (auto shownScene = sceneWindow->scene.lock()) {
    const CGSize shown = shownScene->displayedSize().value_or(CGSize{});
    // Example: shown at 700x500 with a 800x400 minimum, the scene becomes 800x500. No displayed
    // size counts as 0x0, so it grows to the minimum.
    if (shown.width < minimum.width || shown.height < minimum.height) {
      shownScene->setDisplayedSize(
          CGSize{std::max(shown.width, minimum.width), std::max(shown.height, minimum.height)});
    }
  }
}

void GtkDisplay::setNeedsDisplay() {
  // GTK coalesces queued draws into the next frame.
  for (const auto& sceneWindow : windows_) gtk_widget_queue_draw(sceneWindow->area);
}

void GtkDisplay::animateUntil(dispatch::TimePoint end) {
  // A shorter animation that starts later cannot cut a longer one short: ends at 2 s and then 1 s
  // leave 2 s.
  animationEnd_ = std::max(animationEnd_, end);
  startFrameTicks();
}

unsigned GtkDisplay::addFrameTickObserver(FrameTick tick) {
  // Identifiers start at 1 and increase; ticking starts at once.
  const unsigned identifier = nextFrameTickIdentifier_++;
  frameTicks_.emplace(identifier, std::move(tick));
  startFrameTicks();
  return identifier;
}

// Frames keep ticking until the next tick finds that nothing needs them.
void GtkDisplay::removeFrameTickObserver(unsigned identifier) { frameTicks_.erase(identifier); }

bool GtkDisplay::needsFrameTicks() const {
  // With <=, the frame at exactly the end is still drawn. Before any animateUntil, the default end
  // lies in the past, so only observers count.
  return !frameTicks_.empty() || dispatch::clock().now() <= animationEnd_;
}

void GtkDisplay::startFrameTicks() {
  for (const auto& sceneWindow : windows_) {
    // Windows that already tick are skipped, so repeated calls do not stack callbacks.
    if (sceneWindow->tickCallback != 0) continue;
    sceneWindow->tickCallback = gtk_widget_add_tick_callback(
        sceneWindow->area, GtkDisplayCallbacks::tick, sceneWindow.get(), nullptr);
  }
}

void GtkDisplay::frameDidTick() {
  // One time on the dispatch clock for every observer of this frame, not the GDK frame clock's.
  const auto now = dispatch::clock().now();
  // Copied: an observer may remove itself or add another.
  const auto observers = frameTicks_;
  for (const auto& [identifier, tick] : observers) {
    // An observer removed earlier in this frame is skipped. One added during the frame is first
    // called on the next frame.
    if (frameTicks_.contains(identifier)) tick(now);
  }
}

void GtkDisplay::addControlCommands(ControlCommandTable& commands) {
  commands.registerCommand(kScreenshotCommandName, makeScreenshotCommand());
}

void GtkDisplay::runMainLoop(dispatch::MainQueue& queue) {
  // The driver lives on the stack, so when run returns its destructor gives the queue back its own
  // run loop.
  GLibMainQueueDriver driver(queue);
  driver.run();
}

}  // namespace display
