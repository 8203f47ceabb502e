#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSURL.h"

inline constexpr const char* NSItemProviderErrorDomain = "NSItemProviderErrorDomain";
// No representation of the asked type, nor one that conforms to it.
inline constexpr long NSItemProviderUnavailableCoercionError = -1200;
// The representation exists but could not be delivered.
inline constexpr long NSItemProviderItemUnavailableError = -1000;

// The data that a dragged item carries, in one or more representations, each under a uniform type
// identifier (platform/foundation/UTType.h). Immutable once made; safe from any thread.
class NSItemProvider : public NSObject {
 public:
  // Receives a URL of a file that holds the representation, or none and an error. The file is
  // staged for the handler in a directory of its own and removed when the handler returns: a
  // second link to a dropped file where the file system allows one (so it costs no space and
  // must not be written to), else a copy. Read it only.
  using FileRepresentationHandler =
      std::function<void(std::shared_ptr<NSURL> url, std::shared_ptr<NSError> error)>;

  NSItemProvider() = default;
  // A provider of the file's content, registered under the type of the file's name
  // (UTType::typeOfFileAtPath: its extension; its content only when it has none). None when the
  // URL is not a file URL of a regular file.
  static std::shared_ptr<NSItemProvider> initWithContentsOfURL(const std::shared_ptr<NSURL>& url);
  // A provider of a text, registered as "public.utf8-plain-text".
  static std::shared_ptr<NSItemProvider> initWithObject(const std::shared_ptr<NSString>& text);

  // The registered type identifiers, in registration order.
  std::vector<std::string> registeredTypeIdentifiers() const;
  // True when a registered type is the given type or conforms to it.
  bool hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const;

  // Delivers the first registered representation that conforms to the type as a file. The handler
  // runs once, later, on the global concurrent queue (never inside this call); the file at its URL
  // is removed when it returns. Without such a representation it receives none and an error.
  virtual void loadFileRepresentationForTypeIdentifier(std::string_view typeIdentifier,
                                                       FileRepresentationHandler completionHandler);

 private:
  struct Representation {
    std::string typeIdentifier;
    std::string filePath;  // the file's content, or else
    std::string data;      // these bytes
    std::string suggestedName;
  };
  std::vector<Representation> representations_;
};
