#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSBlock.h"
#include "platform/foundation/NSDictionary.h"

// A view's event property. Calling it delivers the dictionary (which may be none) to the
// JavaScript element's handler for the event and then to the same handler of each ancestor.
// A view keeps its own copy; calling it after the JavaScript element is gone delivers nothing.
using RCTBubblingEventBlock = std::function<void(const std::shared_ptr<NSDictionary>& body)>;
// The callback as it travels to a view's setter ("setOnDrop:"); the setter receives none when the
// JavaScript element has no handler for the event.
using RCTBubblingEventBlockObject = NSBlock<void(const std::shared_ptr<NSDictionary>&)>;

// The answer of a view manager's "propConfig_<name>" class method that declares a bubbling event:
// a constant array of the one string "RCTBubblingEventBlock".
inline Id RCTBubblingEventPropConfig() {
  static const auto config = NSArray::ofStrings({"RCTBubblingEventBlock"});
  return config;
}

// The callback carried by a setter's argument; empty when the argument is none.
inline RCTBubblingEventBlock RCTBubblingEventBlockFromObject(const Id& argument) {
  auto block = std::dynamic_pointer_cast<RCTBubblingEventBlockObject>(argument);
  return block ? block->function() : RCTBubblingEventBlock();
}
