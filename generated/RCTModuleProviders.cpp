#include "generated/RCTModuleProviders.h"

#include <array>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ObjCClass.h"
#include "runtime/RCTLog.h"

namespace {

// This application brings no module provider of its own.
constexpr std::array<RCTModuleProviders::SourceEntry, 0> kModuleProviderSource{};

// The error log names the generated source and the lines of its two checks.
constexpr std::string_view kSourceFileName = "RCTModuleProviders";
constexpr int kClassMissingLine = 32;
constexpr int kNotAProviderLine = 38;

}  // namespace

std::span<const RCTModuleProviders::SourceEntry> RCTModuleProviders::source() {
  return kModuleProviderSource;
}

std::shared_ptr<NSDictionary> RCTModuleProviders::buildModuleProviders(
    std::span<const SourceEntry> source) {
  NSDictionary::Storage providers;
  for (const SourceEntry& entry : source) {
    const Class cls = NSClassFromString(entry.className);
    if (!cls) {
      RCTLogNativeInternal(RCTLogLevel::Error, kSourceFileName, kClassMissingLine,
                           "Module provider %@ cannot be found in the runtime", {entry.className});
      continue;
    }
    // The runtime only ever sends getTurboModule:, so answering it is what makes a provider,
    // whatever the class declares.
    Id instance = cls->newInstance();
    if (instance && instance->respondsToSelector("getTurboModule:")) {
      providers.insert_or_assign(std::string(entry.moduleName), std::move(instance));
    } else {
      RCTLogNativeInternal(RCTLogLevel::Error, kSourceFileName, kNotAProviderLine,
                           "Module provider %@ does not conform to RCTModuleProvider",
                           {entry.className});
    }
  }
  return NSDictionary::make(std::move(providers));
}

std::shared_ptr<const NSDictionary> RCTModuleProviders::moduleProviders() {
  // Never destroyed: the JavaScript thread may look modules up while the process ends.
  static dispatch_once_t onceToken;
  static NoDestructor<std::shared_ptr<const NSDictionary>> table;
  dispatch_once(&onceToken, [] { *table = buildModuleProviders(source()); });
  return *table;
}
