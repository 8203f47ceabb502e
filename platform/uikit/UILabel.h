#pragma once

#include <string>

#include "platform/uikit/UIView.h"

enum class NSTextAlignment : int { left = 0, center = 1, right = 2 };

// A view that shows one text in one font size and colour, wrapped to its width and centred
// vertically in its bounds. Main thread only.
class UILabel : public UIView {
 public:
  using UIView::UIView;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  // Black unless set.
  const UIColor& textColor() const { return textColor_; }
  void setTextColor(UIColor color);
  // In points; 17 unless set.
  CGFloat fontSize() const { return fontSize_; }
  void setFontSize(CGFloat size);
  NSTextAlignment textAlignment() const { return textAlignment_; }
  void setTextAlignment(NSTextAlignment alignment);

 private:
  std::string text_;
  UIColor textColor_{0, 0, 0, 1};
  CGFloat fontSize_ = 17;
  NSTextAlignment textAlignment_ = NSTextAlignment::left;
};
