#pragma once

#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScene.h"

namespace talvorin::test {

// Leaves the process's application object as a fresh process has it: no delegate, no scenes.
inline void resetSharedApplication() {
  auto application = UIApplication::sharedApplication();
  for (const auto& scene : application->connectedScenes()) application->disconnectScene(scene);
  application->setMainWindowScene(nullptr);
  application->setDelegate(nullptr);
}

}  // namespace talvorin::test
