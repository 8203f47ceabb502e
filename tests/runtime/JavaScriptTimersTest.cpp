/*
 * Tests the JavaScript timer functions against the mock clock through the clock fixture: each
 * script logs "event ... at N", where N is milliseconds since the script ran, the test advances
 * the clock a millisecond at a time, and events() collects the lines in order. The tests cover the
 * order of microtasks, immediates, timeouts and intervals, the reading of odd delays and ids, type
 * errors for non-functions, and animation frames paced by the clock or by a frame source the test
 * drives by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/engine/FrameSource.h"
#include "tests/runtime/JavaScriptClock.h"

namespace talvorin::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each script starts with `at(what)`, which logs the event and the milliseconds since the script
// ran.
constexpr const char* kAt =
    "var t0 = performance.now();"
    "var at = (what) => console.log('event ' + what + ' at ' + (performance.now() - t0));";

class JavaScriptTimersTest : public JavaScriptClockTest {};

// The expected order shows the microtask before the immediate, a zero-delay interval firing at
// each millisecond step until cleared after two runs, the cleared timeout and immediate never
// running, extra setTimeout arguments passed to the callback, and the 20 ms interval stopping
// after its third run at 60.
TEST_F(JavaScriptTimersTest, EachKindRunsAtItsTimeOnTheJavaScriptThread) {
  ASSERT_TRUE(run(std::string(kAt) + R"JS(
    setTimeout(() => at('timeout'), 50);
    let ticks = 0;
    const interval = setInterval(() => { at('interval'); if (++ticks === 3) clearInterval(interval); }, 20);
    let fastTicks = 0;
    const fast = setInterval(() => { at('fast interval'); if (++fastTicks === 2) clearTimeout(fast); }, 0);
    setImmediate(() => at('immediate'));
    queueMicrotask(() => at('microtask'));
    clearTimeout(setTimeout(() => at('cleared timeout'), 30));
    clearImmediate(setImmediate(() => at('cleared immediate')));
    setTimeout((a, b) => at('arguments ' + a + b), 5, 'x', 'y');
    console.log('armed');
  )JS",
                  "armed"));
  advance(100ms);
  EXPECT_THAT(
      events(),
      ElementsAre("event microtask at 0", "event immediate at 0", "event fast interval at 1",
                  "event fast interval at 2", "event arguments xy at 5", "event interval at 20",
                  "event interval at 40", "event timeout at 50", "event interval at 60"));
}

// Missing, null, NaN and negative delays act as 0, a numeric string is read as its number, a
// fraction is rounded up (2.5 fires at 3), and infinite or huge delays never fire, not even after
// a wrap.
TEST_F(JavaScriptTimersTest, DelaysAreReadSoundlyAndAHugeOneNeverFiresEarly) {
  struct Case {
    const char* delay;
    const char* firesAt;  // null: never
  } cases[] = {
      {"undefined", "0"},   {"null", "0"},        {"NaN", "0"},       {"-5", "0"},
      {"-Infinity", "0"},   {"\"7\"", "7"},       {"2.5", "3"},       {"Infinity", nullptr},
      {"9.22e12", nullptr}, {"2 ** 53", nullptr}, {"1e300", nullptr},
  };
  std::string script = kAt;
  for (const Case& c : cases) {
    // Each delay gets both a timeout and an interval, with labels that name the delay so their
    // lines can be counted apart.
    script += std::string("setTimeout(() => at('delay ") + c.delay + "'), " + c.delay + ");";
    script += std::string("setInterval(() => at('every ") + c.delay + "'), " + c.delay + ");";
  }
  ASSERT_TRUE(run(script + "console.log('armed');", "armed"));
  // Ten milliseconds cover the largest delay that fires, 7.
  advance(10ms);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    const std::string timeout = std::string("event delay ") + c.delay + " at ";
    const std::string interval = std::string("event every ") + c.delay + " at ";
    if (c.firesAt != nullptr) {
      EXPECT_EQ(capture_.count(timeout + c.firesAt), 1u);
      // An interval may fire more than once within the 10 ms, so only "at least one" is required.
      EXPECT_GE(capture_.count(interval), 1u);
    } else {
      EXPECT_EQ(capture_.count(timeout), 0u);
      EXPECT_EQ(capture_.count(interval), 0u);
    }
  }
  // A month later the timers that never come still have not fired.
  environment_.fastForwardBy(std::chrono::hours(24 * 30));
  // Runs whatever has fallen due during the jump before counting.
  settle();
  for (const Case& c : cases) {
    if (c.firesAt == nullptr) {
      // Counted by prefix, so a firing at any time after the month would still be caught.
      EXPECT_EQ(capture_.count(std::string("event delay ") + c.delay), 0u);
    }
  }
}

// None of these clears the kept timer, not even the array holding its id or the string '1', which
// a numeric conversion could turn into an id.
TEST_F(JavaScriptTimersTest, ClearingWithSomethingThatIsNotATimerIdClearsNothing) {
  ASSERT_TRUE(run(std::string(kAt) + R"JS(
    const kept = setTimeout(() => at('kept'), 5);
    for (const id of [NaN, Infinity, -Infinity, -1, 0, 0.5, 1e300, 2 ** 64, 2 ** 53 + 2, '1',
                      null, undefined, {}, [kept], Symbol('id')]) {
      clearTimeout(id); clearInterval(id); clearImmediate(id); cancelAnimationFrame(id);
    }
    console.log('cleared');
  )JS",
                  "cleared"));
  advance(5ms);
  EXPECT_THAT(events(), ElementsAre("event kept at 5"));
}

// A string of code is refused like any other non-function; each message names the function that
// was called.
TEST_F(JavaScriptTimersTest, SchedulingSomethingThatIsNotAFunctionIsATypeError) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"setTimeout('code', 1)", "TypeError: setTimeout expects a function"},
      {"setInterval(null, 1)", "TypeError: setInterval expects a function"},
      {"setImmediate(1)", "TypeError: setImmediate expects a function"},
      {"requestAnimationFrame({})", "TypeError: requestAnimationFrame expects a function"},
      {"queueMicrotask()", "TypeError: queueMicrotask expects a function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(run(std::string("try { ") + c.call + "; console.log('no error'); }" +
                        " catch (e) { console.log('threw ' + e); }",
                    std::string("threw ") + c.message));
  }
  EXPECT_EQ(capture_.count("no error"), 0u);
}

// Microtasks and promise jobs run in the order they were queued, right after the script; a
// throwing microtask is reported without stopping the ones after it, and the immediate runs before
// the zero-delay timeout.
TEST_F(JavaScriptTimersTest, MicrotasksRunInOrderBeforeOtherWorkAndAThrowIsReported) {
  ASSERT_TRUE(run(std::string(kAt) + R"JS(
    setTimeout(() => at('timeout'), 0);
    setImmediate(() => at('immediate'));
    queueMicrotask(() => at('first microtask'));
    queueMicrotask(() => { throw new Error('from a microtask'); });
    Promise.resolve().then(() => at('promise job'));
    queueMicrotask(() => at('last microtask'));
    at('script');
  )JS",
                  "event script"));
  settle();
  EXPECT_THAT(events(), ElementsAre("event script at 0", "event first microtask at 0",
                                    "event promise job at 0", "event last microtask at 0",
                                    "event immediate at 0", "event timeout at 0"));
  EXPECT_EQ(capture_.count("Uncaught JavaScript exception: Error: from a microtask"), 1u);
}

TEST_F(JavaScriptTimersTest, GlobalIsTheGlobalObject) {
  EXPECT_TRUE(run("console.log('global is', global === globalThis, typeof global.setInterval);",
                  "global is true function"));
}

// Without a display the frames come from the clock at 1000/60 ms apart, printed as 16.667; two
// requests made before the same frame get the same timestamp, and a cancelled request never runs.
TEST_F(JavaScriptTimersTest, WithoutADisplayFramesComeAtSixtyHertz) {
  ASSERT_TRUE(run(R"JS(
    const frames = [];
    const step = (timestamp) => {
      frames.push(timestamp);
      if (frames.length < 4) { requestAnimationFrame(step); return; }
      const gaps = frames.slice(1).map((t, i) => (t - frames[i]).toFixed(3));
      console.log('event frame gaps ' + gaps.join(' '));
    };
    requestAnimationFrame(step);
    let shared = null;
    for (let i = 0; i < 2; ++i) {
      requestAnimationFrame((t) => {
        if (shared === null) shared = t; else console.log('event one frame shared ' + (shared === t));
      });
    }
    cancelAnimationFrame(requestAnimationFrame(() => console.log('event cancelled frame')));
    console.log('armed');
  )JS",
                  "armed"));
  // 70 ms is enough for the four frames that the step callback chains.
  advance(70ms);
  EXPECT_THAT(events(),
              ElementsAre("event one frame shared true", "event frame gaps 16.667 16.667 16.667"));
}

// A frame source that delivers frames when the test says, as a display would.
class ManualFrameSource final : public rn::FrameSource {
 public:
  // Locked because a request can come from the JavaScript thread while the test thread delivers or
  // counts.
  void requestFrame(FrameCallback onFrame) override {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(onFrame));
  }
  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  // The list is swapped out under the lock and called outside it, so a callback that asks for
  // another frame adds to the fresh list and waits for the next delivery instead of deadlocking.
  void deliver(dispatch::TimePoint frameTime) {
    std::vector<FrameCallback> due;
    {
      std::lock_guard lock(mutex_);
      due.swap(requests_);
    }
    for (auto& onFrame : due) onFrame(frameTime);
  }

 private:
  std::mutex mutex_;
  std::vector<FrameCallback> requests_;
};

// Once this source is set, the clock delivers no frames: after 50 ms one request is still pending,
// and the frame time handed over comes out as 300, the 50 ms already advanced plus the 250 added.
TEST_F(JavaScriptTimersTest, ADisplayCanPaceFramesInsteadOfTheClock) {
  auto source = std::make_shared<ManualFrameSource>();
  instance().executor()->setFrameSource(source);
  ASSERT_TRUE(
      run("requestAnimationFrame((t) => console.log('event frame at ' + t));"
          "console.log('asked');",
          "asked"));
  advance(50ms);
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(source->pending(), 1u);
  source->deliver(environment_.clock().now() + 250ms);
  settle();
  EXPECT_THAT(events(), ElementsAre("event frame at 300"));
}

}  // namespace
}  // namespace talvorin::test
