#include "platform/uikit/UIApplication.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/display/Display.h"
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

std::optional<std::filesystem::path> badgeFile() {
  auto directory = xdg::applicationStateDirectory();
  if (!directory) return std::nullopt;
  return *directory / "badge";
}

long readBadgeNumber() {
  auto path = badgeFile();
  if (!path) return 0;
  std::ifstream file(*path);
  std::string text;
  if (!(file >> text)) return 0;
  long number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// Written to a temporary file that replaces the old one, so a reader never sees half a number.
void writeBadgeNumber(long number) {
  auto path = badgeFile();
  if (!path) return;
  auto temporary = *path;
  temporary += ".tmp-" + std::to_string(getpid());
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << number << '\n';
    if (!file.flush()) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, *path, error);
  if (error) std::filesystem::remove(temporary, error);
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
