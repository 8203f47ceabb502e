/*
 * Reads a storyboard's JSON into a tree of ViewDescription values and checks all of it up front,
 * then turns that tree into live views later. storyboardWithName parses without exceptions and
 * fails on any unexpected key, type or class, keeping the result as a shared Scene.
 * instantiateInitialViewController gives each controller a closure that holds the Scene, so
 * makeView runs only when the controller first asks for its view. The root view defaults to the
 * main screen's bounds and each subview to a zero rectangle.
 */
#include "platform/uikit/UIStoryboard.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ObjCClass.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

namespace {

using nlohmann::json;

// Deeper trees are refused rather than risk the stack on a malformed document.
constexpr int kMaximumViewDepth = 64;

// A view that has been checked but not yet made. The label and image fields are optional so that
// makeView applies only what the document set. The other fields hold the values a view gets when
// the document leaves them out.
struct ViewDescription {
  Class viewClass;
  std::optional<CGRect> frame;
  CGFloat alpha = 1.0;
  bool hidden = false;
  std::optional<UIColor> backgroundColor;
  long tag = 0;
  unsigned autoresizingMask = UIViewAutoresizingNone;
  // A label's.
  std::optional<std::string> text;
  std::optional<UIColor> textColor;
  std::optional<CGFloat> fontSize;
  std::optional<NSTextAlignment> textAlignment;
  // An image view's: the name of a bundle image.
  std::optional<std::string> imageName;
  std::vector<ViewDescription> subviews;
};

// Each item must be a string naming one of the table's entries; a non-string or unknown name fails
// the whole mask. The bits are ORed, so repeats do no harm and an empty array gives
// UIViewAutoresizingNone. Example: ["flexibleWidth", "flexibleHeight"] gives 2 | 16 = 18.
std::optional<unsigned> parseAutoresizingMask(const json& value) {
  static const std::pair<const char*, UIViewAutoresizing> kNames[] = {
      {"flexibleLeftMargin", UIViewAutoresizingFlexibleLeftMargin},
      {"flexibleWidth", UIViewAutoresizingFlexibleWidth},
      {"flexibleRightMargin", UIViewAutoresizingFlexibleRightMargin},
      {"flexibleTopMargin", UIViewAutoresizingFlexibleTopMargin},
      {"flexibleHeight", UIViewAutoresizingFlexibleHeight},
      {"flexibleBottomMargin", UIViewAutoresizingFlexibleBottomMargin},
  };
  if (!value.is_array()) return std::nullopt;
  unsigned mask = UIViewAutoresizingNone;
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    const auto name = item.get<std::string>();
    const auto* found = std::find_if(std::begin(kNames), std::end(kNames),
                                     [&](const auto& entry) { return name == entry.first; });
    if (found == std::end(kNames)) return std::nullopt;
    mask |= found->second;
  }
  return mask;
}

std::optional<NSTextAlignment> parseTextAlignment(const json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto name = value.get<std::string>();
  if (name == "left") return NSTextAlignment::left;
  if (name == "center") return NSTextAlignment::center;
  if (name == "right") return NSTextAlignment::right;
  return std::nullopt;
}

// False when either class is not registered, so an unknown base never matches.
bool isKindOf(Class viewClass, std::string_view baseName) {
  const Class base = NSClassFromString(baseName);
  return viewClass && base && viewClass->isSubclassOfClass(*base);
}

