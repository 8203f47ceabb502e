/*
 * Builds each log line from the local date and time with zero-padded milliseconds, the short
 * program name, the process and kernel thread ids, then the message, and writes it to standard
 * error.
 */
#include "platform/foundation/NSLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>


#include "platform/foundation/Console.h"

std::string NSLogFormatLine(std::string_view message) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  // localtime_r fills a struct owned by the caller, so concurrent callers do not share a buffer.
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const long thread = syscall(SYS_gettid);
  std::string line = stamp;
  line += '.';
  // Pads to three digits: 7 ms becomes "007" and 42 becomes "042".
  if (millis < 100) line += '0';
  if (millis < 10) line += '0';
  line += std::to_string(millis);
  line += ' ';
  line += program_invocation_short_name;
  line += '[';
  line += std::to_string(getpid());
  line += ':';
  line += std::to_string(thread);
  line += "] ";
  line += message;
  return line;
}

void NSLog(std::string_view message) {
  console::writeLine(console::Stream::standardError, NSLogFormatLine(message));
}
