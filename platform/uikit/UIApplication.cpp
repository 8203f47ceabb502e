#include "platform/uikit/UIApplication.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>

#include "platform/display/Display.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/StateFile.h"
#include "platform/foundation/XDGDirectories.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIWindowScene.h"

namespace {

std::mutex sharedApplicationMutex;
std::shared_ptr<UIApplication>& sharedApplicationSlot() {
  // Never destroyed: the application object lives until the process ends.
  static auto* slot = new std::shared_ptr<UIApplication>();
  return *slot;
}

// A badge number in text is a handful of characters; a larger file is not a badge.
constexpr std::size_t kMaximumBadgeFileBytes = 64;

Result<std::filesystem::path> badgeFile() {
  auto directory = xdg::applicationStateDirectory();
  if (!directory) return directory.failure();
  return *directory / "badge";
}

// 0 when there is no badge on record; a file that cannot be read or holds no number counts as 0
// too, with one log line for what cannot be read.
long readBadgeNumber() {
  auto path = badgeFile();
  if (!path) {
    NSLog("Badge: " + path.reason() + "; the badge reads as 0");
    return 0;
  }
  auto content = state_file::read(*path, kMaximumBadgeFileBytes);
  if (!content) {
    NSLog("Badge: " + content.reason() + "; the badge reads as 0");
    return 0;
  }
  if (!content->has_value()) return 0;
  std::string_view text = **content;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// Replaces the file durably, so a reader never sees half a number and a reset survives a crash.
// A badge that cannot be saved is said once in the log.
void writeBadgeNumber(long number) {
  auto path = badgeFile();
  auto written = path ? state_file::writeDurably(*path, std::to_string(number) + "\n")
                      : Result<void>(path.failure());
  if (!written)
    NSLog("Badge: " + written.reason() + "; the badge " + std::to_string(number) + " is not saved");
}

}  // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
  std::lock_guard lock(sharedApplicationMutex);
  auto& slot = sharedApplicationSlot();
  if (!slot) slot = std::make_shared<UIApplication>();
  return slot;
}

std::shared_ptr<UIApplication> UIApplication::installSharedApplication(
    std::shared_ptr<UIApplication> application) {
  std::lock_guard lock(sharedApplicationMutex);
  auto& slot = sharedApplicationSlot();
  if (!slot) slot = std::move(application);
  if (!slot) slot = std::make_shared<UIApplication>();
  return slot;
}

long UIApplication::applicationIconBadgeNumber() const {
  std::lock_guard lock(badgeMutex_);
  if (!badgeNumber_) badgeNumber_ = readBadgeNumber();
  return *badgeNumber_;
}

void UIApplication::setApplicationIconBadgeNumber(long number) {
  std::lock_guard lock(badgeMutex_);
  badgeNumber_ = number;
  writeBadgeNumber(number);
}

void UIApplication::connectScene(std::shared_ptr<UIScene> scene) {
  if (!scene || std::ranges::find(connectedScenes_, scene) != connectedScenes_.end()) return;
  connectedScenes_.push_back(scene);
  if (auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene)) {
    display::currentDisplay().sceneDidConnect(windowScene);
  }
}

void UIApplication::disconnectScene(const std::shared_ptr<UIScene>& scene) {
  if (!scene || std::ranges::find(connectedScenes_, scene) == connectedScenes_.end()) return;
  std::erase(connectedScenes_, scene);
  if (scene == mainWindowScene_) mainWindowScene_.reset();
  if (auto windowScene = std::dynamic_pointer_cast<UIWindowScene>(scene)) {
    display::currentDisplay().sceneDidDisconnect(*windowScene);
  }
}

void UIApplication::setMainWindowScene(std::shared_ptr<UIWindowScene> scene) {
  connectScene(scene);
  mainWindowScene_ = std::move(scene);
}
