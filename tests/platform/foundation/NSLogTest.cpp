/*
 * Checks the line NSLog writes: its prefix layout, that the message is never treated as a format,
 * and that lines written at once from many threads reach the real standard error whole.
 */
#include "platform/foundation/NSLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"

namespace {

// Date, time to the millisecond, a process name without brackets, then [pid:thread] and a space;
// the message is the one captured group.
const std::regex kLinePattern(
    R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} [^\[\]]+\[\d+:\d+\] (.*))");

TEST(NSLogTest, WritesDateTimeProcessPidAndThreadThenTheMessage) {
  // NSLogFormatLine builds the line without writing it anywhere.
  const std::string line = NSLogFormatLine("⚠️ Splash already visible");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(line, match, kLinePattern)) << line;
  EXPECT_EQ(match[1].str(), "⚠️ Splash already visible");
  EXPECT_NE(line.find("[" + std::to_string(getpid()) + ":"), std::string::npos);
}

TEST(NSLogTest, NeverExpandsTheMessageAsAFormat) {
  console::Capture capture;
  // If the text were used as a format, %s, %n and %@ would read or write through arguments that
  // were never passed.
  NSLog("100% done %s %n %@");
  const auto lines = capture.texts(console::Stream::standardError);
  ASSERT_EQ(lines.size(), 1u);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, kLinePattern));
  EXPECT_EQ(match[1].str(), "100% done %s %n %@");
}

TEST(NSLogTest, LinesFromManyThreadsArriveWholeOnTheRealStream) {
  // mkstemp replaces the Xs in place and opens the new file.
  char path[] = "/tmp/nslog-test-XXXXXX";
  const int file = mkstemp(path);
  ASSERT_GE(file, 0);
  // The standard-error descriptor itself is pointed at the file. It is restored before reading, so
  // later test output goes back to the old stream.
  const int savedStderr = dup(STDERR_FILENO);
  dup2(file, STDERR_FILENO);
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  const std::string payload(300, 'x');
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // 8 threads each write 200 lines of over 300 bytes, 1600 lines in all; a write that
    // interleaved with another would break the pattern.
    writers.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) NSLog("t" + std::to_string(t) + " " + payload);
    });
  }
  for (auto& w : writers) w.join();
  dup2(savedStderr, STDERR_FILENO);
  close(savedStderr);
  close(file);

  std::ifstream in(path);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, kLinePattern)) << "torn line: " << line;
    ASSERT_TRUE(match[1].str().ends_with(payload));
    ++count;
  }
  unlink(path);
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
