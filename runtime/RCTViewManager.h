#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIView.h"

// The base of view managers. The runtime registers a view manager under its class name (with an
// empty "moduleName") and serves the JavaScript view named after it less "Manager". It calls
// view() on the main thread once for each JavaScript element, then owns the view; it reads the
// manager's "propConfig_<name>" class methods to learn the view's event properties and sets them
// through the view's "set<Name>:" instance methods.
//
// Registered in the class registry as "RCTViewManager"; a subclass registers with that superclass.
class RCTViewManager : public NSObject {
 public:
  virtual std::shared_ptr<UIView> view();
};
