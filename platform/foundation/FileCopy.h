#pragma once

#include <string>

namespace foundation {

// How a file copy ended: `reason` is 0 on success, else the errno of the step that failed.
struct FileCopyResult {
  int reason = 0;
  const char* step = "";  // the system call that failed ("open", "copy_file_range", ...)

  bool succeeded() const { return reason == 0; }
  // "copy_file_range: No space left on device".
  std::string description() const;
};

// Copies the regular file at `source` to `destination`, which is created (never through a link)
// and must not exist, with the source's permission bits. The copy shares the source's blocks
// where the file system can clone a file (FICLONE); otherwise only the source's data is copied
// (copy_file_range, in the kernel), region by region, and its holes stay holes. On any failure,
// the disk filling up partway included, the destination is removed again. Any thread.
FileCopyResult copyRegularFile(const std::string& source, const std::string& destination);

}  // namespace foundation
