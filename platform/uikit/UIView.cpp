#include "platform/uikit/UIView.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "platform/dispatch/Dispatch.h"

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
}

void UIView::addInteraction(const std::shared_ptr<UIInteraction>& interaction) {
  if (!interaction) return;
  interaction->view_ = std::static_pointer_cast<UIView>(shared_from_this());
  interactions_.push_back(interaction);
}

namespace {

// One animateWithDuration call: the views its block changed and its completion, run once.
struct Animation {
  std::vector<std::weak_ptr<UIView>> views;
  std::function<void(bool finished)> completion;
  bool ended = false;

  void end(bool finished) {
    if (ended) return;
    ended = true;
    if (completion) completion(finished);
  }
};

// Main thread only: the animation whose block is running, and those still running.
Animation* gAnimationBeingBuilt = nullptr;
std::vector<std::weak_ptr<Animation>> gRunningAnimations;

}  // namespace

void UIView::setAlpha(CGFloat alpha) {
  alpha_ = alpha;
  if (gAnimationBeingBuilt != nullptr) {
    gAnimationBeingBuilt->views.push_back(std::static_pointer_cast<UIView>(shared_from_this()));
  }
}

void UIView::animateWithDuration(double duration, const std::function<void()>& animations,
                                 std::function<void(bool finished)> completion) {
  auto animation = std::make_shared<Animation>();
  animation->completion = std::move(completion);
  if (animations) {
    Animation* outer = gAnimationBeingBuilt;
    gAnimationBeingBuilt = animation.get();
    animations();
    gAnimationBeingBuilt = outer;
  }
  if (!animation->completion) return;
  std::erase_if(gRunningAnimations, [](const auto& weak) { return weak.expired(); });
  gRunningAnimations.push_back(animation);
  // Longer than any animation, and far inside the range of the dispatch clock.
  constexpr double kLongestDuration = 1e6;
  const double seconds = duration > 0 ? std::min(duration, kLongestDuration) : 0.0;
  const auto delay =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay.count()), dispatch_get_main_queue(),
                 [animation] { animation->end(true); });
}

void UIView::removeAllAnimations() {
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
