#pragma once

#include <cstdint>
#include <optional>

#include "platform/dispatch/Clock.h"

namespace rn {

// Timer delays beyond this never come: no clock of this process runs that long, and a wait this
// long still fits the dispatch clock's range however long the machine has been up.
inline constexpr double kLongestTimerDelayMilliseconds = 100.0 * 365.25 * 24 * 3600 * 1000;

// The wait of a timer whose delay JavaScript gave in milliseconds. NaN, negative numbers and zero
// wait nothing; a delay longer than kLongestTimerDelayMilliseconds (Infinity too) never comes and
// answers none.
std::optional<dispatch::Duration> timerDelayFromMilliseconds(double milliseconds);

// The timer id in a number that JavaScript handed back, its fraction dropped as browsers drop it;
// none for anything that cannot be one (NaN, infinities, numbers below 1 or beyond 2^53).
std::optional<std::uint64_t> timerIdFromNumber(double number);

}  // namespace rn
