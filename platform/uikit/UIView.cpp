#include "platform/uikit/UIView.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "platform/dispatch/Dispatch.h"
#include "platform/display/Display.h"

void UIView::setNeedsDisplay() { display::currentDisplay().setNeedsDisplay(); }

void UIView::setFrame(CGRect frame) {
  if (frame == frame_) return;
  const CGSize oldSize = frame_.size;
  frame_ = frame;
  setNeedsDisplay();
  if (oldSize == frame.size) return;
  resizeSubviews(oldSize);
  layoutSubviews();
}

namespace {

// One axis of autoresizing: the margin before, the length and the margin after share the change
// of the superview's length equally among those that are flexible.
struct AxisSpan {
  CGFloat origin;
  CGFloat length;
};

AxisSpan resizeAxis(AxisSpan span, CGFloat oldLength, CGFloat newLength, bool flexibleBefore,
                    bool flexibleLength, bool flexibleAfter) {
  const int flexibleParts = int(flexibleBefore) + int(flexibleLength) + int(flexibleAfter);
  if (flexibleParts == 0) return span;
  const CGFloat share = (newLength - oldLength) / flexibleParts;
  if (flexibleBefore) span.origin += share;
  if (flexibleLength) span.length = std::max<CGFloat>(0, span.length + share);
  return span;
}

}  // namespace

void UIView::resizeSubviews(CGSize oldSize) {
  const CGSize newSize = frame_.size;
  for (const auto& subview : std::vector<std::shared_ptr<UIView>>(subviews())) {
    const unsigned mask = subview->autoresizingMask_;
    if (mask == UIViewAutoresizingNone) continue;
    CGRect frame = subview->frame_;
    const auto x = resizeAxis({frame.origin.x, frame.size.width}, oldSize.width, newSize.width,
                              mask & UIViewAutoresizingFlexibleLeftMargin,
                              mask & UIViewAutoresizingFlexibleWidth,
                              mask & UIViewAutoresizingFlexibleRightMargin);
    const auto y = resizeAxis({frame.origin.y, frame.size.height}, oldSize.height, newSize.height,
                              mask & UIViewAutoresizingFlexibleTopMargin,
                              mask & UIViewAutoresizingFlexibleHeight,
                              mask & UIViewAutoresizingFlexibleBottomMargin);
    subview->setFrame(CGRectMake(x.origin, y.origin, x.length, y.length));
  }
}

void UIView::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  setNeedsDisplay();
}

void UIView::setBackgroundColor(std::optional<UIColor> color) {
  backgroundColor_ = color;
  setNeedsDisplay();
}

UIView::~UIView() {
  // Subviews that only this view holds go with it. They are let go one by one from a list of our
  // own, each after its own subviews joined the list, so that the depth of a tree never becomes
  // depth of recursion. A subview that something else still holds keeps its subviews.
  std::vector<std::shared_ptr<UIView>> releasing = std::move(subviews_);
  while (!releasing.empty()) {
    std::shared_ptr<UIView> view = std::move(releasing.back());
    releasing.pop_back();
    if (view && view.use_count() == 1) {
      std::move(view->subviews_.begin(), view->subviews_.end(), std::back_inserter(releasing));
      view->subviews_.clear();
    }
  }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  if (!view || view.get() == this) return;
  // A view never goes inside its own subtree: the tree would own itself. Only a view with
  // subviews can be an ancestor, so building a deep tree stays linear.
  if (view->subviews_.size() > view->emptyPlaces_) {
    for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
      if (ancestor == view) return;
    }
  }
  view->removeFromSuperview();
  view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  view->placeInSuperview_ = subviews_.size();
  subviews_.push_back(view);
  setNeedsDisplay();
}

const std::vector<std::shared_ptr<UIView>>& UIView::subviews() const {
  if (emptyPlaces_ > 0) closeGaps();
  return subviews_;
}

void UIView::closeGaps() const {
  std::erase(subviews_, nullptr);
  for (std::size_t place = 0; place < subviews_.size(); ++place)
    subviews_[place]->placeInSuperview_ = place;
  emptyPlaces_ = 0;
}

void UIView::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  if (!parent) return;
  auto& places = parent->subviews_;
  if (placeInSuperview_ >= places.size() || places[placeInSuperview_].get() != this) return;
  // The last reference may be the superview's: the place is emptied last thing.
  std::shared_ptr<UIView> self = std::move(places[placeInSuperview_]);
  ++parent->emptyPlaces_;
  if (parent->emptyPlaces_ > places.size() / 2) parent->closeGaps();
  setNeedsDisplay();
}

