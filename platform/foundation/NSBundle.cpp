/*
 * Finds the main bundle and its resources on disk. mainBundle answers a bundle for the test path
 * when one is set, else one for the executable's directory, found once and kept; URLForResource
 * builds paths under resourcePath() and checks them against the file system on every call.
 */
#include "platform/foundation/NSBundle.h"

#include <filesystem>
#include <mutex>

#include "platform/foundation/NoDestructor.h"

namespace {

// Never destroyed, as the main bundle itself: any thread may ask for it while the process ends.
std::mutex testPathMutex;
NoDestructor<std::string> testBundlePath;  // guarded by testPathMutex

std::string executableDirectory() {
  std::error_code error;
  // Reads the /proc link to the running executable; if that fails, the bundle falls back to the
  // current directory ".".
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : executable.parent_path().string();
}

}  // namespace

NSBundle::NSBundle(std::string bundlePath) : bundlePath_(std::move(bundlePath)) {}

std::shared_ptr<NSBundle> NSBundle::mainBundle() {
  {
    std::lock_guard lock(testPathMutex);
    // A test path gives a new bundle object on each call, so a later reset takes effect at once.
    if (!testBundlePath->empty()) return std::make_shared<NSBundle>(*testBundlePath);
  }
  static const NoDestructor<std::shared_ptr<NSBundle>> bundle(
      std::make_shared<NSBundle>(executableDirectory()));
  return *bundle;
}

void NSBundle::setMainBundlePathForTesting(std::string bundlePath) {
  std::lock_guard lock(testPathMutex);
  *testBundlePath = std::move(bundlePath);
}

std::shared_ptr<NSURL> NSBundle::URLForResource(std::string_view name,
                                                std::string_view extension) const {
  // A '/' in either part is refused, so the result only ever names an entry directly inside
  // Resources.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      extension.find('/') != std::string_view::npos) {
    return nullptr;
  }
  std::string path = resourcePath() + "/" + std::string(name);
  if (!extension.empty()) path += "." + std::string(extension);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  return NSURL::fileURLWithPath(std::filesystem::absolute(path, error).lexically_normal().string());
}
