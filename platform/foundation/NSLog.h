#pragma once

#include <string>
#include <string_view>

// Writes one line to the system log (standard error) in the platform's format:
//   2026-12-17 04:00:29.123 Talvorin[4242:4243] message
// The message is written as it is: it is never expanded as a format. Safe from any thread.
void NSLog(std::string_view message);

// The line that NSLog would write for the message, without the trailing newline.
std::string NSLogFormatLine(std::string_view message);
