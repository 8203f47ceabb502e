#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whole-line console output shared by every writer of the process (NSLog, the runtime's error
// log, JavaScript's console, the application's own stdout lines). A line is written with one
// system call and reaches a pipe or a terminal at once, never interleaved with another line.
namespace console {

enum class Stream { standardOutput, standardError };

// Writes text followed by a newline. Safe from any thread.
void writeLine(Stream stream, std::string_view text);

// Lines written while a capture is alive go to it instead of the stream (for tests). Captures
// nest; the innermost one receives the lines.
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  struct Line {
    Stream stream;
    std::string text;
  };
  std::vector<Line> lines() const;
  // The texts written to one stream, in order.
  std::vector<std::string> texts(Stream stream) const;
  // The number of lines (on either stream) that contain the fragment.
  std::size_t count(std::string_view fragment) const;
  void clear();

 private:
  friend void writeLine(Stream, std::string_view);
  Capture* previous_;
  std::vector<Line> lines_;  // guarded by the console's lock
};

}  // namespace console
