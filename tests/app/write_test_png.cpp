// Writes a small opaque PNG of the given size, for the whole-process test to drop.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: write_test_png FILE WIDTH HEIGHT\n", stderr);
    return 2;
  }
  GdkPixbuf* image =
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, std::atoi(argv[2]), std::atoi(argv[3]));
  if (image == nullptr) return 1;
  gdk_pixbuf_fill(image, 0x336699ff);
  const gboolean saved = gdk_pixbuf_save(image, argv[1], "png", nullptr, nullptr);
  g_object_unref(image);
  return saved ? 0 : 1;
}
