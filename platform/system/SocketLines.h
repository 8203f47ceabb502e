#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Line-at-a-time helpers for the control socket's stream connections. Every wait is bounded by
// a deadline on the steady clock.
namespace control {

using Deadline = std::chrono::steady_clock::time_point;

// The address of a socket file; none when the path does not fit an AF_UNIX address.
std::optional<sockaddr_un> unixAddress(const std::filesystem::path& path);

// The user on the other end of a connected AF_UNIX socket; none when it cannot be had.
std::optional<uid_t> peerUserId(int socket);

enum class LineResult { line, tooLong, closed, timedOut, interrupted, failed };

// Reads up to the first "\n" (which is not kept), at most maxLength bytes before it. Bytes after
// the "\n" are left unread or dropped. A readable wakeFd (when not -1) interrupts the wait.
LineResult readLine(int socket, std::size_t maxLength, Deadline deadline, std::string& line,
                    int wakeFd = -1);

// Writes the text and "\n" in full, never raising SIGPIPE. False when the peer has gone or the
// deadline passes first.
bool writeLine(int socket, std::string_view text, Deadline deadline);

}  // namespace control
