#pragma once

#include "platform/uikit/CGGeometry.h"

// Something with its own coordinate system whose extent can be asked (a screen).
class UICoordinateSpace {
 public:
  virtual ~UICoordinateSpace() = default;
  virtual CGRect bounds() const = 0;
};
