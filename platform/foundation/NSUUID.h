#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

// A universally unique identifier: a random (version 4) UUID made when the object is made.
class NSUUID final : public NSObject {
 public:
  NSUUID();
  static std::shared_ptr<NSUUID> UUID() { return std::make_shared<NSUUID>(); }
  // The canonical text in upper case, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  const std::string& UUIDString() const { return text_; }

 private:
  std::string text_;
};
