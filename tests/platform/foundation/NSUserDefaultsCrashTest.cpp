// A writer process killed at arbitrary moments, again and again, must leave the store holding a
// whole payload that it wrote: the last one it reported stored, or the one it was writing when it
// died. Never a torn value, an older one, or a store that can no longer be opened.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSUserDefaults.h"
#include "tests/platform/foundation/NumberedPayload.h"
#include "tests/support/ScopedDataHome.h"

extern char** environ;

namespace {

constexpr const char* kSuite = "group.com.talvorin.Talvorin.widgets";
constexpr int kKills = 200;
// Chooses the payloads and the moments of the kills; a failure names it, so the same sequence of
// kills can be asked for again.
constexpr std::uint64_t kSequence = 20240611;
// Payload numbers of one writer start at its run's index times this, so a payload tells which
// writer wrote it.
constexpr std::uint64_t kNumbersPerWriter = 1'000'000;

// A running write_payloads_until_killed, with the pipe on which it reports stored payloads.
class PayloadWriter {
 public:
  PayloadWriter(std::uint64_t sequence, std::uint64_t firstNumber) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    reports_ = fds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    const std::string sequenceText = std::to_string(sequence);
    const std::string firstText = std::to_string(firstNumber);
    char* const argv[] = {const_cast<char*>(WRITE_PAYLOADS_UNTIL_KILLED), const_cast<char*>(kSuite),
                          const_cast<char*>(sequenceText.c_str()),
                          const_cast<char*>(firstText.c_str()), nullptr};
    if (posix_spawn(&pid_, WRITE_PAYLOADS_UNTIL_KILLED, &actions, nullptr, argv, environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
  }
  ~PayloadWriter() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reports_ >= 0) close(reports_);
  }
  PayloadWriter(const PayloadWriter&) = delete;
  PayloadWriter& operator=(const PayloadWriter&) = delete;

  bool started() const { return pid_ > 0 && reports_ >= 0; }

  // Waits for the next payload reported stored; none once the writer has gone.
  std::optional<std::uint64_t> nextStored() {
    std::uint64_t number = 0;
    auto* bytes = reinterpret_cast<char*>(&number);
    std::size_t received = 0;
    while (received < sizeof number) {
      const ssize_t n = read(reports_, bytes + received, sizeof number - received);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      received += static_cast<std::size_t>(n);
    }
    return number;
  }

  // Kills the writer and answers how it ended (a wait status).
  int killAndReap() {
    kill(pid_, SIGKILL);
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) status = -1;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int reports_ = -1;
};

std::string describe(int waitStatus) {
  if (WIFSIGNALED(waitStatus)) return "killed by signal " + std::to_string(WTERMSIG(waitStatus));
  if (WIFEXITED(waitStatus)) return "exited with status " + std::to_string(WEXITSTATUS(waitStatus));
  return "wait status " + std::to_string(waitStatus);
}

// Kills one writer at a moment drawn from the generator and checks what it left in the store.
void killAWriterAndCheckTheStore(std::uint64_t run, std::mt19937_64& moments) {
  PayloadWriter writer(kSequence, run * kNumbersPerWriter);
  ASSERT_TRUE(writer.started());

  // One payload is reported before the kill, so every kill lands in the writing loop: in the
  // open of a store, the write, the commit or the close.
  std::optional<std::uint64_t> lastReported = writer.nextStored();
  if (!lastReported) FAIL() << "the writer " << describe(writer.killAndReap());
  std::this_thread::sleep_for(std::chrono::microseconds(moments() % 3000));
  const int status = writer.killAndReap();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the writer " << describe(status);
  // Reports still in the pipe were made before the kill: they count as reported.
  while (auto later = writer.nextStored()) lastReported = later;

  auto store = NSUserDefaults::initWithSuiteName(kSuite);
  ASSERT_NE(store, nullptr) << "the store cannot be opened after the kill";
  auto stored = store->stringForKey("widget_payload");
  ASSERT_NE(stored, nullptr) << "no payload after the kill";
  const auto number = talvorin::test::claimedPayloadNumber(stored->value());
  ASSERT_TRUE(number.has_value()) << "not a written payload: " << stored->value().substr(0, 40);
  EXPECT_EQ(stored->value(), talvorin::test::numberedPayload(kSequence, *number))
      << "payload " << *number << " is not whole";
  // The writer writes one payload at a time: what it reported last, or the next one, unreported.
  EXPECT_TRUE(*number == *lastReported || *number == *lastReported + 1)
      << "found payload " << *number << ", last reported stored " << *lastReported;
}

TEST(NSUserDefaultsCrashTest, AWriterKilledAtAnyMomentLeavesAWholePayloadItWrote) {
  talvorin::test::ScopedDataHome dataHome;
  std::mt19937_64 moments(kSequence);
  for (std::uint64_t run = 1; run <= kKills; ++run) {
    SCOPED_TRACE("kill " + std::to_string(run) + " of the sequence numbered " +
                 std::to_string(kSequence));
    killAWriterAndCheckTheStore(run, moments);
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
