#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The control socket's protocol: a client connects, sends one request line and reads one reply
// line, then the connection closes. Lines are UTF-8 text ending in "\n".
//
//   request: <command> [" " <argument>]     command: [a-z][a-z0-9-]*, at most 32 bytes
//   reply:   "ok" [" " <text>]  or  "error " <message>
//
// A line (without its "\n") is at most kMaxControlLineLength bytes and holds no control
// character (below U+0020, or DEL).
namespace control {

// Room for a URL of 64 KiB and more, as a browser would pass on, with the command before it.
inline constexpr std::size_t kMaxControlLineLength = 128 * 1024;
inline constexpr std::size_t kMaxCommandNameLength = 32;
// How long either side waits for the other's line before giving up.
inline constexpr std::chrono::milliseconds kDefaultLineTimeout{5000};

struct Request {
  std::string command;
  std::string argument;  // empty when the request has none
};

// True for text that may travel as one line: bounded, no control characters.
bool isSendableLine(std::string_view line);
// The request in a line; none when it is not sendable or the command is not well formed, when
// the argument is present but empty, or when more than one space separates them.
std::optional<Request> parseRequest(std::string_view line);
// A reply made safe to send: control characters become spaces and it is cut to the line limit
// (never inside a UTF-8 sequence).
std::string sanitizeReply(std::string_view reply);

// <the runtime directory>/<the bundle identifier>.control; none without a private runtime
// directory.
std::optional<std::filesystem::path> defaultSocketPath();

}  // namespace control
