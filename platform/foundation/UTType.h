#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"

// A uniform type identifier ("public.png") and where it stands among the others: "public.png"
// conforms to "public.image", which conforms to "public.data" and "public.content", and so on up
// to "public.item". Known types come from a fixed table; any other identifier is a type of its
// own that conforms to itself alone. Immutable; safe from any thread.
class UTType final : public NSObject {
 public:
  explicit UTType(std::string identifier) : identifier_(std::move(identifier)) {}

  // The type with that identifier; none for an empty identifier.
  static std::shared_ptr<UTType> typeWithIdentifier(std::string_view identifier);
  // The type for a MIME type ("image/png" is "public.png"); an unknown image, text, audio or
  // video MIME type is the general type of its kind, anything else "public.data".
  static std::shared_ptr<UTType> typeWithMIMEType(std::string_view mimeType);
  // The type of the file at the path, judged by its content (and its name only where the content
  // says nothing); none when the file cannot be read.
  static std::shared_ptr<UTType> typeOfFileAtPath(std::string_view path);

  const std::string& identifier() const { return identifier_; }
  // True for the type itself and every type it conforms to, directly or through others.
  bool conformsToType(const UTType& other) const;
  static bool conforms(std::string_view identifier, std::string_view toIdentifier);

 private:
  std::string identifier_;
};
