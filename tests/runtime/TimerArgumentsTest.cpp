/*
 * Table-driven checks of the two conversions for JS timer numbers: a delay in milliseconds to a
 * wait, or to no wait at all, and a number to a timer id.
 */
#include "runtime/engine/TimerArguments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace talvorin::test {
namespace {

using namespace std::chrono_literals;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TimerArgumentsTest, DelaysBecomeWaitsOrNever) {
  struct Case {
    double milliseconds;
    // NaN, negative values and negative zero all become a zero wait, and 0.25 keeps its
    // sub-millisecond part as 250 µs. Any delay above kLongestTimerDelayMilliseconds, even by one
    // ulp, gives nullopt.
    std::optional<dispatch::Duration> wait;
  } cases[] = {
      {kNaN, 0ns},
      {-kInfinity, 0ns},
      {-5, 0ns},
      {-0.0, 0ns},
      {0, 0ns},
      {0.25, 250us},
      {1000, 1s},
      {2147483648.0, 2147483648ms},
      {rn::kLongestTimerDelayMilliseconds,
       std::chrono::duration_cast<dispatch::Duration>(
           std::chrono::duration<double, std::milli>(rn::kLongestTimerDelayMilliseconds))},
      {std::nextafter(rn::kLongestTimerDelayMilliseconds, kInfinity), std::nullopt},
      {9.22e12, std::nullopt},
      {1e300, std::nullopt},
      {kInfinity, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(rn::timerDelayFromMilliseconds(c.milliseconds), c.wait);
  }
}

// Fractions are truncated, so 7.9 names timer 7 and 0.5 becomes 0, which is rejected.
// 9007199254740992 is accepted, while the next double above it, 9007199254740994, is rejected, as
// are 2^64 and larger values.
TEST(TimerArgumentsTest, OnlyWholeNumbersInRangeNameATimer) {
  struct Case {
    double number;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {kNaN, std::nullopt},
      {kInfinity, std::nullopt},
      {-kInfinity, std::nullopt},
      {-1, std::nullopt},
      {0, std::nullopt},
      {0.5, std::nullopt},
      {1, 1},
      {7.9, 7},
      {9007199254740992.0, 9007199254740992ull},
      {9007199254740994.0, std::nullopt},
      {18446744073709551616.0, std::nullopt},
      {1e300, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(rn::timerIdFromNumber(c.number), c.id);
  }
}

}  // namespace
}  // namespace talvorin::test
