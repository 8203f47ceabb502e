/*
 * Keeps the process-wide list of registered module classes behind a mutex. It also turns
 * promise-callback arguments into callable functions, returning a no-op when the argument is
 * missing or of another type.
 */
#include "runtime/RCTBridgeModule.h"

#include <mutex>

namespace {

struct ModuleList {
  std::mutex mutex;
  std::vector<Class> classes;
};

ModuleList& moduleList() {
  // Allocated once and never deleted, so registrations made during static initialisation find it
  // ready, and it is never torn down at exit.
  static ModuleList* list = new ModuleList();
  return *list;
}

}  // namespace

void RCTRegisterModule(const Class& moduleClass) {
  // An empty class is not added.
  if (!moduleClass) return;
  auto& list = moduleList();
  std::lock_guard lock(list.mutex);
  list.classes.push_back(moduleClass);
}

std::vector<Class> RCTGetModuleClasses() {
  auto& list = moduleList();
  std::lock_guard lock(list.mutex);
  // Returns a copy taken under the lock, so callers iterate without holding it.
  return list.classes;
}

RCTPromiseResolveBlock RCTResolveArgument(std::span<const Id> arguments, std::size_t index) {
  // An out-of-range index or an object of another type yields the no-op below.
  auto block = index < arguments.size()
                   ? std::dynamic_pointer_cast<RCTPromiseResolveBlockObject>(arguments[index])
                   : nullptr;
  if (block) return block->function();
  return [](Id) {};
}

RCTPromiseRejectBlock RCTRejectArgument(std::span<const Id> arguments, std::size_t index) {
  auto block = index < arguments.size()
                   ? std::dynamic_pointer_cast<RCTPromiseRejectBlockObject>(arguments[index])
                   : nullptr;
  if (block) return block->function();
  return [](const std::string&, const std::string&, const std::shared_ptr<NSError>&) {};
}
