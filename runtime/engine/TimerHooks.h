#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <memory>

#include "runtime/engine/JSExecutor.h"

namespace rn {

// Adds the prelude's native timer functions to its hooks object (JavaScript thread):
//   setTimer(callback, delay, repeats) -> id    setImmediate(callback) -> id
//   requestFrame(callback) -> id                 clearTimer(id)
//   now() -> milliseconds since the runtime started, on the dispatch clock
// A callback that is not a function is a TypeError; an id that names no timer is ignored. The
// hooks hold the executor weakly.
void addTimerHooks(JSContextRef context, JSObjectRef hooks, std::weak_ptr<JSExecutor> executor);

}  // namespace rn
