#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An exported method's native signature, read from its text:
//   "writeToAppGroup:(NSString *)json resolve:(RCTPromiseResolveBlock)resolve reject:(...)reject"
// gives the selector "writeToAppGroup:resolve:reject:" and the parameter types
// ["NSString*", "RCTPromiseResolveBlock", "RCTPromiseRejectBlock"] (types without blanks).
// "reloadWidget" gives the selector "reloadWidget" and no parameters.
struct RCTMethodSignature {
  std::string selector;
  std::vector<std::string> parameterTypes;

  // The text before the first ":" (the whole text when there is none), trimmed.
  std::string firstPart;
  // True when the last two parameters are a promise's resolve and reject callbacks.
  bool returnsPromise() const;
  // The number of arguments that JavaScript passes (the promise callbacks are not among them).
  std::size_t javaScriptArgumentCount() const;

  // None when the text is not a signature (an empty name, a parameter without a type, unbalanced
  // parentheses).
  static std::optional<RCTMethodSignature> parse(std::string_view text);
};
