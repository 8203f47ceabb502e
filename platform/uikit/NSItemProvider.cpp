/*
 * Implements NSItemProvider. The factories record each representation as a type identifier with
 * either a file path or in-memory bytes, and the queries match those identifiers through
 * UTType::conforms. Loading a file representation stages it on the global queue in a fresh
 * temporary directory, calls the handler with the staged file and then deletes that directory.
 */
#include "platform/uikit/NSItemProvider.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUUID.h"
#include "platform/foundation/TemporaryStaging.h"
#include "platform/foundation/UTType.h"

namespace {

std::shared_ptr<NSError> providerError(long code, const std::string& description) {
  return NSError::make(NSItemProviderErrorDomain, code, description);
}

// A private directory of its own for one delivery, so that two deliveries never share a file.
std::shared_ptr<NSURL> makeStagingDirectory(std::shared_ptr<NSError>* error) {
  // Answers nothing when there is no temporary directory or the UUID-named one cannot be made; a
  // failed creation reports through error.
  auto manager = NSFileManager::defaultManager();
  auto temporary = manager->temporaryDirectory();
  if (!temporary) return nullptr;
  auto directory = temporary->URLByAppendingPathComponent(
      std::string(staging::kItemProviderPrefix) + NSUUID::UUID()->UUIDString());
  if (!directory || !manager->createDirectoryAtURL(directory, false, error)) return nullptr;
  return directory;
}

}  // namespace

std::shared_ptr<NSItemProvider> NSItemProvider::initWithContentsOfURL(
    const std::shared_ptr<NSURL>& url) {
  if (!url || !url->isFileURL()) return nullptr;
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is accepted and recorded under the
  // link's own path.
  if (stat(url->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  auto type = UTType::typeOfFileAtPath(url->path());
  if (!type) return nullptr;
  auto provider = std::make_shared<NSItemProvider>();
  provider->representations_.push_back(
      {type->identifier(), url->path(), std::string(), url->lastPathComponent()});
  return provider;
}

std::shared_ptr<NSItemProvider> NSItemProvider::initWithObject(
    const std::shared_ptr<NSString>& text) {
  auto provider = std::make_shared<NSItemProvider>();
  // A null text leaves the provider with no representations, so every type query on it answers
  // false and every load answers the coercion error.
  if (text) {
    provider->representations_.push_back(
        {"public.utf8-plain-text", std::string(), text->value(), "text.txt"});
  }
  return provider;
}

std::vector<std::string> NSItemProvider::registeredTypeIdentifiers() const {
  std::vector<std::string> identifiers;
  identifiers.reserve(representations_.size());
  for (const auto& representation : representations_) {
    identifiers.push_back(representation.typeIdentifier);
  }
  return identifiers;
}

bool NSItemProvider::hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const {
  for (const auto& representation : representations_) {
    if (UTType::conforms(representation.typeIdentifier, typeIdentifier)) return true;
  }
  return false;
}

void NSItemProvider::loadFileRepresentationForTypeIdentifier(
    std::string_view typeIdentifier, FileRepresentationHandler completionHandler) {
  const Representation* found = nullptr;
  for (const auto& representation : representations_) {
    // The first match in registration order wins, even when a later representation has exactly the
    // asked type.
    if (UTType::conforms(representation.typeIdentifier, typeIdentifier)) {
      found = &representation;
      break;
    }
  }
  auto queue = dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0);
  if (found == nullptr) {
    auto error = providerError(NSItemProviderUnavailableCoercionError,
                               "Cannot load representation of type " + std::string(typeIdentifier));
    dispatch_async(queue,
                   [handler = std::move(completionHandler), error] { handler(nullptr, error); });
    return;
  }
  // The representation is copied into the block, so the delivery does not read this provider's
  // vector once the call has returned.
  dispatch_async(queue, [representation = *found, handler = std::move(completionHandler)] {
    auto manager = NSFileManager::defaultManager();
    std::shared_ptr<NSError> error;
    auto directory = makeStagingDirectory(&error);
    auto file =
        directory ? directory->URLByAppendingPathComponent(representation.suggestedName) : nullptr;
    bool staged = false;
    if (file && !representation.filePath.empty()) {
      // A second name for the file costs nothing; a copy (a clone where the file system has
      // them, holes kept) only where no link can be made: another file system, or a file the
      // system does not let us link.
      staged =
          link(representation.filePath.c_str(), file->path().c_str()) == 0 ||
          manager->copyItemAtURL(NSURL::fileURLWithPath(representation.filePath), file, &error);
    } else if (file) {
      std::ofstream out(file->path(), std::ios::binary);
      // Staging succeeds only when both the write and the close succeed, so a failure while
      // flushing on close still counts as a failure.
      staged = static_cast<bool>(out << representation.data) && (out.close(), !out.fail());
    }
    if (staged) {
      handler(file, nullptr);
    } else {
      // error is set only by directory creation or the copy; when neither reported one, the
      // message is just "Cannot load the item".
      handler(nullptr,
              providerError(NSItemProviderItemUnavailableError,
                            "Cannot load the item" +
                                (error ? ": " + error->localizedDescription() : std::string())));
    }
    // Removing the whole directory takes the staged link or copy with it; the dropped file keeps
    // its own name and stays in place.
    if (directory) manager->removeItemAtURL(directory, nullptr);
  });
}
