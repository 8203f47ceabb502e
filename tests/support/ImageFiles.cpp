#include "tests/support/ImageFiles.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <stdexcept>

namespace talvorin::test {

std::filesystem::path writePNG(const std::filesystem::path& path, int width, int height) {
  std::filesystem::create_directories(path.parent_path());
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (pixbuf == nullptr) throw std::runtime_error("cannot make an image");
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  GError* error = nullptr;
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    const std::string message = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot write " + path.string() + ": " + message);
  }
  return path;
}

}  // namespace talvorin::test
