/*
 * Each setter stores its value and then marks the label for redisplay, even when the new value
 * equals the old.
 */
#include "platform/uikit/UILabel.h"

void UILabel::setText(std::string text) {
  text_ = std::move(text);
  setNeedsDisplay();
}

void UILabel::setTextColor(UIColor color) {
  textColor_ = color;
  setNeedsDisplay();
}

void UILabel::setFontSize(CGFloat size) {
  fontSize_ = size;
  setNeedsDisplay();
}

void UILabel::setTextAlignment(NSTextAlignment alignment) {
  textAlignment_ = alignment;
  setNeedsDisplay();
}
