// Writes numbered payloads into an app-group store, one after another, until it is killed:
//
//   write_payloads_until_killed <suite name> <sequence> <first number>
//
// Each payload is written as the widget bridge writes it: a store object of its own, the value set
// under "widget_payload", the store synchronised, the object let go. Once synchronize has answered
// true, the payload's number goes to standard output as 8 raw bytes, so that whoever kills this
// process knows which payloads were reported stored. Exits 2 when the store cannot be opened, 3
// when a payload could not be stored, 64 on bad arguments.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/platform/foundation/NumberedPayload.h"

namespace {

bool reportStored(std::uint64_t number) {
  const char* bytes = reinterpret_cast<const char*>(&number);
  std::size_t written = 0;
  while (written < sizeof number) {
    const ssize_t n = write(STDOUT_FILENO, bytes + written, sizeof number - written);
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 64;
  const std::string suite = argv[1];
  const std::uint64_t sequence = std::strtoull(argv[2], nullptr, 10);
  for (std::uint64_t number = std::strtoull(argv[3], nullptr, 10);; ++number) {
    auto store = NSUserDefaults::initWithSuiteName(suite);
    if (!store) return 2;
    store->setObject(NSString::make(talvorin::test::numberedPayload(sequence, number)),
                     "widget_payload");
    if (!store->synchronize()) return 3;
    store.reset();
    if (!reportStored(number)) return 0;  // nobody listens any more
  }
}
