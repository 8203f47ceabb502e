#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Console.h"
#include "runtime/RCTInstance.h"
#include "tests/support/TaskEnvironment.h"

namespace talvorin::test {

// A fixture with one runtime instance (made on first use) and console capture: runs script text
// and serves the main queue until a log line holds the awaited fragment. On a timeout it reports
// everything that was logged.
class JavaScriptRuntimeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    instance_.reset();
    environment_.runUntilIdle();
  }

  rn::RCTInstance& instance() {
    if (!instance_) instance_ = rn::RCTInstance::create(nullptr);
    return *instance_;
  }
  bool run(const std::string& script, const std::string& until) {
    instance().evaluateScript(script, "/bundle/test.js");
    return waitForLog(until);
  }
  bool waitForLog(const std::string& fragment) {
    if (environment_.runUntil([&] { return capture_.count(fragment) > 0; })) return true;
    for (const auto& line : capture_.lines()) ADD_FAILURE() << "logged: " << line.text;
    return false;
  }

  TaskEnvironment environment_;
  console::Capture capture_;
  std::shared_ptr<rn::RCTInstance> instance_;
};

}  // namespace talvorin::test
