/*
 * Keeps the answer as the four bytes of its code, most significant first, plus a line end, in one
 * file under the store's directory. read() turns absence and read failures into undetermined.
 * write() creates the directory before replacing the file durably.
 */
#include "platform/avfaudio/RecordPermissionStore.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/StateFile.h"
#include "platform/foundation/XDGDirectories.h"

namespace avfaudio {
namespace {

// Four characters and a line end; anything longer is not an answer, and a much longer file is not
// read at all.
constexpr std::size_t kMaximumFileBytes = 64;

}  // namespace

RecordPermissionStore::RecordPermissionStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

Result<RecordPermissionStore> RecordPermissionStore::application() {
  auto directory = xdg::applicationStateDirectory();
  if (!directory) return directory.failure();
  return RecordPermissionStore(*directory);
}

std::uint32_t RecordPermissionStore::read() const {
  auto content = state_file::read(filePath(), kMaximumFileBytes);
  if (!content) {
    NSLog("Record permission: " + content.reason() + "; the permission reads as undetermined");
    return kRecordPermissionUndetermined;
  }
  // An absent file means nobody has been asked yet; a present file such as "abcde" is not four
  // characters and reads as 0.
  if (!content->has_value()) return kRecordPermissionUndetermined;
  std::string_view text = **content;
  // Only one trailing line end is dropped: "abcd\n" gives four characters, while "abcd\n\n" leaves
  // five and reads as 0.
  if (text.ends_with('\n')) text.remove_suffix(1);
  return text.size() == 4 ? fourCharCode(text) : 0;
}

Result<void> RecordPermissionStore::write(std::uint32_t permission) const {
  if (auto prepared = xdg::prepareUserDirectory(directory_); !prepared) return prepared;
  std::string content;
  // Shifts 24, 16, 8 and 0 take the bytes high to low, so 0x41424344 becomes "ABCD" then '\n', the
  // form read() parses back.
  for (int shift = 24; shift >= 0; shift -= 8) {
    content.push_back(static_cast<char>((permission >> shift) & 0xFF));
  }
  content.push_back('\n');
  return state_file::writeDurably(filePath(), content);
}

Result<void> RecordPermissionStore::reset() const {
  // A file that is already gone counts as success, so resetting twice is no error.
  if (::unlink(filePath().c_str()) == 0 || errno == ENOENT) return {};
  return Failure::fromErrno("cannot remove", filePath(), errno);
}

}  // namespace avfaudio
