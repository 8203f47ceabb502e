#pragma once

#include <string_view>

namespace rn {

// Parts of the prelude (Prelude.h), each a block of statements that runs inside the prelude's
// function, where `global`, `native` and `report` (which logs an uncaught error) are in scope.

// console: log, info, debug, warn, error, trace and assert, formatting as JavaScript developers
// expect (format directives, strings as they are, other values inspected).
std::string_view consolePreludeSource();
// setTimeout/setInterval/setImmediate and their clear functions, queueMicrotask,
// requestAnimationFrame/cancelAnimationFrame, performance.now, and `global`.
std::string_view timersPreludeSource();

}  // namespace rn
