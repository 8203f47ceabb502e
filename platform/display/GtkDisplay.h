#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/display/Display.h"
#include "platform/display/SceneRenderer.h"

namespace display {

// The desktop: GTK 4. Each connected window scene is one top-level window titled "Talvorin", whose
// content is the scene drawn by SceneRenderer; its minimum size is the scene's; its focus and
// minimised state are the scene's activation state; closing it disconnects the scene and stops
// the main queue (the application then ends with 0, as on SIGINT). The main queue is served by
// GLib's default main context. Main thread only, except mainScreenSize().
class GtkDisplay final : public Display {
 public:
  // Connects to the desktop that WAYLAND_DISPLAY or DISPLAY names; none when it cannot be opened.
  static std::unique_ptr<GtkDisplay> open();
  ~GtkDisplay() override;

  bool isShownToAPerson() const override { return true; }
  std::optional<CGSize> mainScreenSize() const override { return monitorSize_; }
  void sceneDidConnect(const std::shared_ptr<UIWindowScene>& scene) override;
  void sceneDidDisconnect(const UIWindowScene& scene) override;
  void sceneSizeRestrictionsDidChange(const UIWindowScene& scene) override;
  void setNeedsDisplay() override;
  void animateUntil(dispatch::TimePoint end) override;
  unsigned addFrameTickObserver(FrameTick tick) override;
  void removeFrameTickObserver(unsigned identifier) override;
  // A GtkPromptWindow over the active scene window (GtkDisplayPrompt.cpp).
  std::unique_ptr<Prompt> presentPrompt(const PromptContent& content,
                                        PromptHandler handler) override;
  void addControlCommands(ControlCommandTable& commands) override;
  void runMainLoop(dispatch::MainQueue& queue) override;

  struct SceneWindow;

 private:
  explicit GtkDisplay(std::optional<CGSize> monitorSize);

  SceneWindow* windowFor(const UIWindowScene& scene) const;
  // Keeps every scene window drawing each frame while animations run or frames are observed.
  void startFrameTicks();
  bool needsFrameTicks() const;
  void frameDidTick();

  friend struct GtkDisplayCallbacks;

  const std::optional<CGSize> monitorSize_;
  std::vector<std::unique_ptr<SceneWindow>> windows_;
  dispatch::TimePoint animationEnd_{};
  std::map<unsigned, FrameTick> frameTicks_;
  unsigned nextFrameTickIdentifier_ = 1;
};

}  // namespace display
