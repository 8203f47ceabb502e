/*
 * Table-driven checks of control::parseRequest and control::sanitizeReply. parseRequest splits one
 * line into a command and the rest as its argument. sanitizeReply folds a reply into one line no
 * longer than kMaxControlLineLength and never keeps half of a UTF-8 character.
 */
#include "platform/system/ControlProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ControlProtocolTest, ParsesCommandAndArgument) {
  struct Case {
    std::string line;
    bool valid;
    const char* command;
    const char* argument;
  };
  // The argument keeps its own spaces, as in "a b", and a bare command gets an empty argument. A
  // line is refused if it is empty, starts with a space or a digit, separates with a tab, holds a
  // DEL byte, or is one word of 33 letters.
  const Case cases[] = {
      {"open talvorin://a b", true, "open", "talvorin://a b"},
      {"help", true, "help", ""},
      {"widget-reload 2", true, "widget-reload", "2"},
      {"", false, "", ""},
      {" open x", false, "", ""},
      {"9open x", false, "", ""},
      {"open\tx", false, "", ""},
      {"ope\x7fn x", false, "", ""},
      {std::string(33, 'a'), false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto request = control::parseRequest(c.line);
    ASSERT_EQ(request.has_value(), c.valid);
    // A refused line yields no request, so there is no command or argument to compare.
    if (!c.valid) continue;
    EXPECT_EQ(request->command, c.command);
    EXPECT_EQ(request->argument, c.argument);
  }
}

TEST(ControlProtocolTest, RepliesAreMadeIntoOneBoundedLine) {
  // A newline and a carriage return each become a space, so the reply stays a single line that
  // ends in a space here.
  EXPECT_EQ(control::sanitizeReply("error two\nlines\r"), "error two lines ");
  // "é" is two bytes: a cut between them drops the whole character, one after it keeps it.
  const std::string cutInside = std::string(control::kMaxControlLineLength - 1, 'a') + "é" + "z";
  EXPECT_EQ(control::sanitizeReply(cutInside),
            std::string(control::kMaxControlLineLength - 1, 'a'));
  const std::string cutAfter = std::string(control::kMaxControlLineLength - 2, 'a') + "é" + "z";
  EXPECT_EQ(control::sanitizeReply(cutAfter),
            std::string(control::kMaxControlLineLength - 2, 'a') + "é");
}

}  // namespace
