#include "Talvorin/DroppedImageIntake.h"

#include <filesystem>
#include <string>

#include "Talvorin/DragDropView.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/TemporaryStaging.h"
#include "platform/uikit/UIImage.h"

namespace {

// Views belong to the main thread: the last reference to one is let go there, not on a
// provider's queue.
void releaseOnMainQueue(std::shared_ptr<DragDropView> view) {
  dispatch_async(dispatch_get_main_queue(), [view = std::move(view)] {});
}

// The drop's names are let go (by this item) before its event leaves, so that once a drop's
// last event has been sent, a later drop may take its names again.
void copyDroppedImageOfDrop(std::shared_ptr<DragDropView> view, const std::shared_ptr<NSURL>& url,
                            const std::shared_ptr<NSError>& error,
                            std::shared_ptr<DroppedImageNames::Drop> names) {
  if (!url || error) {
    releaseOnMainQueue(std::move(view));
    return;
  }
  auto image = DroppedImageIntake::copyAndMeasure(url, *names);
  names.reset();
  if (!image.url) {
    releaseOnMainQueue(std::move(view));
    return;
  }
  dispatch_async(dispatch_get_main_queue(),
                 [view = std::move(view), destination = std::move(image.url), width = image.width,
                  height = image.height] {
                   DroppedImageIntake::sendDropEvent(view, destination, width, height);
                 });
}

}  // namespace

void DroppedImageIntake::loadDroppedItems(const std::shared_ptr<DragDropView>& view,
                                          UIDropSession& session) {
  // The names this drop's copies take stay reserved until its last item is through.
  auto names = std::make_shared<DroppedImageNames::Drop>();
  const auto items = session.items();
  for (const auto& item : items) {
    const auto provider = item ? item->itemProvider() : nullptr;
    if (!provider) continue;
    provider->loadFileRepresentationForTypeIdentifier(
        kImageTypeIdentifier,
        [view, names](std::shared_ptr<NSURL> url, std::shared_ptr<NSError> error) mutable {
          copyDroppedImageOfDrop(std::move(view), url, error, std::move(names));
        });
  }
}

void DroppedImageIntake::copyDroppedImage(std::shared_ptr<DragDropView> view,
                                          const std::shared_ptr<NSURL>& url,
                                          const std::shared_ptr<NSError>& error) {
  copyDroppedImageOfDrop(std::move(view), url, error, std::make_shared<DroppedImageNames::Drop>());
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
  DroppedImageNames::Drop names;
  return copyAndMeasure(source, names);
}

DroppedImageIntake::DroppedImage DroppedImageIntake::copyAndMeasure(
    const std::shared_ptr<NSURL>& source, DroppedImageNames::Drop& names) {
  DroppedImage result;
  const auto manager = NSFileManager::defaultManager();
  const auto temporary = manager->temporaryDirectory();
  if (!temporary || !source) return result;
  result.url = temporary->URLByAppendingPathComponent(names.take(*source));
  const auto partial = temporary->URLByAppendingPathComponent(
      std::string(staging::kPartialCopyPrefix) + NSUUID::UUID()->UUIDString());
  if (!result.url || !partial) return result;
  // Written under a name of its own, then renamed into place: a reader sees the earlier copy or
  // this one, whole, and a link planted at the destination is replaced, never written through.
  // A failed copy is not the end of the item: the event still names where the copy was meant to
  // be, which then holds nothing (never an earlier file of that name), and its size falls back.
  std::error_code error;
  bool copied = manager->copyItemAtURL(source, partial, nullptr);
  if (copied) {
    std::filesystem::rename(partial->path(), result.url->path(), error);
    copied = !error;
  }
  if (!copied) {
    std::filesystem::remove(partial->path(), error);
    std::filesystem::remove(result.url->path(), error);
  }
  if (const auto image = UIImage::imageWithContentsOfFile(result.url->path())) {
    result.width = image->size().width;
    result.height = image->size().height;
  }
  return result;
}
