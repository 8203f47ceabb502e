#pragma once

#include <memory>

#include "runtime/RCTViewManager.h"

// The view manager of the JavaScript view "DragDropView". Registered with the runtime under its
// class name "DragDropViewManager" (its module name is empty), set up on the main queue, with the
// view's three bubbling events "onDrop", "onDragEnter" and "onDragExit". It exports no methods and
// keeps no reference to the views it makes.
class DragDropViewManager final : public RCTViewManager {
 public:
  // A new DragDropView with the zero frame, for the runtime to own. Main thread.
  std::shared_ptr<UIView> view() override;
};