void UIView::addInteraction(const std::shared_ptr<UIInteraction>& interaction) {
  if (!interaction) return;
  interaction->view_ = std::static_pointer_cast<UIView>(shared_from_this());
  interactions_.push_back(interaction);
}

namespace {

// One animateWithDuration call: the views its block changed and its completion, run once.
struct Animation {
  dispatch::TimePoint start;
  dispatch::Duration duration{0};
  std::vector<std::weak_ptr<UIView>> views;
  std::function<void(bool finished)> completion;
  bool ended = false;

  void end(bool finished) {
    if (ended) return;
    ended = true;
    if (completion) completion(finished);
  }
};

// Animations take this many times their duration when TALVORIN_SLOW_ANIMATIONS gives a factor
// (1 to 100), as a simulator's slow-animation setting does, so that a person or a test on a slow
// machine can watch them: drawn values and completions alike.
double slowAnimationFactor() {
  static const double factor = [] {
    const char* value = std::getenv("TALVORIN_SLOW_ANIMATIONS");
    if (value == nullptr) return 1.0;
    char* end = nullptr;
    const double parsed = std::strtod(value, &end);
    if (end == value || *end != '\0' || !(parsed >= 1.0 && parsed <= 100.0)) return 1.0;
    return parsed;
  }();
  return factor;
}

// Main thread only: the animation whose block is running, and those still running.
Animation* gAnimationBeingBuilt = nullptr;
std::vector<std::weak_ptr<Animation>> gRunningAnimations;

}  // namespace

void UIView::setAlpha(CGFloat alpha) {
  if (gAnimationBeingBuilt != nullptr) {
    gAnimationBeingBuilt->views.push_back(std::static_pointer_cast<UIView>(shared_from_this()));
    if (gAnimationBeingBuilt->duration > dispatch::Duration::zero()) {
      // Drawn from where it shows now, so that an animation that takes over does not jump.
      alphaTransition_ =
          AlphaTransition{presentationAlpha(gAnimationBeingBuilt->start),
                          gAnimationBeingBuilt->start, gAnimationBeingBuilt->duration};
    }
  } else {
    alphaTransition_.reset();
  }
  alpha_ = alpha;
  setNeedsDisplay();
}

CGFloat UIView::presentationAlpha(dispatch::TimePoint now) const {
  if (!alphaTransition_) return alpha_;
  const auto& transition = *alphaTransition_;
  if (now >= transition.start + transition.duration) return alpha_;
  if (now <= transition.start) return transition.from;
  const double progress = std::chrono::duration<double>(now - transition.start).count() /
                          std::chrono::duration<double>(transition.duration).count();
  return transition.from + (alpha_ - transition.from) * progress;
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
  auto animation = std::make_shared<Animation>();
  animation->completion = std::move(completion);
  // Longer than any animation, and far inside the range of the dispatch clock.
  constexpr double kLongestDuration = 1e6;
  const double seconds =
      duration > 0 ? std::min(duration * slowAnimationFactor(), kLongestDuration) : 0.0;
  const auto delay =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  animation->start = dispatch::clock().now();
  animation->duration = delay;
  if (delay > dispatch::Duration::zero()) {
    display::currentDisplay().animateUntil(animation->start + delay);
  }
  if (animations) {
    Animation* outer = gAnimationBeingBuilt;
    gAnimationBeingBuilt = animation.get();
    animations();
    gAnimationBeingBuilt = outer;
  }
  if (!animation->completion) return;
  std::erase_if(gRunningAnimations, [](const auto& weak) { return weak.expired(); });
  gRunningAnimations.push_back(animation);
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay.count()), dispatch_get_main_queue(),
                 [animation] { animation->end(true); });
}

void UIView::removeAllAnimations() {
  if (alphaTransition_) {
    alphaTransition_.reset();
    setNeedsDisplay();
  }
  for (const auto& weak : gRunningAnimations) {
    auto animation = weak.lock();
    if (!animation || animation->ended) continue;
    const bool animatesThisView =
        std::any_of(animation->views.begin(), animation->views.end(),
                    [this](const auto& view) { return view.lock().get() == this; });
    if (!animatesThisView) continue;
    dispatch_async(dispatch_get_main_queue(), [animation] { animation->end(false); });
  }
}
