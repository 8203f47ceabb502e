#include "platform/uikit/UIImage.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/foundation/NSBundle.h"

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
GdkPixbufLoader* loaderFor(const unsigned char* head, std::size_t length) {
  GdkPixbufLoader* loader = nullptr;
  gchar* contentType = g_content_type_guess(nullptr, head, length, nullptr);
  gchar* mimeType = contentType ? g_content_type_get_mime_type(contentType) : nullptr;
  if (mimeType != nullptr) loader = gdk_pixbuf_loader_new_with_mime_type(mimeType, nullptr);
  g_free(mimeType);
  g_free(contentType);
  return loader != nullptr ? loader : gdk_pixbuf_loader_new();
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::string pathText(path);
  const int fd = open(pathText.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::array<unsigned char, 4096> buffer{};
  ssize_t length = read(fd, buffer.data(), buffer.size());
  if (length <= 0) {
    close(fd);
    return nullptr;
  }

  // The loader is fed piece by piece and stopped as soon as it knows the size, which every format
  // states ahead of its pixels. A decoder works through the whole of a piece it is given, so
  // pixels that arrive with the header would be decoded: the first pieces are small. Each piece
  // is twice the one before (up to the buffer), so a header behind tens of kilobytes of metadata
  // (a camera's EXIF block) takes a few dozen writes, not thousands, while what is fed beyond the
  // header stays at most about the size of the header itself.
  GdkPixbufLoader* loader = loaderFor(buffer.data(), static_cast<std::size_t>(length));
  SizeProbe probe;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &probe);
  std::size_t piece = 32;
  bool failed = false;
  while (length > 0 && !probe.known && !failed) {
    const auto available = static_cast<std::size_t>(length);
    for (std::size_t at = 0; at < available && !probe.known && !failed;) {
      const std::size_t size = std::min(piece, available - at);
      failed = !gdk_pixbuf_loader_write(loader, buffer.data() + at, size, nullptr);
      at += size;
      piece = std::min(piece * 2, buffer.size());
    }
    if (!probe.known && !failed) length = read(fd, buffer.data(), buffer.size());
  }
  close(fd);
  // Closing a loader that was stopped early reports the missing rest: not a fault here. A format
  // that states its size only at the end learns it here.
  gdk_pixbuf_loader_close(loader, nullptr);
  g_object_unref(loader);
  if (!probe.known || probe.width < 0 || probe.height < 0) return nullptr;
  return std::make_shared<UIImage>(CGSizeMake(probe.width, probe.height), pathText);
}

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name) {
  auto url = NSBundle::mainBundle()->URLForResource(name, "png");
  return url ? imageWithContentsOfFile(url->path()) : nullptr;
}
