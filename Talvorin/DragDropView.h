#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIDropInteractionDelegate.h"
#include "platform/uikit/UIView.h"
#include "runtime/RCTComponent.h"

// The JavaScript view "DragDropView": a drop target for images. It sends "onDragEnter" at every
// move of an accepted drag over it and "onDragExit" when a drag leaves it and again when the drag
// is over; a drop goes to DroppedImageIntake, which sends "onDrop". It draws nothing.
//
// Main thread only: the platform's drop calls and the runtime's property writes alike; the enter
// and exit events are sent inside the call that causes them. The view keeps no drag state.
//
// Ownership: the runtime owns the view; the view holds its drop interaction (through UIView),
// which refers back to it weakly as its delegate. Each event property holds its own copy of the
// callback; an unset property is empty and sends nothing.
class DragDropView : public UIView, public UIDropInteractionDelegate {
  struct ConstructionKey {
    explicit ConstructionKey() = default;
  };

 public:
  // A view with the frame, its three events unset and a drop interaction whose delegate it is.
  static std::shared_ptr<DragDropView> initWithFrame(CGRect frame);
  // The plain initialiser: the zero frame.
  static std::shared_ptr<DragDropView> init() { return initWithFrame(CGRectZero); }
  // Views are made in code only; making one from an archive stops the process.
  [[noreturn]] static void initWithCoder(const Id& coder);

  DragDropView(ConstructionKey, CGRect frame) : UIView(frame) {}

  virtual RCTBubblingEventBlock onDrop() const { return onDrop_; }
  virtual void setOnDrop(RCTBubblingEventBlock onDrop) { onDrop_ = std::move(onDrop); }
  virtual RCTBubblingEventBlock onDragEnter() const { return onDragEnter_; }
  virtual void setOnDragEnter(RCTBubblingEventBlock onDragEnter) {
    onDragEnter_ = std::move(onDragEnter);
  }
  virtual RCTBubblingEventBlock onDragExit() const { return onDragExit_; }
  virtual void setOnDragExit(RCTBubblingEventBlock onDragExit) {
    onDragExit_ = std::move(onDragExit);
  }

  // True when the drag carries at least one image ("public.image").
  bool canHandleSession(UIDropInteraction& interaction, UIDropSession& session) override;
  // Sends "onDragEnter" with an empty dictionary; always proposes a copy, set handler or not.
  std::shared_ptr<UIDropProposal> sessionDidUpdate(UIDropInteraction& interaction,
                                                   UIDropSession& session) override;
  // Both send "onDragExit" with an empty dictionary, so a drag that leaves and then ends sends it
  // twice.
  void sessionDidExit(UIDropInteraction& interaction, UIDropSession& session) override;
  void sessionDidEnd(UIDropInteraction& interaction, UIDropSession& session) override;
  // Hands the dropped items to DroppedImageIntake and returns at once.
  void performDrop(UIDropInteraction& interaction, UIDropSession& session) override;

 private:
  void sendDragExit();

  RCTBubblingEventBlock onDrop_;
  RCTBubblingEventBlock onDragEnter_;
  RCTBubblingEventBlock onDragExit_;
};
