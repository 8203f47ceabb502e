#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIInteraction.h"
#include "platform/uikit/UIResponder.h"

// A rectangle in a window's view hierarchy. A view keeps the state that the application and the
// UI runtime set on it; the display draws it from that state (platform/display) and is told of
// every change that shows. Main thread only.
//
// Ownership: a view owns its subviews and its interactions; a subview refers to its superview
// weakly. Trees of any depth are released without recursion.
// How a view's frame follows a change of its superview's size: the flexible parts share the
// change equally, the others keep their lengths. None of them: the frame stays as it is.
enum UIViewAutoresizing : unsigned {
  UIViewAutoresizingNone = 0,
  UIViewAutoresizingFlexibleLeftMargin = 1U << 0,
  UIViewAutoresizingFlexibleWidth = 1U << 1,
  UIViewAutoresizingFlexibleRightMargin = 1U << 2,
  UIViewAutoresizingFlexibleTopMargin = 1U << 3,
  UIViewAutoresizingFlexibleHeight = 1U << 4,
  UIViewAutoresizingFlexibleBottomMargin = 1U << 5,
};

class UIView : public UIResponder {
 public:
  UIView() : UIView(CGRectZero) {}
  explicit UIView(CGRect frame) : frame_(frame) {}
  ~UIView() override;

  CGRect frame() const { return frame_; }
  // A change of size resizes the subviews by their autoresizing masks, then calls layoutSubviews.
  virtual void setFrame(CGRect frame);
  CGRect bounds() const { return CGRect{{0, 0}, frame_.size}; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  CGFloat alpha() const { return alpha_; }
  void setAlpha(CGFloat alpha);
  // The alpha as drawn at the time on the dispatch clock: while an animation of the alpha runs, a
  // value between the old and the new one, else alpha().
  CGFloat presentationAlpha(dispatch::TimePoint now) const;
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  // None: the view is clear.
  const std::optional<UIColor>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<UIColor> color);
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

  // Animates view changes over the duration (seconds) on the dispatch clock. The animations block
  // runs at once and its changes are final when the call returns (the model); a display draws
  // the alpha moving from the old value to the new one over the duration (presentationAlpha). The
  // completion (may be empty) is queued on the main queue to run once the duration has passed, with
  // finished true; a duration that is not positive completes on the next turn of the main queue. An
  // animation cut short (removeAllAnimations on a view it animates) completes on the next turn of
  // the main queue with finished false, and not again. Main thread only.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool finished)> completion);
  // Cuts short every running animation of this view (its alpha changes inside an animations block).
  void removeAllAnimations();

 protected:
  // After the size changed and the subviews followed their masks; lays out further subviews.
  virtual void layoutSubviews() {}
  // Something this view draws changed.
  static void setNeedsDisplay();

 private:
  // The alpha drawn while an animation moves it: from `from` at `start`, to alpha_ at the end.
  struct AlphaTransition {
    CGFloat from = 1.0;
    dispatch::TimePoint start;
    dispatch::Duration duration{0};
  };

  void resizeSubviews(CGSize oldSize);

  CGRect frame_;
  unsigned autoresizingMask_ = UIViewAutoresizingNone;
  std::optional<AlphaTransition> alphaTransition_;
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
