#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSObject.h"

// A failure as the frameworks report it: a domain, a code, a readable description and, when the
// reporter has more to say, a dictionary of details (none otherwise).
class NSError final : public NSObject {
 public:
  NSError(std::string domain, long code, std::string description,
          std::shared_ptr<const NSDictionary> userInfo = nullptr)
      : domain_(std::move(domain)),
        code_(code),
        description_(std::move(description)),
        userInfo_(std::move(userInfo)) {}
  static std::shared_ptr<NSError> make(std::string domain, long code, std::string description,
                                       std::shared_ptr<const NSDictionary> userInfo = nullptr) {
    return std::make_shared<NSError>(std::move(domain), code, std::move(description),
                                     std::move(userInfo));
  }
  const std::string& domain() const { return domain_; }
  long code() const { return code_; }
  const std::string& localizedDescription() const { return description_; }
  const std::shared_ptr<const NSDictionary>& userInfo() const { return userInfo_; }

 private:
  std::string domain_;
  long code_;
  std::string description_;
  std::shared_ptr<const NSDictionary> userInfo_;
};
