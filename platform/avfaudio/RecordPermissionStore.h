#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// The user's answer to "may this application record audio?", as the system keeps it: one small
// file in the application's state directory holding the four-character code of the answer. No
// file means the user has not been asked (or the answer was reset).
//
// Writes replace the file atomically, so a reader or a watcher never sees half an answer. Each
// call reads or writes the file anew; nothing is cached. Safe from any thread and any process.
namespace avfaudio {

class RecordPermissionStore {
 public:
  static constexpr const char* kFileName = "record-permission";

  explicit RecordPermissionStore(std::filesystem::path directory);
  // The store of this application, in its state directory; none when that directory cannot be
  // had.
  static std::optional<RecordPermissionStore> application();

  const std::filesystem::path& directory() const { return directory_; }
  std::filesystem::path filePath() const { return directory_ / kFileName; }

  // The answer on record: kRecordPermissionUndetermined when there is none; the code that the file
  // holds when it holds four characters (with an optional line end); 0 when the file cannot be
  // read or holds anything else.
  std::uint32_t read() const;
  // Records an answer. False when it could not be written.
  bool write(std::uint32_t permission) const;
  // Forgets the answer. False when one is still on record afterwards.
  bool reset() const;

 private:
  std::filesystem::path directory_;
};

}  // namespace avfaudio
