/*
 * Records the events that a view sends through its handlers, by name and body, in arrival order,
 * and reads them back as names, as the events with one name, or as single text and number fields
 * of a body. Each callback holds `this`, so the recorder must outlive every handler it has handed
 * out.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "runtime/RCTComponent.h"

namespace talvorin::test {

// Stands in for the runtime's event callbacks: records every event a view sends, in order.
// Main thread only, as the events are.
class DropEventRecorder {
 public:
  struct Event {
    std::string name;
    std::shared_ptr<NSDictionary> body;
  };

  // The returned block captures the recorder by pointer and the name by value.
  RCTBubblingEventBlock callbackFor(std::string name) {
    return [this, name = std::move(name)](const std::shared_ptr<NSDictionary>& body) {
      events.push_back({name, body});
    };
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(event.name);
    return result;
  }
  std::vector<Event> eventsNamed(const std::string& name) const {
    std::vector<Event> result;
    for (const auto& event : events) {
      if (event.name == name) result.push_back(event);
    }
    return result;
  }

  // Returns "<not text>" when the key is absent or not a string; a null body is dereferenced, so
  // call it only on events that carry one.
  static std::string text(const Event& event, const char* key) {
    auto value = std::dynamic_pointer_cast<NSString>(event.body->objectForKey(key));
    return value ? value->value() : std::string("<not text>");
  }
  static double number(const Event& event, const char* key) {
    auto value = std::dynamic_pointer_cast<NSNumber>(event.body->objectForKey(key));
    // Returns -1 for a missing, non-numeric or boolean value, so a boolean never passes for 0 or
    // 1.
    return value && !value->isBoolean() ? value->doubleValue() : -1;
  }

  std::vector<Event> events;
};

}  // namespace talvorin::test
