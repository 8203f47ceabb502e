#include "Talvorin/DroppedImageIntake.h"

#include <string>

#include "Talvorin/DragDropView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUUID.h"
#include "platform/uikit/UIImage.h"

namespace {

// The file's own name, unless it is one that would not name a file inside its folder.
std::string copyName(const NSURL& source) {
  std::string name = source.lastPathComponent();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return "image";
  }
  return name;
}

// Views belong to the main thread: the last reference to one is let go there, not on a
// provider's queue.
void releaseOnMainQueue(std::shared_ptr<DragDropView> view) {
  dispatch_async(dispatch_get_main_queue(), [view = std::move(view)] {});
}

}  // namespace

void DroppedImageIntake::loadDroppedItems(const std::shared_ptr<DragDropView>& view,
                                          UIDropSession& session) {
  const auto items = session.items();
  for (const auto& item : items) {
    const auto provider = item ? item->itemProvider() : nullptr;
    if (!provider) continue;
    provider->loadFileRepresentationForTypeIdentifier(
        kImageTypeIdentifier, [view](std::shared_ptr<NSURL> url, std::shared_ptr<NSError> error) {
          copyDroppedImage(view, url, error);
        });
  }
}

void DroppedImageIntake::copyDroppedImage(std::shared_ptr<DragDropView> view,
                                          const std::shared_ptr<NSURL>& url,
                                          const std::shared_ptr<NSError>& error) {
  if (!url || error) {
    releaseOnMainQueue(std::move(view));
    return;
  }
  DroppedImage image = copyAndMeasure(url);
  if (!image.url) {
    releaseOnMainQueue(std::move(view));
    return;
  }
  dispatch_async(dispatch_get_main_queue(),
                 [view = std::move(view), destination = std::move(image.url), width = image.width,
                  height = image.height] { sendDropEvent(view, destination, width, height); });
}

void DroppedImageIntake::sendDropEvent(const std::shared_ptr<DragDropView>& view,
                                       const std::shared_ptr<NSURL>& destination, CGFloat width,
                                       CGFloat height) {
  const auto onDrop = view->onDrop();
  if (!onDrop) return;
  onDrop(NSDictionary::make({
      {"uri", NSString::make(destination->absoluteString())},
      {"width", NSNumber::numberWithDouble(width)},
      {"height", NSNumber::numberWithDouble(height)},
  }));
}

DroppedImageIntake::DroppedImage DroppedImageIntake::copyAndMeasure(
    const std::shared_ptr<NSURL>& source) {
  DroppedImage result;
  const auto manager = NSFileManager::defaultManager();
  const auto temporary = manager->temporaryDirectory();
  if (!temporary || !source) return result;
  const auto folder = temporary->URLByAppendingPathComponent(NSUUID::UUID()->UUIDString());
  if (!folder) return result;
  result.url = folder->URLByAppendingPathComponent(copyName(*source));
  if (!result.url) return result;
  // A failed folder or copy is not the end of the item: the event still names where the copy
  // was meant to be, and its size falls back.
  if (manager->createDirectoryAtURL(folder, false, nullptr)) {
    manager->copyItemAtURL(source, result.url, nullptr);
  }
  if (const auto image = UIImage::imageWithContentsOfFile(result.url->path())) {
    result.width = image->size().width;
    result.height = image->size().height;
  }
  return result;
}
