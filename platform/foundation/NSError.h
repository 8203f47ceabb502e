#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

// A failure as the frameworks report it: a domain, a code and a readable description.
class NSError final : public NSObject {
 public:
  NSError(std::string domain, long code, std::string description)
      : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}
  static std::shared_ptr<NSError> make(std::string domain, long code, std::string description) {
    return std::make_shared<NSError>(std::move(domain), code, std::move(description));
  }
  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::string& localizedDescription() const { return description_; }

 private:
  std::string domain_;
  long code_;
  std::string description_;
};
