#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIResponder.h"

class UIApplicationDelegate;
class UIScene;
class UIWindowScene;

// The application object: one per process, made by UIApplicationMain (or on first use). It owns
// the application's delegate and its connected scenes.
//
// Threads: sharedApplication() and the badge number may be used from any thread; the delegate
// and the scenes from the main thread only.
class UIApplication : public UIResponder {
 public:
  UIApplication() = default;

  // The process's application object; made as a plain UIApplication when UIApplicationMain has
  // not made one yet.
  static std::shared_ptr<UIApplication> sharedApplication();
  // Makes the object the process's application object, unless one exists already; answers the
  // one that is in place afterwards.
  static std::shared_ptr<UIApplication> installSharedApplication(
      std::shared_ptr<UIApplication> application);

  // The delegate, held strongly; none before UIApplicationMain has set one.
  std::shared_ptr<UIApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The number on the application's icon, kept in a file in the application's state directory
  // so that it outlives the process. 0 when it was never set or the file cannot be read; a value
  // that cannot be saved is still answered for the rest of the process.
  long applicationIconBadgeNumber() const;
  void setApplicationIconBadgeNumber(long number);

  // The scenes that the system has connected, in the order they were connected.
  std::vector<std::shared_ptr<UIScene>> connectedScenes() const { return connectedScenes_; }
  void connectScene(std::shared_ptr<UIScene> scene);
  // Disconnecting the main window scene leaves the application without one.
  void disconnectScene(const std::shared_ptr<UIScene>& scene);
  // The connected window scene that new windows join: on a desktop the application has one scene
  // and its windows open in it. None until one is set.
  std::shared_ptr<UIWindowScene> mainWindowScene() const { return mainWindowScene_; }
  // Connects the scene (when it is not connected yet) and makes it the main window scene; none
  // leaves new windows without a scene.
  void setMainWindowScene(std::shared_ptr<UIWindowScene> scene);

  // Whether the desktop has an application set to open the URL (GIO's default handler for its
  // scheme, or for its file's content type). False for none. Any thread.
  bool canOpenURL(const std::shared_ptr<NSURL>& url) const;
  // Hands the URL to that application, on the global queue, and calls the completion there once:
  // with none when the URL was handed over, else with an error that says why
  // (UIApplicationErrorDomain when no application is set for it, GIO's domain and message when the
  // launch failed). Any thread.
  void openURL(const std::shared_ptr<NSURL>& url,
               std::function<void(std::shared_ptr<NSError> error)> completion) const;

 private:
  std::shared_ptr<UIApplicationDelegate> delegate_;
  std::vector<std::shared_ptr<UIScene>> connectedScenes_;
  std::shared_ptr<UIWindowScene> mainWindowScene_;
  mutable std::mutex badgeMutex_;
  mutable std::optional<long> badgeNumber_;  // guarded by badgeMutex_; read from disk once
};
