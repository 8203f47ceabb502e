#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIView.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTComponent.h"

// Modules registered for the runtime tests, as an application registers its own at load time.
namespace talvorin::test {

// What the test modules saw, in order, with the thread each call ran on.
struct ModuleCall {
  std::string text;
  std::thread::id thread;
  bool onMainThread;
};

class ModuleRecorder {
 public:
  static ModuleRecorder& shared();
  void record(std::string text);
  std::vector<ModuleCall> calls() const;
  std::vector<std::string> texts() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<ModuleCall> calls_;
};

// "TestEchoModule": a module answering through promises and recording plain calls.
class TestEchoModule : public NSObject {
 public:
  static std::atomic<int> instancesMade;
  TestEchoModule();
};

// The instances made of "TestTurboModule", which brings its own binding ("ping").
extern std::atomic<int> gTestTurboModuleInstances;

// "TestMainModule": asks for its set-up on the main queue.
class TestMainModule : public NSObject {
 public:
  static std::atomic<int> instancesMade;
  static std::atomic<bool> madeOnMainThread;
  TestMainModule();
};

// "TestPanel": a view with one event property, onPoke, made by "TestPanelManager".
class TestPanel : public UIView {
 public:
  RCTBubblingEventBlock onPoke;
  int setterCalls = 0;
};

// Ensures the test classes are registered (they register at load time; this keeps the linker
// from dropping them).
void registerTestModules();

}  // namespace talvorin::test
