#pragma once

#include <cstddef>
#include <string>

#include "platform/system/SocketLines.h"
#include "platform/system/UniqueFd.h"

// One accepted control connection whose request line is still arriving. The listener keeps many
// of these at once and feeds each whatever its connection has, so that a slow or idle client
// never holds up another. A line longer than the limit is read to its end and dropped (so that
// the client, which writes its whole line before reading, gets the answer instead of a broken
// pipe); only its length is kept.
//
// Owned by the listener thread.
class PendingControlRequest {
 public:
  enum class Progress {
    waiting,  // no whole line yet; the connection has nothing more to read now
    line,     // line() holds the request line
    tooLong,  // a whole line arrived that was over the limit
    closed,   // the client closed its end (or the connection failed) before a whole line
  };

  PendingControlRequest(UniqueFd connection, control::Deadline deadline, std::size_t maxLength);

  // Reads what the (non-blocking) connection has now, at most a bounded amount per call so that
  // one client streaming a huge line cannot starve the others.
  Progress readAvailable();

  int fd() const { return connection_.get(); }
  control::Deadline deadline() const { return deadline_; }
  // Whether the line has gone over the limit (its end has not been seen yet, or just was).
  bool isTooLong() const { return tooLong_; }
  const std::string& line() const { return line_; }
  UniqueFd takeConnection() { return std::move(connection_); }

 private:
  UniqueFd connection_;
  control::Deadline deadline_;
  std::size_t maxLength_;
  std::string line_;
  bool tooLong_ = false;
};
