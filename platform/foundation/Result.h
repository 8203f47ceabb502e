#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

// Why an operation failed, in words for the person who reads the log: what was tried, on what,
// and the system's or the library's own reason ("cannot open /x/badge: No such device").
struct Failure {
  std::string reason;

  // "<action> <path>: <strerror(error)>".
  static Failure fromErrno(std::string_view action, const std::filesystem::path& path, int error) {
    // The system's text for the error ("No such file or directory"), safe from any thread.
    return {std::string(action) + " " + path.string() + ": " +
            std::system_category().message(error)};
  }
  // "<action> <path>: <why>".
  static Failure about(std::string_view action, const std::filesystem::path& path,
                       std::string_view why) {
    return {std::string(action) + " " + path.string() + ": " + std::string(why)};
  }
};

// A value, or the Failure that stands in its place. Used like std::optional (explicit bool, *,
// ->), so that a caller that only asks "did it work" reads as before, and the reason travels to
// the one place that logs or prints it.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  bool has_value() const { return ok(); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Only when !ok().
  const Failure& failure() const { return std::get<1>(state_); }
  const std::string& reason() const { return failure().reason; }

 private:
  std::variant<T, Failure> state_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Only when !ok().
  const Failure& failure() const { return *failure_; }
  const std::string& reason() const { return failure_->reason; }

 private:
  std::optional<Failure> failure_;
};
