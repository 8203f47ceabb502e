/*
 * Supplies the JavaScript prelude that builds the standard timer globals on the native hooks
 * setTimer, setImmediate, requestFrame, clearTimer and now. The outer block keeps the helper
 * constants out of the global scope. Each global is writable and configurable but, by
 * defineProperty's default, not enumerable. Extra arguments to setTimeout, setInterval and
 * setImmediate are bound when the timer is scheduled. queueMicrotask hands a thrown error to
 * report rather than rejecting its promise, and performance is defined only when no object is
 * already there.
 */
#include "runtime/engine/PreludeParts.h"

namespace rn {

// Returns a view of a string literal, so the text lives for the whole program and is never copied.
std::string_view timersPreludeSource() {
  return R"JS(
  {
    const expectFunction = (name, callback) => {
      if (typeof callback !== 'function') throw new TypeError(name + ' expects a function');
    };
    const withArguments = (callback, rest) =>
      rest.length === 0 ? () => callback() : () => callback(...rest);
    const define = (name, value) => {
      Object.defineProperty(global, name, { value: value, writable: true, configurable: true });
    };

    define('global', global);
    define('setTimeout', function setTimeout(callback, delay, ...rest) {
      expectFunction('setTimeout', callback);
      return native.setTimer(withArguments(callback, rest), Number(delay), false);
    });
    define('setInterval', function setInterval(callback, delay, ...rest) {
      expectFunction('setInterval', callback);
      return native.setTimer(withArguments(callback, rest), Number(delay), true);
    });
    define('setImmediate', function setImmediate(callback, ...rest) {
      expectFunction('setImmediate', callback);
      return native.setImmediate(withArguments(callback, rest));
    });
    define('requestAnimationFrame', function requestAnimationFrame(callback) {
      expectFunction('requestAnimationFrame', callback);
      return native.requestFrame((timestamp) => callback(timestamp));
    });
    // Every kind shares one set of ids, so any of these clears any timer (as browsers let
    // clearTimeout clear an interval); anything that is not an id is ignored.
    const clear = (id) => { if (typeof id === 'number') native.clearTimer(id); };
    for (const name of ['clearTimeout', 'clearInterval', 'clearImmediate', 'cancelAnimationFrame']) {
      define(name, clear);
    }
    define('queueMicrotask', function queueMicrotask(callback) {
      expectFunction('queueMicrotask', callback);
      Promise.resolve().then(() => {
        try { callback(); } catch (error) { report(error); }
      });
    });
    if (typeof global.performance !== 'object' || global.performance === null) {
      define('performance', { now: () => native.now() });
    }
  }
)JS";
}

}  // namespace rn
