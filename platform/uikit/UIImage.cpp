#include "platform/uikit/UIImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::string pathText(path);
  int width = 0;
  int height = 0;
  if (gdk_pixbuf_get_file_info(pathText.c_str(), &width, &height) == nullptr) return nullptr;
  if (width < 0 || height < 0) return nullptr;
  return std::make_shared<UIImage>(CGSizeMake(width, height));
}
