#pragma once

#include "Talvorin/DroppedImageNames.h"

#include <memory>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIDropSession.h"

class DragDropView;

// Turns the images dropped on a DragDropView into "onDrop" events: every dropped item is asked
// for an image file; each file that arrives is copied into the application's temporary directory,
// measured, and reported as {"uri": the copy's file URL, "width", "height"} (300 by 200 when the
// copy is no readable image). Failures end their item silently.
//
// Threads: loadDroppedItems and sendDropEvent on the main thread; copyDroppedImage on whatever
// queue the item's provider completes on, so that no file or image work touches the main thread.
// Events leave one at a time on the main queue, in the order the copies finish.
//
// Ownership: nothing is kept between calls. Each pending load and each queued event holds the view
// strongly, so a view lives until its drops are through even when the runtime has let it go.
// Copies belong to nobody: nothing deletes them but the system's care of its temporary directory.
//
// A copy keeps its file's name in the temporary directory (see DroppedImageNames): a later drop of
// a file of the same name replaces it under the same URI, while items of one name in drops still
// in progress take free names beside it. No name leads outside the directory or through a link,
// and a copy appears under its name only whole.
class DroppedImageIntake {
 public:
  static constexpr const char* kImageTypeIdentifier = "public.image";
  static constexpr CGFloat kFallbackWidth = 300.0;
  static constexpr CGFloat kFallbackHeight = 200.0;

  // A delivered file as the event reports it.
  struct DroppedImage {
    std::shared_ptr<NSURL> url;
    CGFloat width = kFallbackWidth;
    CGFloat height = kFallbackHeight;
  };

  // Starts one image load per item, in item order, and returns. Main thread.
  static void loadDroppedItems(const std::shared_ptr<DragDropView>& view, UIDropSession& session);
  // The completion of one load: ends the item when no URL or an error came; otherwise copies and
  // measures the file and queues sendDropEvent on the main queue. Any thread.
  static void copyDroppedImage(std::shared_ptr<DragDropView> view,
                               const std::shared_ptr<NSURL>& url,
                               const std::shared_ptr<NSError>& error);
  // Sends the event through the view's "onDrop" as it is set now; nothing when it is unset.
  // Main thread.
  static void sendDropEvent(const std::shared_ptr<DragDropView>& view,
                            const std::shared_ptr<NSURL>& destination, CGFloat width,
                            CGFloat height);

  // Copies the file into the temporary directory and reads the copy's size. The URL names where
  // the copy was meant to go even when copying failed; it is none only when there is no
  // temporary directory. The name is taken for the drop given (a drop of its own without one).
  // Any thread.
  static DroppedImage copyAndMeasure(const std::shared_ptr<NSURL>& source);
  static DroppedImage copyAndMeasure(const std::shared_ptr<NSURL>& source,
                                     DroppedImageNames::Drop& names);
};
