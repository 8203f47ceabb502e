// The generated classes, known by name so that the runtime and the command line can ask them.
// The tables are immutable, so handing them out as plain objects changes nothing.
#include "generated/RCTAppDependencyProvider.h"
#include "generated/RCTModuleProviders.h"
#include "generated/RCTModulesConformingToProtocolsProvider.h"
#include "generated/RCTThirdPartyComponentsProvider.h"
#include "generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"

namespace {

// Removes const from a generated table's shared pointer so that it can be returned as an Id. The
// result still points at the same table object and shares its ownership with the stored pointer.
template <class T>
Id asObject(const std::shared_ptr<const T>& table) {
  return std::const_pointer_cast<T>(table);
}

}  // namespace

// Registers five generated classes by name through ObjCClassBuilder. Each class method is a lambda
// that calls the static accessor only when it is invoked, so a table built under a run-once token
// is made at its first query, not during registration.
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerGeneratedClasses) {
  // Registered with no class methods, because its six queries are instance methods declared in its
  // header.
  ObjCClassBuilder<RCTAppDependencyProvider>("RCTAppDependencyProvider").registerClass();
  ObjCClassBuilder<RCTModuleProviders>("RCTModuleProviders")
      .classMethod("moduleProviders",
                   [] { return asObject(RCTModuleProviders::moduleProviders()); })
      .registerClass();
  // Gets three class methods, one for each list, and each answers that list's shared object.
  ObjCClassBuilder<RCTModulesConformingToProtocolsProvider>(
      "RCTModulesConformingToProtocolsProvider")
      .classMethod(
          "imageURLLoaderClassNames",
          [] {
            return asObject(RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames());
          })
      .classMethod(
          "imageDataDecoderClassNames",
          [] {
            return asObject(RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames());
          })
      .classMethod(
          "URLRequestHandlerClassNames",
          [] {
            return asObject(RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames());
          })
      .registerClass();
  ObjCClassBuilder<RCTThirdPartyComponentsProvider>("RCTThirdPartyComponentsProvider")
      .classMethod(
          "thirdPartyFabricComponents",
          [] { return asObject(RCTThirdPartyComponentsProvider::thirdPartyFabricComponents()); })
      .registerClass();
  // This list is already made by a static initialiser, so its accessor just returns the stored
  // pointer.
  ObjCClassBuilder<RCTUnstableModulesRequiringMainQueueSetupProvider>(
      "RCTUnstableModulesRequiringMainQueueSetupProvider")
      .classMethod(
          "modules",
          [] { return asObject(RCTUnstableModulesRequiringMainQueueSetupProvider::modules()); })
      .registerClass();
}
