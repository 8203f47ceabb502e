#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSObject.h"

// The module-provider table: module name to the object that provides the module's binding (an
// object that answers getTurboModule:). Made once, at the first query, from the module-provider
// source fixed when the application is built; never changed afterwards.
class RCTModuleProviders final : public NSObject {
 public:
  struct SourceEntry {
    std::string_view moduleName;
    std::string_view className;  // the class whose instance provides the module
  };

  // The table. Safe from any thread: concurrent first callers wait until it is made, and every
  // call answers the identical object.
  static std::shared_ptr<const NSDictionary> moduleProviders();

  // Builds a table from a source: one instance per entry whose class exists and whose instance
  // answers getTurboModule:. Every other entry is left out and reported through the runtime's
  // error log on the calling thread. Never fails.
  static std::shared_ptr<NSDictionary> buildModuleProviders(std::span<const SourceEntry> source);

  // The source of this application's table (empty).
  static std::span<const SourceEntry> source();
};
