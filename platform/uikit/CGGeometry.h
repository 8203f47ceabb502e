/*
 * Plain value types for points, sizes and rectangles with memberwise equality; every field starts
 * at 0, so CGRectZero is a zero-size rectangle at the origin.
 */
#pragma once

// Points are 64-bit floating point, as on the original platform.
using CGFloat = double;

struct CGPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
  CGFloat width = 0;
  CGFloat height = 0;
  friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
  CGPoint origin;
  CGSize size;
  friend bool operator==(const CGRect&, const CGRect&) = default;
};

inline constexpr CGRect CGRectZero{};

inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
  return CGRect{{x, y}, {width, height}};
}
// Width and height are stored as given; negative values are kept as they are.
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
