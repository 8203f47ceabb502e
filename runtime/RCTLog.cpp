/*
 * Builds and writes the runtime's log lines. RCTFormatLogMessage fills the "%@" placeholders, and
 * RCTLogNativeInternal adds the level name and source position in front before handing the line to
 * NSLog.
 */
#include "runtime/RCTLog.h"

#include "platform/foundation/NSLog.h"

namespace {

const char* levelName(RCTLogLevel level) {
  switch (level) {
    case RCTLogLevel::Trace:
      return "trace";
    case RCTLogLevel::Info:
      return "info";
    case RCTLogLevel::Warning:
      return "warn";
    case RCTLogLevel::Error:
      return "error";
    case RCTLogLevel::Fatal:
      return "fatal";
  }
  // Reached only for a value outside the enumeration, which is then labelled as an error.
  return "error";
}

}  // namespace

std::string RCTFormatLogMessage(std::string_view format,
                                std::initializer_list<std::string_view> arguments) {
  std::string message;
  message.reserve(format.size());
  auto next = arguments.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
      // A placeholder with no argument left is dropped, and arguments beyond the last placeholder
      // are ignored. A lone "%" is copied as it is.
      if (next != arguments.end()) message.append(*next++);
      ++i;
    } else {
      message.push_back(format[i]);
    }
  }
  return message;
}

void RCTLogNativeInternal(RCTLogLevel level, std::string_view fileName, int lineNumber,
                          std::string_view format,
                          std::initializer_list<std::string_view> arguments) {
  // For example, Error, "RCTModuleData", 42 and "Module %@" with "Camera" give
  // "[error][RCTModuleData:42] Module Camera".
  std::string line = "[";
  line += levelName(level);
  line += "][";
  line += fileName;
  line += ':';
  line += std::to_string(lineNumber);
  line += "] ";
  line += RCTFormatLogMessage(format, arguments);
  NSLog(line);
}
