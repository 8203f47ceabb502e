#include "platform/uikit/images/PixbufSizeProbe.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "platform/uikit/images/FileBytes.h"
#include "platform/uikit/images/ImageHeader.h"

namespace uikit::images {

namespace {

struct SizeProbe {
  bool known = false;
  int width = 0;
  int height = 0;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* probe = static_cast<SizeProbe*>(data);
  probe->known = true;
  probe->width = width;
  probe->height = height;
  // Asking for no pixels makes the loader stop before it allocates the image.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// A loader for the format the content shows, so that it reads from the first byte on; a
// sniffing loader instead when the system has no loader for that MIME type.
GdkPixbufLoader* loaderFor(std::span<const unsigned char> head) {
  GdkPixbufLoader* loader = nullptr;
  gchar* contentType = g_content_type_guess(nullptr, head.data(), head.size(), nullptr);
  gchar* mimeType = contentType ? g_content_type_get_mime_type(contentType) : nullptr;
  if (mimeType != nullptr) loader = gdk_pixbuf_loader_new_with_mime_type(mimeType, nullptr);
  g_free(mimeType);
  g_free(contentType);
  return loader != nullptr ? loader : gdk_pixbuf_loader_new();
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> probeSizeWithPixbufLoader(
    int fd, std::span<const unsigned char> head) {
  // The loader is fed piece by piece and stopped as soon as it knows the size, which every
  // streaming format states ahead of its pixels. A decoder works through the whole of a piece it
  // is given, so pixels that arrive with the header would be decoded: the first pieces are small.
  // Each piece is twice the one before (up to the buffer), so a header behind tens of kilobytes
  // of metadata (a camera's EXIF block) takes a few dozen writes, not thousands, while what is
  // fed beyond the header stays at most about the size of the header itself. Loaders that only
  // read a whole file get at most kMaxHeaderBytes of it, so none of them decodes more.
  GdkPixbufLoader* loader = loaderFor(head);
  SizeProbe probe;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &probe);
  std::array<unsigned char, 4096> buffer{};
  std::size_t piece = 32;
  std::uint64_t fed = 0;
  bool failed = false;
  while (!probe.known && !failed && fed < kMaxHeaderBytes) {
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(fed));
    if (got <= 0) break;
    const auto available =
        static_cast<std::size_t>(std::min<std::uint64_t>(got, kMaxHeaderBytes - fed));
    for (std::size_t at = 0; at < available && !probe.known && !failed;) {
      const std::size_t size = std::min(piece, available - at);
      failed = !gdk_pixbuf_loader_write(loader, buffer.data() + at, size, nullptr);
      at += size;
      piece = std::min(piece * 2, buffer.size());
    }
    fed += available;
  }
  // Closing a loader that was stopped early reports the missing rest: not a fault here. A format
  // that states its size only at the end learns it here.
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!probe.known || probe.width < 0 || probe.height < 0) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(probe.width),
                   static_cast<std::uint32_t>(probe.height)};
}

}  // namespace uikit::images
