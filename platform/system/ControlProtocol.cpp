/*
 * Validates request and reply lines for the control socket and derives the socket's default path
 * from the runtime directory and the bundle identifier.
 */
#include "platform/system/ControlProtocol.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/XDGDirectories.h"

namespace control {
namespace {

bool isControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes 0x00 to 0x1F and DEL; bytes of 0x80 and above, as in UTF-8 sequences, pass.
  return byte < 0x20 || byte == 0x7f;
}

bool isCommandName(std::string_view name) {
  if (name.empty() || name.size() > kMaxCommandNameLength) return false;
  // The first byte must be a lowercase letter, and the rest may also be digits or hyphens, so
  // "open-url2" passes and "2open" does not.
  if (name.front() < 'a' || name.front() > 'z') return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace

bool isSendableLine(std::string_view line) {
  if (line.size() > kMaxControlLineLength) return false;
  for (char c : line) {
    if (isControlCharacter(c)) return false;
  }
  return true;
}

std::optional<Request> parseRequest(std::string_view line) {
  if (!isSendableLine(line)) return std::nullopt;
  const std::size_t space = line.find(' ');
  Request request;
  request.command = std::string(line.substr(0, space));
  if (!isCommandName(request.command)) return std::nullopt;
  if (space != std::string_view::npos) {
    request.argument = std::string(line.substr(space + 1));
    // Example: "open" has no argument and "open x" gives "x"; "open " and "open  x" are rejected,
    // their argument being empty or starting with a space.
    if (request.argument.empty() || request.argument.front() == ' ') return std::nullopt;
  }
  return request;
}

std::string sanitizeReply(std::string_view reply) {
  std::string line(reply.substr(0, kMaxControlLineLength));
  if (reply.size() > kMaxControlLineLength) {
    // Drop a UTF-8 sequence that the cut left incomplete.
    std::size_t lead = line.size();
    while (lead > 0 && (static_cast<unsigned char>(line[lead - 1]) & 0xC0) == 0x80) --lead;
    // lead stops just past the last byte that is not a continuation byte (10xxxxxx). That byte's
    // high bits give its sequence length, and a shorter tail is dropped. Example: a cut after E2
    // 82 of E2 82 AC leaves 2 of 3 bytes, so both go. When every byte is a continuation byte,
    // nothing is dropped.
    if (lead > 0) {
      const auto first = static_cast<unsigned char>(line[lead - 1]);
      const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
      if (line.size() - (lead - 1) < length) line.resize(lead - 1);
    }
  }
  for (char& c : line) {
    if (isControlCharacter(c)) c = ' ';
  }
  return line;
}

std::optional<std::filesystem::path> defaultSocketPath() {
  auto directory = xdg::runtimeDirectory();
  if (!directory) return std::nullopt;
  return *directory / (NSBundle::mainBundle()->bundleIdentifier() + ".control");
}

}  // namespace control
