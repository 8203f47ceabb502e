/*
 * Draws a scene's windows and views into cairo, either onto a caller's context or onto a new image
 * surface. renderScene checks the size, makes the surface and hands a context to drawScene.
 * drawScene paints the black backdrop and then each window in level order through drawViewTree,
 * which walks the views with an explicit stack and has drawContent paint each one. Image views
 * reach decodedImage, which decodes files with GdkPixbuf and converts them to cairo surfaces. It
 * also keeps up to kMaximumDecodedImages results, failures included, in decodedImages_ across
 * calls.
 */
#include "platform/display/SceneRenderer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/NSLog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"

namespace display {
namespace {

// Images are decoded for the sizes they are drawn at; a view tree that keeps asking for new sizes
// (a resizing window) must not grow the cache without end.
constexpr std::size_t kMaximumDecodedImages = 32;
// Larger images are not decoded at all: a view of an absurd size must not exhaust memory.
constexpr int kMaximumImageSide = 8192;

void setSourceColor(cairo_t* context, const UIColor& color) {
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

// GdkPixbuf keeps straight RGBA bytes; cairo wants premultiplied native-endian ARGB words.
CairoSurface surfaceFromPixbuf(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // A surface in an error state is returned as it is, so the caller sees its status instead of a
  // crash on null data.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return surface;
  // Flushing before writing the pixel data directly, and marking it dirty afterwards, is the order
  // cairo requires for outside changes to an image surface.
  cairo_surface_flush(surface.get());
  unsigned char* target = cairo_image_surface_get_data(surface.get());
  const int targetStride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const guchar* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
    auto* out =
        reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride);
    for (int x = 0; x < width; ++x, in += channels) {
      // Three-channel pixbufs have no alpha byte and count as opaque.
      const unsigned alpha = channels == 4 ? in[3] : 255U;
      // Rounds to the nearest value, not down: red 200 at alpha 128 gives (25600 + 127) / 255 =
      // 100.
      const auto premultiply = [alpha](unsigned value) { return (value * alpha + 127) / 255; };
      // In the ARGB32 native-endian word, alpha is the top byte, then red, green and blue.
      out[x] = (alpha << 24) | (premultiply(in[0]) << 16) | (premultiply(in[1]) << 8) |
               premultiply(in[2]);
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void drawLabel(cairo_t* context, const UILabel& label) {
  // An empty label draws nothing, which saves building a Pango layout.
  if (label.text().empty()) return;
  const CGRect bounds = label.bounds();
  PangoLayout* layout = pango_cairo_create_layout(context);
  PangoFontDescription* font = pango_font_description_from_string("Sans");
  // An absolute size is in device units, so the font size in points becomes pixels here, scaled to
  // Pango units.
  pango_font_description_set_absolute_size(font, label.fontSize() * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  // The layout width makes long text wrap within the label's bounds, at word or character
  // boundaries.
  pango_layout_set_width(layout, static_cast<int>(bounds.size.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  switch (label.textAlignment()) {
    case NSTextAlignment::left:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      break;
    case NSTextAlignment::center:
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      break;
    case NSTextAlignment::right:
      pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
      break;
  }
  pango_layout_set_text(layout, label.text().c_str(), static_cast<int>(label.text().size()));
  int textWidth = 0;
  int textHeight = 0;
  pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
  // Centres the text vertically: bounds 40 high and text 16 high start it at y = 12. Text taller
  // than the bounds starts above 0.
  cairo_move_to(context, 0, (bounds.size.height - textHeight) / 2);
  setSourceColor(context, label.textColor());
  pango_cairo_show_layout(context, layout);
  // The layout holds the font description it was given, which is why the description could be
  // freed earlier.
  g_object_unref(layout);
}

}  // namespace

CairoSurface SceneRenderer::renderScene(const UIWindowScene& scene, CGSize size,
                                        dispatch::TimePoint now) {
  // Rounding up covers the whole scene: a width of 100.2 points gives 101 pixels.
  const int width = static_cast<int>(std::ceil(size.width));
  const int height = static_cast<int>(std::ceil(size.height));
  // A negative size makes cairo return a surface in its invalid-size error state, so callers check
  // one status for every failure.
  if (width <= 0 || height <= 0 || width > kMaximumImageSide || height > kMaximumImageSide) {
    return CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1));
  }
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return surface;
  cairo_t* context = cairo_create(surface.get());
  drawScene(context, scene, size, now);
  cairo_destroy(context);
  cairo_surface_flush(surface.get());
  return surface;
}

void SceneRenderer::drawScene(cairo_t* context, const UIWindowScene& scene, CGSize size,
                              dispatch::TimePoint now) {
  // The save and restore keep the source and path changes from leaking into the caller's context.
  cairo_save(context);
  cairo_rectangle(context, 0, 0, size.width, size.height);
  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_fill(context);
  auto windows = scene.windows();
  // A stable sort keeps windows of equal level in the scene's own order, so later ones are drawn
  // over earlier ones.
  std::stable_sort(windows.begin(), windows.end(), [](const auto& lower, const auto& upper) {
    return lower->windowLevel() < upper->windowLevel();
  });
  // Windows are drawn in that order, each later one painting over those before it.
  for (const auto& window : windows) drawViewTree(context, *window, now);
  cairo_restore(context);
}

void SceneRenderer::drawViewTree(cairo_t* context, const UIView& root, dispatch::TimePoint now) {
  // Walked with a stack of its own rather than by recursion: the JavaScript application decides
  // how deep a view tree is. Each entered view leaves one step that finishes it after its subviews.
  struct Step {
    const UIView* view;
    bool finishing = false;
    bool grouped = false;
    CGFloat alpha = 1.0;
  };
  // The root starts as an entering step, with no finishing step yet.
  std::vector<Step> steps{{&root}};
  while (!steps.empty()) {
    // A copy, since pushing steps below may reallocate the vector and invalidate a reference.
    const Step step = steps.back();
    steps.pop_back();
    if (step.finishing) {
      if (step.grouped) {
        cairo_pop_group_to_source(context);
        cairo_paint_with_alpha(context, step.alpha);
      }
      cairo_restore(context);
      continue;
    }
    const UIView& view = *step.view;
    // Skipping here also skips the whole subtree, because no subview steps are pushed.
    if (view.isHidden()) continue;
    // The clamp keeps stray animated values inside cairo's alpha range.
    const CGFloat alpha = std::clamp<CGFloat>(view.presentationAlpha(now), 0.0, 1.0);
    if (alpha <= 0.0) continue;
    // Balanced by the cairo_restore of this view's finishing step. That restore also undoes the
    // translation once all the subviews are drawn.
    cairo_save(context);
    cairo_translate(context, view.frame().origin.x, view.frame().origin.y);
    // Drawing a translucent view and its subviews into one group, then painting it once with
    // alpha, keeps overlapping subviews from showing through each other.
    const bool grouped = alpha < 1.0;
    if (grouped) cairo_push_group(context);
    drawContent(context, view);
    // Pushed before the subviews, so it is popped only after all of them are drawn.
    steps.push_back(Step{&view, true, grouped, alpha});
    const auto& subviews = view.subviews();
    // Reverse order puts the first subview on top of the stack, so it is drawn first and later
    // subviews cover it.
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
      steps.push_back(Step{subview->get()});
    }
  }
}

void SceneRenderer::drawContent(cairo_t* context, const UIView& view) {
  const CGRect bounds = view.bounds();
  // The background fills the view's bounds at the translated origin.
  if (const auto& color = view.backgroundColor()) {
    cairo_rectangle(context, 0, 0, bounds.size.width, bounds.size.height);
    setSourceColor(context, *color);
    cairo_fill(context);
  }
  if (const auto* label = dynamic_cast<const UILabel*>(&view)) {
    drawLabel(context, *label);
  } else if (const auto* imageView = dynamic_cast<const UIImageView*>(&view)) {
    const auto& image = imageView->image();
    // A view without an image, or with an image whose path is empty, draws only its background.
    if (!image || image->path().empty()) return;
    // Rounded to the nearest pixel: 99.6 points decode at 100, so the cache key stays the same
    // across tiny fractional changes.
    const int width = static_cast<int>(std::lround(bounds.size.width));
    const int height = static_cast<int>(std::lround(bounds.size.height));
    if (cairo_surface_t* decoded = decodedImage(image->path(), width, height)) {
      cairo_set_source_surface(context, decoded, 0, 0);
      cairo_paint(context);
    }
  }
}

cairo_surface_t* SceneRenderer::decodedImage(const std::string& path, int width, int height) {
  // Sizes outside 1 to kMaximumImageSide are refused before any file is read.
  if (width <= 0 || height <= 0 || width > kMaximumImageSide || height > kMaximumImageSide) {
    return nullptr;
  }
  const auto key = std::make_tuple(path, width, height);
  // Entries are keyed by path and pixel size, so the same file at two sizes takes two slots.
  if (auto found = decodedImages_.find(key); found != decodedImages_.end()) {
    return found->second.get();
  }
  // When the cache is full it is emptied all at once; the next frame then decodes again whatever
  // it still needs.
  if (decodedImages_.size() >= kMaximumDecodedImages) decodedImages_.clear();
  GError* error = nullptr;
  // FALSE stretches the image to exactly width by height, without keeping its aspect ratio.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale(path.c_str(), width, height, FALSE, &error);
  CairoSurface surface;
  if (pixbuf != nullptr) {
    surface = surfaceFromPixbuf(pixbuf);
    g_object_unref(pixbuf);
  } else {
    NSLog("The image " + path + " cannot be drawn: " + (error ? error->message : "unknown error"));
    g_clear_error(&error);
  }
  // A failed decoding is remembered too (as none), so that it is not tried on every frame.
  auto& slot = decodedImages_[key];
  slot = std::move(surface);
  // A converted surface in an error state is stored as none, so callers get null instead of a
  // broken surface.
  if (slot && cairo_surface_status(slot.get()) != CAIRO_STATUS_SUCCESS) slot.reset();
  return slot.get();
}

}  // namespace display
