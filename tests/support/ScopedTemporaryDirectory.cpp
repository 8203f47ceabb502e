/*
 * Makes a unique directory with mkdtemp and may point TMPDIR at it, keeping the previous value.
 * The destructor first restores or unsets TMPDIR, then deletes the whole tree.
 */
#include "tests/support/ScopedTemporaryDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace talvorin::test {

ScopedTemporaryDirectory::ScopedTemporaryDirectory(bool asTMPDIR) : setTMPDIR_(asTMPDIR) {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvorin-test-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the real path. Failure throws
  // rather than leaving path_ empty.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  path_ = pattern;
  if (setTMPDIR_) {
    if (const char* previous = std::getenv("TMPDIR")) previousTMPDIR_ = previous;
    setenv("TMPDIR", path_.c_str(), 1);
  }
}

ScopedTemporaryDirectory::~ScopedTemporaryDirectory() {
  if (setTMPDIR_) {
    if (previousTMPDIR_) {
      setenv("TMPDIR", previousTMPDIR_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::error_code ignored;
  // Gives the owner full rights on the top directory again, in case a test took them away, so
  // removal can go ahead. Errors are ignored so the destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScopedTemporaryDirectory::writeFile(const std::string& relativePath,
                                                          const std::string& text) const {
  const auto file = path_ / relativePath;
  std::filesystem::create_directories(file.parent_path());
  // Truncates any existing file of that name. No write error is reported.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

}  // namespace talvorin::test
