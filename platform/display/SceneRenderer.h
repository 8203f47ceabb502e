#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/dispatch/Clock.h"
#include "platform/uikit/CGGeometry.h"

class UIView;
class UIWindowScene;

namespace display {

// Owns one cairo surface.
struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

// Draws a scene as its top-level window shows it, with cairo: the scene's visible windows stacked
// by level (later-made above earlier at equal levels), each at its frame with its alpha; in each,
// its views in order, subviews above their superview. A view fills its bounds with its background
// colour, a label draws its text (Pango), an image view its image scaled to its bounds
// (GdkPixbuf); alpha multiplies down the tree (each translucent view is composed as one group);
// hidden views and their subviews are not drawn. Alpha is taken as drawn at the given time on the
// dispatch clock, so an animation's frames can be drawn at any moment of it. Behind all windows the
// top-level window is black.
//
// Both display backends draw with it: the desktop on screen, both for screenshots. Main thread
// only (it reads views); one renderer per top-level window, since it keeps decoded images.
class SceneRenderer {
 public:
  SceneRenderer() = default;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Onto the context, whose origin is the top-left corner of the scene's window, in points.
  void drawScene(cairo_t* context, const UIWindowScene& scene, CGSize size,
                 dispatch::TimePoint now);
  // Onto a new image surface of that size (one pixel per point, ARGB32); a surface in an error
  // state when the size cannot be drawn (cairo_surface_status says why).
  CairoSurface renderScene(const UIWindowScene& scene, CGSize size, dispatch::TimePoint now);

 private:
  void drawViewTree(cairo_t* context, const UIView& root, dispatch::TimePoint now);
  void drawContent(cairo_t* context, const UIView& view);
  // The image file decoded at that size; none when it cannot be read.
  cairo_surface_t* decodedImage(const std::string& path, int width, int height);

  std::map<std::tuple<std::string, int, int>, CairoSurface> decodedImages_;
};

}  // namespace display
