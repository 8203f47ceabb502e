/*
 * Supplies the JavaScript source that installs a console object on global. Its log, info and debug
 * methods write at level 0, warn at 1 and error at 2, each formatting its arguments into one line
 * passed to native.log. The script therefore needs global and native in scope where it is
 * evaluated. For example, console.log('%d items', '3') writes "3 items", and console.log({a: [1,
 * [2, [3, [4]]]]}) writes "{ a: [ 1, [ 2, [Array] ] ] }", because the innermost array sits at
 * depth 3, past kDepth. Strings print bare at the top level and quoted inside structures.
 */
#include "runtime/engine/PreludeParts.h"

namespace rn {

// Values are inspected to a bounded depth and length, so that logging a large or cyclic structure
// costs little and never loops: nesting below kDepth shows as [Object]/[Array], collections show
// their first kItems entries, one line shows at most kBudget entries in all, and strings inside
// structures are cut at kStringLength characters. Getters are named, never called.
std::string_view consolePreludeSource() {
  // The script is one block, so its const helpers stay local and only console escapes, through
  // defineProperty. That property is writable and configurable but not enumerable. The view refers
  // to a string literal, so it stays valid for the whole run.
  return R"JS(
  {
    const kDepth = 2, kItems = 100, kBudget = 1000, kStringLength = 10000;
    const identifier = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

    const quote = (text) => {
      if (text.length > kStringLength) {
        return quote(text.slice(0, kStringLength)) + '... ' + (text.length - kStringLength) +
          ' more characters';
      }
      const escaped = text.replace(/[\\'\n\r\t\u0000-\u001f]/g, (c) => {
        switch (c) {
          case '\\': return '\\\\';
          case '\'': return '\\\'';
          case '\n': return '\\n';
          case '\r': return '\\r';
          case '\t': return '\\t';
          default: return '\\x' + c.charCodeAt(0).toString(16).padStart(2, '0');
        }
      });
      return '\'' + escaped + '\'';
    };
    const numberText = (n) => (Object.is(n, -0) ? '-0' : String(n));
    const keyText = (key) => (typeof key === 'symbol' ? '[' + String(key) + ']'
      : identifier.test(key) ? key : quote(key));
    const constructorName = (value) => {
      try {
        const prototype = Object.getPrototypeOf(value);
        if (prototype === null) return null;
        const constructor = prototype.constructor;
        return typeof constructor === 'function' && typeof constructor.name === 'string'
          ? constructor.name : '';
      } catch (e) {
        return '';
      }
    };
    const errorText = (error) => {
      let text;
      try { text = String(error); } catch (e) { text = '[Error]'; }
      const stack = typeof error.stack === 'string' ? error.stack.trim() : '';
      if (stack === '') return text;
      return text + '\n' + stack.split('\n').map((frame) => '    at ' + frame).join('\n');
    };
    const functionText = (fn) => {
      let source = '';
      try { source = Function.prototype.toString.call(fn); } catch (e) { /* a proxy */ }
      const name = typeof fn.name === 'string' && fn.name !== '' ? fn.name : '';
      if (source.startsWith('class')) return '[class ' + (name || '(anonymous)') + ']';
      return '[Function: ' + (name || '(anonymous)') + ']';
    };

    // One line for any value. `seen` holds the objects being inspected (to mark cycles); `state`
    // counts the entries shown so far against kBudget.
    const inspect = (value, depth, seen, state) => {
      switch (typeof value) {
        case 'string': return depth === 0 ? value : quote(value);
        case 'number': return numberText(value);
        case 'bigint': return String(value) + 'n';
        case 'undefined': return 'undefined';
        case 'boolean': return String(value);
        case 'symbol': return String(value);
        case 'function': return functionText(value);
      }
      if (value === null) return 'null';
      try {
        return inspectObject(value, depth, seen, state);
      } catch (e) {
        return '[object that cannot be inspected]';
      }
    };

    const inspectObject = (value, depth, seen, state) => {
      if (value instanceof Error) return depth === 0 ? errorText(value) : '[' + String(value) + ']';
      if (value instanceof Date) {
        return isNaN(value.getTime()) ? 'Invalid Date' : value.toISOString();
      }
      if (value instanceof RegExp) return String(value);
      if (value instanceof Number) return '[Number: ' + numberText(value.valueOf()) + ']';
      if (value instanceof String) return '[String: ' + quote(value.valueOf()) + ']';
      if (value instanceof Boolean) return '[Boolean: ' + value.valueOf() + ']';
      if (value instanceof Promise) return 'Promise {}';
      if (seen.includes(value)) return '[Circular]';

      const name = constructorName(value);
      const isArray = Array.isArray(value);
      const isTyped = ArrayBuffer.isView(value) && !(value instanceof DataView);
      const isMap = value instanceof Map;
      const isSet = value instanceof Set;
      let prefix = '';
      if (isArray) prefix = name === 'Array' ? '' : name + '(' + value.length + ') ';
      else if (isTyped) prefix = name + '(' + value.length + ') ';
      else if (isMap || isSet) prefix = name + '(' + value.size + ') ';
      else if (name === null) prefix = '[Object: null prototype] ';
      else if (name !== 'Object') prefix = (name || 'Object') + ' ';
      const [open, close] = isArray || isTyped ? ['[', ']'] : ['{', '}'];

      if (depth > kDepth) {
        return isArray ? '[Array]' : '[' + (name || 'Object') + ']';
      }
      const entries = [];
      let left = 0;  // entries not shown
      const add = (makeEntry) => {
        if (entries.length >= kItems || state.shown >= kBudget) { ++left; return; }
        ++state.shown;
        entries.push(makeEntry());
      };
      const inner = (item) => inspect(item, depth + 1, seen, state);

      seen.push(value);
      try {
        if (isArray || isTyped) {
          let holes = 0;
          const flushHoles = () => {
            if (holes > 0) add(() => '<' + holes + ' empty item' + (holes > 1 ? 's' : '') + '>');
            holes = 0;
          };
          for (let i = 0; i < value.length; ++i) {
            if (entries.length >= kItems || state.shown >= kBudget) {
              left += value.length - i;
              break;
            }
            if (!isTyped && !Object.prototype.hasOwnProperty.call(value, i)) { ++holes; continue; }
            flushHoles();
            add(() => propertyText(value, i, inner));
          }
          flushHoles();
        } else if (isMap) {
          for (const [key, item] of value) add(() => inner(key) + ' => ' + inner(item));
        } else if (isSet) {
          for (const item of value) add(() => inner(item));
        }
        if (!isTyped) {
          const keys = Object.keys(value).filter((key) => !isArray || !/^(0|[1-9][0-9]*)$/.test(key));
          for (const symbol of Object.getOwnPropertySymbols(value)) {
            if (Object.prototype.propertyIsEnumerable.call(value, symbol)) keys.push(symbol);
          }
          for (const key of keys) add(() => keyText(key) + ': ' + propertyText(value, key, inner));
        }
      } finally {
        seen.pop();
      }
      if (left > 0) entries.push('... ' + left + ' more item' + (left > 1 ? 's' : ''));
      if (entries.length === 0) return prefix + open + close;
      return prefix + open + ' ' + entries.join(', ') + ' ' + close;
    };

    // A property's value, without calling its getter.
    const propertyText = (object, key, inner) => {
      const descriptor = Object.getOwnPropertyDescriptor(object, key);
      if (descriptor === undefined) return inner(object[key]);
      if ('value' in descriptor) return inner(descriptor.value);
      if (descriptor.get && descriptor.set) return '[Getter/Setter]';
      return descriptor.get ? '[Getter]' : '[Setter]';
    };

    const formatDirectives = /%[sdifjoOc%]/g;
    // The line console.log writes: a first string argument may hold format directives (%s %d %i
    // %f %j %o %O %c %%) that take the arguments after it; the rest are inspected and joined by
    // spaces.
    const formatLine = (values) => {
      const inspectTop = (value) => inspect(value, 0, [], { shown: 0 });
      let rest = values;
      const parts = [];
      if (typeof values[0] === 'string' && values.length > 1) {
        let next = 1;
        parts.push(values[0].replace(formatDirectives, (directive) => {
          if (directive === '%%') return '%';
          if (next >= values.length) return directive;
          const argument = values[next++];
          switch (directive) {
            case '%s':
              return typeof argument === 'string' ? argument
                : inspect(argument, 1, [], { shown: 0 });
            case '%d':
            case '%i': {
              if (typeof argument === 'bigint') return String(argument) + 'n';
              if (typeof argument === 'symbol') return 'NaN';
              const number = Number(argument);
              return numberText(directive === '%i' ? Math.trunc(number) : number);
            }
            case '%f': return typeof argument === 'symbol' ? 'NaN' : numberText(Number(argument));
            case '%j':
              try { return String(JSON.stringify(argument)); } catch (e) { return '[Circular]'; }
            case '%c': return '';
            default: return inspect(argument, 1, [], { shown: 0 });
          }
        }));
        rest = values.slice(next);
      } else if (values.length > 0) {
        parts.push(inspectTop(values[0]));
        rest = values.slice(1);
      }
      for (const value of rest) parts.push(inspectTop(value));
      return parts.join(' ');
    };

    const write = (level) => (...values) => {
      let line;
      try { line = formatLine(values); } catch (e) { line = '[a line that cannot be formatted]'; }
      native.log(level, line);
    };
    const console = {
      log: write(0),
      info: write(0),
      debug: write(0),
      warn: write(1),
      error: write(2),
      trace: (...values) => {
        const stack = (new Error().stack || '').split('\n').slice(1);
        const where = stack.map((frame) => '\n    at ' + frame).join('');
        native.log(0, 'Trace' + (values.length ? ': ' + formatLine(values) : '') + where);
      },
      assert: (condition, ...values) => {
        if (condition) return;
        native.log(2, 'Assertion failed' + (values.length ? ': ' + formatLine(values) : ''));
      },
    };
    Object.defineProperty(global, 'console', { value: console, writable: true, configurable: true });
  }
)JS";
}

}  // namespace rn
