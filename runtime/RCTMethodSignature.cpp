/*
 * Parses an exported method's native signature text into its selector and its parameter types with
 * blanks removed. parse checks the name before the first colon, then walks the whole text one part
 * at a time. returnsPromise and javaScriptArgumentCount read the parsed types afterwards.
 */
#include "runtime/RCTMethodSignature.h"

#include <cctype>

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool isIdentifierCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

bool RCTMethodSignature::returnsPromise() const {
  const auto n = parameterTypes.size();
  return n >= 2 && parameterTypes[n - 2] == "RCTPromiseResolveBlock" &&
         parameterTypes[n - 1] == "RCTPromiseRejectBlock";
}

std::size_t RCTMethodSignature::javaScriptArgumentCount() const {
  // With the types ["NSString*", "RCTPromiseResolveBlock", "RCTPromiseRejectBlock"] this gives 3 -
  // 2 = 1.
  return parameterTypes.size() - (returnsPromise() ? 2 : 0);
}

std::optional<RCTMethodSignature> RCTMethodSignature::parse(std::string_view text) {
  RCTMethodSignature signature;
  std::string_view rest = trim(text);
  const auto colon = rest.find(':');
  signature.firstPart = std::string(trim(rest.substr(0, colon)));
  if (signature.firstPart.empty()) return std::nullopt;
  for (char c : signature.firstPart) {
    if (!isIdentifierCharacter(c)) return std::nullopt;
  }
  // Without a colon the method takes no arguments, and its name alone is the selector.
  if (colon == std::string_view::npos) {
    signature.selector = signature.firstPart;
    return signature;
  }
  // Each part: "name:(Type)argument", separated by blanks; the first name is already known.
  std::string_view cursor = rest;
  // Parsing restarts from the start of the text, so the first name is checked again and appended
  // to the selector like every later name.
  while (!cursor.empty()) {
    cursor = trim(cursor);
    const auto partColon = cursor.find(':');
    if (partColon == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(cursor.substr(0, partColon));
    if (name.empty()) return std::nullopt;
    for (char c : name) {
      if (!isIdentifierCharacter(c)) return std::nullopt;
    }
    signature.selector.append(name).push_back(':');
    cursor = trim(cursor.substr(partColon + 1));
    if (cursor.empty() || cursor.front() != '(') return std::nullopt;
    const auto close = cursor.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    // For "(NSString *)json" the type text is "NSString *", which is stored as "NSString*".
    const std::string_view type = trim(cursor.substr(1, close - 1));
    if (type.empty()) return std::nullopt;
    std::string compact;  // "NSString *" and "NSString*" name one type
    for (char c : type) {
      if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
    }
    signature.parameterTypes.push_back(std::move(compact));
    cursor = cursor.substr(close + 1);
    // The argument's name.
    std::size_t i = 0;
    while (i < cursor.size() && isIdentifierCharacter(cursor[i])) ++i;
    // The argument name must follow the closing parenthesis directly, so both "x:(int)" and
    // "x:(int) y" fail.
    if (i == 0) return std::nullopt;
    cursor = cursor.substr(i);
  }
  return signature;
}
