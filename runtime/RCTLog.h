#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

enum class RCTLogLevel { Trace, Info, Warning, Error, Fatal };

// The runtime's error log. Writes one line to standard error naming the level, the source file
// and the line, then the message: the format with each "%@" replaced, in order, by the next
// argument. The format is always the program's own text; arguments are inserted as they are and
// never read as a format.
void RCTLogNativeInternal(RCTLogLevel level, std::string_view fileName, int lineNumber,
                          std::string_view format,
                          std::initializer_list<std::string_view> arguments = {});

// The message that RCTLogNativeInternal writes for a format and its arguments.
std::string RCTFormatLogMessage(std::string_view format,
                                std::initializer_list<std::string_view> arguments);
