#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/JavaScriptRuntimeTest.h"

namespace talvorin::test {

// A runtime fixture whose tests move the mock clock and watch what the JavaScript thread does
// at each moment. Scripts log what happens as "event ..." lines.
class JavaScriptClockTest : public JavaScriptRuntimeTest {
 protected:
  // Lets the JavaScript thread run everything that is due now: a zero-delay timer set after the
  // clock moved runs after every timer that was due by then, and after frames the main queue
  // has already handed over.
  void settle() {
    const std::string marker = "settled " + std::to_string(++settles_) + ".";
    ASSERT_TRUE(run("setTimeout(() => console.log('" + marker + "'), 0);", marker));
  }
  // Lets what is due now finish, then moves the clock a millisecond at a time, running the main
  // queue and then the JavaScript thread at each step.
  void advance(std::chrono::milliseconds total) {
    settle();
    for (std::chrono::milliseconds moved{0}; moved < total; moved += std::chrono::milliseconds(1)) {
      environment_.fastForwardBy(std::chrono::milliseconds(1));
      settle();
    }
  }
  // The "event ..." lines logged so far, from "event" on.
  std::vector<std::string> events() const {
    std::vector<std::string> found;
    for (const auto& text : capture_.texts(console::Stream::standardError)) {
      if (auto at = text.find("event "); at != std::string::npos) found.push_back(text.substr(at));
    }
    return found;
  }

 private:
  int settles_ = 0;
};

}  // namespace talvorin::test
