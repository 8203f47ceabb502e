#pragma once

#include <stdexcept>
#include <string>

// An exception raised for a programming error (a required method left unimplemented, say). As in
// the original frameworks, it is not meant to be caught: uncaught, it ends the process.
class NSException : public std::logic_error {
 public:
  NSException(std::string name, const std::string& reason)
      : std::logic_error(name + ": " + reason), name_(std::move(name)), reason_(reason) {}

  [[noreturn]] static void raise(std::string name, const std::string& reason) {
    throw NSException(std::move(name), reason);
  }

  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string name_;
  std::string reason_;
};

inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";
