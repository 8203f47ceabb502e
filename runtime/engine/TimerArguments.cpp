#include "runtime/engine/TimerArguments.h"

namespace rn {

std::optional<dispatch::Duration> timerDelayFromMilliseconds(double milliseconds) {
  if (!(milliseconds > 0)) return dispatch::Duration(0);  // NaN fails every comparison
  if (!(milliseconds <= kLongestTimerDelayMilliseconds)) return std::nullopt;
  // In range by the check above: at most about 3.2e18 nanoseconds.
  return dispatch::Duration(static_cast<dispatch::Duration::rep>(milliseconds * 1e6));
}

std::optional<std::uint64_t> timerIdFromNumber(double number) {
  constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53
  if (!(number >= 1 && number <= kLargestExactInteger)) return std::nullopt;
  return static_cast<std::uint64_t>(number);  // in range: truncates, as browsers read an id
}

}  // namespace rn
