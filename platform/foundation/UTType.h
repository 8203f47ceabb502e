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
  // The type that a file name extension ("png", "JPG") stands for, as the system's MIME database
  // knows it; "public.data" for an extension it does not know; none for an empty extension.
  static std::shared_ptr<UTType> typeWithFilenameExtension(std::string_view extension);
  // The type of the file at the path as the platform's Launch Services gives it: from its name's
  // extension alone, without touching the file, so "notes.png" is a PNG image whatever it holds
  // and a PNG named "picture.txt" is plain text. Only a name without an extension is judged by
  // the file's content (a folder is "public.folder"); then none when the file cannot be read.
  static std::shared_ptr<UTType> typeOfFileAtPath(std::string_view path);

  const std::string& identifier() const { return identifier_; }
  // True for the type itself and every type it conforms to, directly or through others.
  bool conformsToType(const UTType& other) const;
  static bool conforms(std::string_view identifier, std::string_view toIdentifier);

 private:
  static std::shared_ptr<UTType> typeOfContentAtPath(std::string_view path);

  std::string identifier_;
};
