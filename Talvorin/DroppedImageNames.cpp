#include "Talvorin/DroppedImageNames.h"

#include <mutex>

#include "platform/foundation/NoDestructor.h"

namespace {

std::mutex gMutex;
// Guarded by gMutex. Never destroyed: copies on the global queue take and let go of names until
// the process ends.
std::set<std::string>& reserved() {
  static NoDestructor<std::set<std::string>> names;
  return *names;
}

// The longest prefix of text that is at most limit bytes and does not split a UTF-8 character.
std::string prefixOfAtMost(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string DroppedImageNames::safeName(const NSURL& source) {
  std::string name = source.lastPathComponent();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.size() > kMaxNameBytes) {
    return "image";
  }
  return name;
}

std::string DroppedImageNames::nameBeside(const std::string& name, int n) {
  const auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  const bool hasExtension = dot != std::string::npos && dot > 0;
  std::string stem = hasExtension ? name.substr(0, dot) : name;
  std::string extension = hasExtension ? name.substr(dot) : std::string();
  // The number goes before a scale marker ("photo-2@2x.png"), which must stay at the end of the
  // stem for the copy to be measured at its scale.
  for (const char* marker : {"@2x", "@3x"}) {
    if (stem.size() > 3 && stem.ends_with(marker)) {
      extension.insert(0, marker);
      stem.resize(stem.size() - 3);
    }
  }
  const std::string suffix = "-" + std::to_string(n) + extension;
  if (suffix.size() >= kMaxNameBytes) return "image-" + std::to_string(n);
  return prefixOfAtMost(stem, kMaxNameBytes - suffix.size()) + suffix;
}

std::string DroppedImageNames::Drop::take(const NSURL& source) {
  const std::string name = safeName(source);
  std::lock_guard lock(gMutex);
  std::string candidate = name;
  auto& reservedNames = reserved();
  for (int n = 2; reservedNames.contains(candidate); ++n) candidate = nameBeside(name, n);
  reservedNames.insert(candidate);
  taken_.insert(candidate);
  return candidate;
}

DroppedImageNames::Drop::~Drop() {
  std::lock_guard lock(gMutex);
  for (const auto& name : taken_) reserved().erase(name);
}
