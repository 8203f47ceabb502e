// NSBundle's Info resource: the bundle's own description (its name, the reasons it gives for the
// permissions it asks for), kept as a JSON object beside the other resources.
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"

std::shared_ptr<NSObject> NSBundle::objectForInfoDictionaryKey(std::string_view key) const {
  auto url = URLForResource("Info", "json");
  if (!url) return nullptr;
  std::ifstream file(url->path());
  if (!file) return nullptr;
  // No exceptions: a damaged resource reads as one without the key.
  const auto info = nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
  if (!info.is_object()) return nullptr;
  const auto value = info.find(key);
  if (value == info.end() || !value->is_string()) return nullptr;
  return NSString::make(value->get<std::string>());
}
