/*
 * Backs the "screenshot" control command. The handler checks that the path is absolute, then
 * writeMainSceneScreenshot renders the main window scene with a new SceneRenderer and streams it
 * as PNG into a file it opens itself. Each failure is turned into a reason string, which the
 * handler wraps as "error …".
 */
#include "platform/display/ScreenshotCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dispatch/Clock.h"
#include "platform/display/SceneRenderer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindowScene.h"

namespace display {

std::optional<std::string> writeMainSceneScreenshot(const std::string& path) {
  auto scene = UIApplication::sharedApplication()->mainWindowScene();
  if (!scene) return "the application has no window scene";
  // The scene's coordinate space supplies the size to draw at; without one there is nothing to
  // size the image by.
  const UICoordinateSpace* space = scene->coordinateSpace();
  if (space == nullptr) return "the window scene has no size";
  SceneRenderer renderer;
  // A new renderer per shot means images are decoded again each time, since nothing is cached
  // across calls.
  CairoSurface surface =
      renderer.renderScene(*scene, space->bounds().size, dispatch::clock().now());
  if (const auto status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS) {
    return cairo_status_to_string(status);
  }
  // Written through a file of our own, so that a failure says what the system said.
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (file == nullptr) return std::strerror(errno);
  const auto status = cairo_surface_write_to_png_stream(
      surface.get(),
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* output = static_cast<std::FILE*>(closure);
        return std::fwrite(data, 1, length, output) == length ? CAIRO_STATUS_SUCCESS
                                                              : CAIRO_STATUS_WRITE_ERROR;
      },
      file);
  // errno is read before fclose, which may overwrite it.
  const int writeError = std::ferror(file) ? errno : 0;
  const bool closed = std::fclose(file) == 0;
  const int closeError = closed ? 0 : errno;
  // A stream write error is reported first, then cairo's status, then a failed close, so the most
  // specific reason wins.
  if (writeError != 0) return std::strerror(writeError);
  if (status != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(status);
  if (!closed) return std::strerror(closeError);
  return std::nullopt;
}

ControlCommandTable::Handler makeScreenshotCommand() {
  return [](const std::string& path) -> std::string {
    // Relative paths are refused, so the result does not depend on the process's working
    // directory.
    if (path.empty() || path.front() != '/') return "error screenshot takes an absolute path";
    if (auto failure = writeMainSceneScreenshot(path)) {
      return "error the screenshot cannot be written to " + path + ": " + *failure;
    }
    return "ok";
  };
}

}  // namespace display
