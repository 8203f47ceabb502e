/*
 * Tests how the runtime's console prints JavaScript values, how it cuts large values short, and
 * what its levels, assert and trace write. logged places each expression between two numbered
 * console.log markers and runs the script until the closing marker appears. It then returns the
 * message of the captured standard-error line that follows the opening marker. The run helper and
 * capture_ come from JavaScriptRuntimeTest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/JavaScriptRuntimeTest.h"

namespace talvorin::test {
namespace {

class ConsoleFormatTest : public JavaScriptRuntimeTest {
 protected:
  // The line that console.log(arguments) writes (its message, without the log's prefix).
  std::string logged(const std::string& arguments) {
    // Numbering each marker keeps one call from matching a marker written by an earlier call in
    // the same test.
    const std::string marker = "line " + std::to_string(++lines_) + " follows.";
    if (!run("console.log('" + marker + "'); console.log(" + arguments + ");" +
                 "console.log('end of " + marker + "');",
             "end of " + marker)) {
      return "<not logged>";
    }
    const auto texts = capture_.texts(console::Stream::standardError);
    // Writing the bound as i + 1 avoids unsigned underflow when nothing was captured. The first
    // line ending with the marker is the opening one, since the closing "end of ..." line also
    // ends with it but comes later.
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
      if (texts[i].ends_with(" " + marker)) return messageOf(texts[i + 1]);
    }
    return "<not found>";
  }

 private:
  // NSLog's line is "<date> <process>[<pid>:<thread>] <message>".
  static std::string messageOf(const std::string& line) {
    // The first "] " ends the prefix; a line without one is returned whole.
    const auto bracket = line.find("] ");
    return bracket == std::string::npos ? line : line.substr(bracket + 2);
  }
  int lines_ = 0;
};

TEST_F(ConsoleFormatTest, ValuesArePrintedAsJavaScriptDevelopersReadThem) {
  struct Case {
    const char* arguments;
    const char* line;
  } cases[] = {
      {"NaN, Infinity, [undefined]", "NaN Infinity [ undefined ]"},
      {"'text as it is', 42, -0, 1e21, 0.1 + 0.2, 10n",
       "text as it is 42 -0 1e+21 0.30000000000000004 10n"},
      {"undefined, null, true, Symbol('s')", "undefined null true Symbol(s)"},
      {"{ a: 1, b: 'x', 'c-d': [1, 2], [Symbol('k')]: null }",
       "{ a: 1, b: 'x', 'c-d': [ 1, 2 ], [Symbol(k)]: null }"},
      {"['it\\'s\\n', '']", "[ 'it\\'s\\n', '' ]"},
      {"[], {}, [1, , 3], new Array(3)", "[] {} [ 1, <1 empty item>, 3 ] [ <3 empty items> ]"},
      {"(() => { const o = { name: 'o' }; o.self = o; o.list = [o]; return o; })()",
       "{ name: 'o', self: [Circular], list: [ [Circular] ] }"},
      {"{ a: { b: { c: { d: 1 } } } }, [[[[1]]]]",
       "{ a: { b: { c: [Object] } } } [ [ [ [Array] ] ] ]"},
      {"function named() {}, () => {}, class Shape {}, Math.max",
       "[Function: named] [Function: (anonymous)] [class Shape] [Function: max]"},
      {"new Map([['a', { b: 1 }]]), new Set([1, 'two'])",
       "Map(1) { 'a' => { b: 1 } } Set(2) { 1, 'two' }"},
      {"new (class Point { constructor() { this.x = 1; } })(), Object.create(null)",
       "Point { x: 1 } [Object: null prototype] {}"},
      {"new Date(0), /a+b/g, new Uint8Array([1, 2]), Object(3), Object('s')",
       "1970-01-01T00:00:00.000Z /a+b/g Uint8Array(2) [ 1, 2 ] [Number: 3] [String: 's']"},
      {"{ get risky() { throw new Error('called'); }, set only(v) {} }",
       "{ risky: [Getter], only: [Setter] }"},
      {"new Proxy({}, { ownKeys() { throw new Error('no keys'); } })",
       "[object that cannot be inspected]"},
      {"{ error: new Error('inner') }", "{ error: [Error: inner] }"},
      {"'%s is %d years, %i whole, %f, %j%c; 100%%', 'Ada', 36.5, 36.5, '1.5', { a: [1] }, 'color: "
       "red'",
       "Ada is 36.5 years, 36 whole, 1.5, {\"a\":[1]}; 100%"},
      {"'%s and %s', 'one'", "one and %s"},
      {"'%o then', { a: 1 }, 'more', 2", "{ a: 1 } then more 2"},
      {"'no directives', 'x'", "no directives x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(logged(c.arguments), c.line);
  }
}

TEST_F(ConsoleFormatTest, AnErrorAtTheTopPrintsItsMessageAndStack) {
  const std::string line = logged("(function thrower() { return new Error('boom'); })()");
  EXPECT_TRUE(line.starts_with("Error: boom\n    at thrower@")) << line;
}

TEST_F(ConsoleFormatTest, LargeValuesAreCutShort) {
  struct Case {
    const char* arguments;
    const char* starts;
    const char* ends;
  } cases[] = {
      {"Array.from({ length: 150 }, (_, i) => i)", "[ 0, 1, 2, ", ", 99, ... 50 more items ]"},
      {"Object.fromEntries(Array.from({ length: 120 }, (_, i) => ['k' + i, i]))", "{ k0: 0, ",
       "k99: 99, ... 20 more items }"},
      {"['x'.repeat(10005)]", "[ 'xxxx", "x'... 5 more characters ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string line = logged(c.arguments);
    EXPECT_TRUE(line.starts_with(c.starts)) << line.substr(0, 80);
    EXPECT_TRUE(line.ends_with(c.ends)) << line.substr(line.size() > 80 ? line.size() - 80 : 0);
  }
  // Wide nesting is bounded in all, not only per level.
  const std::string wide =
      logged("Array.from({ length: 100 }, () => Array.from({ length: 100 }, () => [1, 2]))");
  // 100 arrays of 100 pairs would be far longer if each level were cut on its own; the whole line
  // must stay under 40000 characters.
  EXPECT_LT(wide.size(), 40000u);
  EXPECT_NE(wide.find("more items"), std::string::npos);
}

TEST_F(ConsoleFormatTest, LevelsAssertAndTraceWriteWhatTheySay) {
  struct Case {
    const char* call;
    const char* line;
  } cases[] = {
      {"console.warn('careful', 1)", "[warn] careful 1"},
      {"console.error('broken', { code: 2 })", "[error] broken { code: 2 }"},
      {"console.assert(1 === 2, 'math', 'still works')",
       "[error] Assertion failed: math still works"},
      {"(function tracer() { console.trace('here', 3); })()", "Trace: here 3\n    at tracer@"},
  };
  int called = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string marker = "called " + std::to_string(++called) + ".";
    // The marker logged after each call makes run wait until that call's output is written.
    // capture_ keeps every earlier case, so each expected line must occur exactly once overall.
    EXPECT_TRUE(run(std::string(c.call) + "; console.log('" + marker + "');", marker));
    EXPECT_EQ(capture_.count(c.line), 1u);
  }
  // An assertion whose condition is true writes nothing, not even its message.
  EXPECT_TRUE(run("console.assert(true, 'silent'); console.log('after assert');", "after assert"));
  EXPECT_EQ(capture_.count("silent"), 0u);
}

}  // namespace
}  // namespace talvorin::test