// Example: [10, 20, 300, 44] gives origin (10, 20) and size 300 by 44. A negative origin is
// allowed. A negative width or height, a non-finite number, or a count other than four is refused.
std::optional<CGRect> parseFrame(const json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  double numbers[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    numbers[i] = value[i].get<double>();
    if (!std::isfinite(numbers[i])) return std::nullopt;
  }
  if (numbers[2] < 0 || numbers[3] < 0) return std::nullopt;
  return CGRectMake(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// The first bad key fails this view, and through the recursion every ancestor and the whole
// document. depth is 0 at the root and the check allows depth 64, so a chain of 65 nested views
// passes and a deeper one is refused.
std::optional<ViewDescription> parseView(const json& value, int depth) {
  if (!value.is_object() || depth > kMaximumViewDepth) return std::nullopt;
  // "UIView" is looked up once. It serves as the default class and as the base that any "class"
  // value must derive from; when it is not registered, every "class" key fails.
  const Class viewBase = NSClassFromString("UIView");
  ViewDescription view;
  view.viewClass = viewBase;
  for (const auto& [key, field] : value.items()) {
    if (key == "class") {
      if (!field.is_string()) return std::nullopt;
      view.viewClass = NSClassFromString(field.get<std::string>());
      if (!view.viewClass || !viewBase || !view.viewClass->isSubclassOfClass(*viewBase)) {
        return std::nullopt;
      }
    } else if (key == "frame") {
      view.frame = parseFrame(field);
      if (!view.frame) return std::nullopt;
    } else if (key == "alpha") {
      if (!field.is_number()) return std::nullopt;
      view.alpha = field.get<double>();
      // Values outside 0 to 1 inclusive, such as 1.5 or -0.1, are refused.
      if (!(view.alpha >= 0.0 && view.alpha <= 1.0)) return std::nullopt;
    } else if (key == "backgroundColor") {
      if (!field.is_string()) return std::nullopt;
      view.backgroundColor = UIColor::colorWithHexString(field.get<std::string>());
      if (!view.backgroundColor) return std::nullopt;
    } else if (key == "hidden") {
      if (!field.is_boolean()) return std::nullopt;
      view.hidden = field.get<bool>();
    } else if (key == "tag") {
      if (!field.is_number_integer()) return std::nullopt;
      view.tag = field.get<long>();
    } else if (key == "autoresizingMask") {
      auto mask = parseAutoresizingMask(field);
      if (!mask) return std::nullopt;
      view.autoresizingMask = *mask;
    } else if (key == "text") {
      if (!field.is_string()) return std::nullopt;
      view.text = field.get<std::string>();
    } else if (key == "textColor") {
      if (!field.is_string()) return std::nullopt;
      view.textColor = UIColor::colorWithHexString(field.get<std::string>());
      if (!view.textColor) return std::nullopt;
    } else if (key == "fontSize") {
      if (!field.is_number()) return std::nullopt;
      view.fontSize = field.get<double>();
      // A font size must be above 0 and at most 1000; 0 or 1500 is refused.
      if (!(*view.fontSize > 0.0 && *view.fontSize <= 1000.0)) return std::nullopt;
    } else if (key == "textAlignment") {
      view.textAlignment = parseTextAlignment(field);
      if (!view.textAlignment) return std::nullopt;
    } else if (key == "image") {
      if (!field.is_string()) return std::nullopt;
      view.imageName = field.get<std::string>();
    } else if (key == "subviews") {
      if (!field.is_array()) return std::nullopt;
      // Subviews keep the array's order, which is the order makeView adds them in, back to front.
      for (const auto& subview : field) {
        auto parsed = parseView(subview, depth + 1);
        if (!parsed) return std::nullopt;
        view.subviews.push_back(std::move(*parsed));
      }
    } else {
      return std::nullopt;
    }
  }
  // These checks come after the loop so that they see the final class, whatever order the keys
  // come in. Text fields on a plain UIView, or an image on a non-image view, fail the view.
  const bool describesLabel = view.text || view.textColor || view.fontSize || view.textAlignment;
  if (describesLabel && !isKindOf(view.viewClass, "UILabel")) return std::nullopt;
  if (view.imageName && !isKindOf(view.viewClass, "UIImageView")) return std::nullopt;
  return view;
}

// Builds the view and its subtree depth-first. Only the root receives the caller's default frame;
// every subview is made with a zero rectangle unless its description has a frame.
std::shared_ptr<UIView> makeView(const ViewDescription& description, CGRect defaultFrame) {
  auto view = std::dynamic_pointer_cast<UIView>(description.viewClass->newInstance());
  // A class whose new instance is not a UIView still yields a plain view, so the tree is never
  // missing a node.
  if (!view) view = std::make_shared<UIView>();
  view->setFrame(description.frame.value_or(defaultFrame));
  view->setAlpha(description.alpha);
  view->setHidden(description.hidden);
  view->setBackgroundColor(description.backgroundColor);
  view->setTag(description.tag);
  view->setAutoresizingMask(description.autoresizingMask);
  // Only the label fields that the document set are applied. The parse step already ensured they
  // appear only on label classes.
  if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
    if (description.text) label->setText(*description.text);
    if (description.textColor) label->setTextColor(*description.textColor);
    if (description.fontSize) label->setFontSize(*description.fontSize);
    if (description.textAlignment) label->setTextAlignment(*description.textAlignment);
  }
  if (auto imageView = std::dynamic_pointer_cast<UIImageView>(view);
      imageView && description.imageName) {
    // A missing image leaves the view empty, as a launch screen with a missing asset shows.
    imageView->setImage(UIImage::imageNamed(*description.imageName));
  }
  for (const auto& subview : description.subviews) {
    // CGRectZero keeps the screen-sized default for the root alone.
    view->addSubview(makeView(subview, CGRectZero));
  }
  return view;
}

}  // namespace

// The parsed initial view controller. It is shared by the storyboard and by each controller's view
// maker, so a description can outlive the storyboard that read it.
struct UIStoryboard::Scene {
  std::optional<ViewDescription> rootView;  // none: the controller makes a plain view
  std::string title;
};

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(std::string_view name,
                                                               std::shared_ptr<NSBundle> bundle) {
  if (!bundle) bundle = NSBundle::mainBundle();
  auto url = bundle->URLForResource(name, "storyboard");
  if (!url) return nullptr;
  std::ifstream file(url->path(), std::ios::binary);
  if (!file) return nullptr;
  // With exceptions off, a syntax error gives a discarded value instead of throwing, and is turned
  // into a null result.
  const json document = json::parse(file, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return nullptr;

  std::shared_ptr<Scene> initialScene;
  // Any top-level key other than an object under "initialViewController" fails. An empty document
  // leaves initialScene null, which means the storyboard has no initial controller.
  for (const auto& [key, field] : document.items()) {
    if (key != "initialViewController" || !field.is_object()) return nullptr;
    initialScene = std::make_shared<Scene>();
    for (const auto& [controllerKey, controllerField] : field.items()) {
      if (controllerKey == "title") {
        if (!controllerField.is_string()) return nullptr;
        initialScene->title = controllerField.get<std::string>();
        continue;
      }
      // Only "title" and "view" are accepted. When "view" is absent, rootView stays empty and the
      // controller makes a plain view.
      if (controllerKey != "view") return nullptr;
      initialScene->rootView = parseView(controllerField, 0);
      if (!initialScene->rootView) return nullptr;
    }
  }
  return std::make_shared<UIStoryboard>(std::move(initialScene));
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() const {
  if (!initialScene_) return nullptr;
  std::shared_ptr<UIViewController> controller;
  if (!initialScene_->rootView) {
    controller = std::make_shared<UIViewController>();
  } else {
    // The closure captures the Scene and not the storyboard, so the view can still be made after
    // the storyboard is gone. The screen bounds are read when the view is first made, not now.
    controller = std::make_shared<UIViewController>([scene = initialScene_] {
      return makeView(*scene->rootView, UIScreen::mainScreen()->bounds());
    });
  }
  controller->setTitle(initialScene_->title);
  return controller;
}
