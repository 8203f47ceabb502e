#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/foundation/Result.h"

// The user's answer to "may this application record audio?", as the system keeps it: one small
// file in the application's state directory holding the four-character code of the answer. No
// file means the user has not been asked (or the answer was reset).
//
// Writes replace the file atomically and durably, so a reader or a watcher never sees half an
// answer and an answer given survives a crash. Each call reads or writes the file anew; nothing is
// cached. Safe from any thread and any process. This is the one place where answers are recorded:
// `talvorinctl mic` and a prompt of the display both record through write() and reset().
namespace avfaudio {

class RecordPermissionStore {
 public:
  static constexpr const char* kFileName = "record-permission";

  explicit RecordPermissionStore(std::filesystem::path directory);
  // The store of this application, in its state directory; a failure with the reason when that
  // directory cannot be had.
  static Result<RecordPermissionStore> application();

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path filePath() const { return directory_ / kFileName; }

  // The answer on record: kRecordPermissionUndetermined when there is none; the code that the file
  // holds when it holds four characters (with an optional line end); 0 when it holds anything
  // else. A file that cannot be read (a FIFO, a link, a directory, too large, no access) holds no
  // answer: kRecordPermissionUndetermined, and one log line names the path and the reason. Never
  // waits on the file.
  std::uint32_t read() const;
  // Records an answer, durably. A failure with the reason when it could not be written.
  Result<void> write(std::uint32_t permission) const;
  // Forgets the answer. A failure with the reason when one is still on record afterwards.
  Result<void> reset() const;

 private:
  std::filesystem::path directory_;
};

}  // namespace avfaudio
