#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIInteraction.h"
#include "platform/uikit/UIResponder.h"

// A rectangle in a window's view hierarchy. Nothing is drawn: a view keeps the state that the
// application and the UI runtime set on it, so that it can be inspected. Main thread only.
//
// Ownership: a view owns its subviews and its interactions; a subview refers to its superview
// weakly. Trees of any depth are released without recursion.
class UIView : public UIResponder {
 public:
  UIView() : UIView(CGRectZero) {}
  explicit UIView(CGRect frame) : frame_(frame) {}
  ~UIView() override;

  CGRect frame() const { return frame_; }
  virtual void setFrame(CGRect frame) { frame_ = frame; }
  CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }

  CGFloat alpha() const { return alpha_; }
  void setAlpha(CGFloat alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden) { hidden_ = hidden; }
  // None: the view is clear.
  const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color) { backgroundColor_ = color; }
  long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }

  // Adds the view at the end of the subviews, taking it from its former superview. The view
  // itself and its ancestors are not added (the tree would own itself).
  void addSubview(const std::shared_ptr<UIView>& view);
  void removeFromSuperview();
  // In order, back to front.
  const std::vector<std::shared_ptr<UIView>>& subviews() const;
  std::shared_ptr<UIView> superview() const { return superview_.lock(); }

  void addInteraction(const std::shared_ptr<UIInteraction>& interaction);
  const std::vector<std::shared_ptr<UIInteraction>>& interactions() const { return interactions_; }

  // Animates view changes over the duration (seconds) on the dispatch clock. Nothing is drawn in
  // between, so the animations block runs at once and its changes are final when the call
  // returns. The completion (may be empty) is queued on the main queue to run once the duration
  // has passed, with finished true; a duration that is not positive completes on the next turn of
  // the main queue. An animation cut short (removeAllAnimations on a view it animates) completes
  // on the next turn of the main queue with finished false, and not again. Main thread only.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion);
  // Cuts short every running animation of this view (its alpha changes inside an animations block).
  void removeAllAnimations();

 private:
  CGRect frame_;
  CGFloat alpha_ = 1.0;
  bool hidden_ = false;
  std::optional<UIColor> backgroundColor_;
  long tag_ = 0;
  // Drops the places that removed subviews left empty, and renumbers the others.
  void closeGaps() const;

  // A removed subview leaves an empty place behind, and the places are closed when the subviews
  // are next read (or when they are mostly empty), so that a removal from a view with many
  // subviews does not move them all. Each subview knows its place.
  mutable std::vector<std::shared_ptr<UIView>> subviews_;
  mutable std::size_t emptyPlaces_ = 0;
  mutable std::size_t placeInSuperview_ = 0;
  std::weak_ptr<UIView> superview_;
  std::vector<std::shared_ptr<UIInteraction>> interactions_;
};
