/*
 * Implements "talvorinctl mic": with no word or "status" it prints the application's microphone
 * permission, and with "allow" or "grant", "deny" or "reset" it first changes it through
 * avfaudio::RecordPermissionStore and then prints the state read back. Usage errors exit 2, and
 * store failures exit 1 after a message.
 */
#include "tools/talvorinctl/MicCommand.h"

#include <cstdint>
#include <optional>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/foundation/Console.h"

namespace {

constexpr const char* kUsage =
    "mic [status|allow|deny|reset]  show, allow, deny or reset the microphone permission";

// Maps a stored permission code to the word printed; any code outside the three known constants
// prints "unknown".
std::string describe(std::uint32_t permission) {
  switch (permission) {
    case avfaudio::kRecordPermissionGranted:
      return "granted";
    case avfaudio::kRecordPermissionDenied:
      return "denied";
    case avfaudio::kRecordPermissionUndetermined:
      return "undetermined";
    default:
      return "unknown";
  }
}

int fail(const std::string& message) {
  console::writeLine(console::Stream::standardError, "talvorinctl mic: " + message);
  return 1;
}

// Any second word is a usage error, so "mic allow now" is refused before the store is opened.
int runMic(talvorinctl::Arguments arguments) {
  if (arguments.size() > 1) {
    console::writeLine(console::Stream::standardError, std::string("usage: talvorinctl ") + kUsage);
    return 2;
  }
  auto store = avfaudio::RecordPermissionStore::application();
  if (!store) return fail(store.reason());

  if (!arguments.empty()) {
    const std::string& action = arguments.front();
    Result<void> done;
    // "grant" is kept beside "allow", the word the system's prompt uses, for scripts that say it.
    if (action == "status") {
      // Only shows the state, below.
    } else if (action == "allow" || action == "grant") {
      done = store->write(avfaudio::kRecordPermissionGranted);
    } else if (action == "deny") {
      done = store->write(avfaudio::kRecordPermissionDenied);
    } else if (action == "reset") {
      done = store->reset();
    } else {
      console::writeLine(console::Stream::standardError,
                         std::string("usage: talvorinctl ") + kUsage);
      return 2;
    }
    if (!done) return fail(done.reason());
  }
  // Reads after any write, so the printed word shows what the store holds now rather than what was
  // asked for.
  console::writeLine(console::Stream::standardOutput, describe(store->read()));
  return 0;
}

}  // namespace

const talvorinctl::Command kMicCommand{"mic", kUsage, runMic};
