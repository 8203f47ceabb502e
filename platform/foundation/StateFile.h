#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

// Small files that hold one value of state that outlives the process (the badge number, the record
// permission). Anyone who can write the state directory can put anything at such a path, so a
// reader never follows a link, never waits on a FIFO or a device, and never reads more than the
// value can need; a writer replaces the file so that it survives a power cut.
namespace state_file {

// The file's bytes; none when there is no file. A failure (with the reason) when the path is a
// link, a FIFO, a device or a directory, is larger than maximumBytes, or cannot be read.
Result<std::optional<std::string>> read(const std::filesystem::path& file,
                                        std::size_t maximumBytes);

// Replaces the file with the content durably: written to a new file (mode 0600) beside it, the
// new file synced, renamed over the old one, and the directory synced, so that after a crash the
// path holds the old content or the new one, never a mix or nothing.
Result<void> writeDurably(const std::filesystem::path& file, std::string_view content);

}  // namespace state_file
