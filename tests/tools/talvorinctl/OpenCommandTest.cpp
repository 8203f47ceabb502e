/*
 * Tests the open subcommand end to end. A ControlServer serves a command table whose open handler
 * records each URL and answers with accept. XDG_RUNTIME_DIR points at a fresh directory per test,
 * so the server's socket is created there. The command runs on its own thread while this thread
 * serves the main queue through TaskEnvironment, so that the server's main-queue work can happen.
 */
#include "tools/talvorinctl/OpenCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlServer.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;

class OpenCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv("XDG_RUNTIME_DIR")) savedRuntimeDirectory = value;
    // Short, because the socket's whole path must fit in 108 bytes wherever $TMPDIR points.
    static int tests = 0;
    // The process id plus a per-process counter keeps names distinct across tests and across
    // processes running side by side.
    runtimeDirectory = std::filesystem::temp_directory_path() /
                       ("ctl-" + std::to_string(getpid()) + "-" + std::to_string(++tests));
    std::filesystem::create_directories(runtimeDirectory);
    // The default option replaces the permission bits, leaving the directory at owner-only access.
    std::filesystem::permissions(runtimeDirectory, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
    // The handler reads accept when each request arrives, so a case can change the answer before
    // it runs.
    commands->registerCommand(control::kOpenCommandName,
                              control::makeOpenCommand([this](const std::shared_ptr<NSURL>& url) {
                                opened.push_back(url->absoluteString());
                                return accept;
                              }));
  }
  void TearDown() override {
    if (savedRuntimeDirectory) {
      ::setenv("XDG_RUNTIME_DIR", savedRuntimeDirectory->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::filesystem::remove_all(runtimeDirectory);
  }

  // Runs the command on another thread while this thread serves the main queue.
  int run(std::vector<std::string> words) {
    // done is atomic because the command thread sets it while this thread polls it. status is a
    // plain int that is read only after join.
    std::atomic<bool> done{false};
    int status = -1;
    std::thread command([&] {
      status = kOpenCommand.run(words);
      done = true;
    });
    // If runUntil gives up after its real-time limit, the failure is recorded but join still waits
    // for the command.
    EXPECT_TRUE(environment.runUntil([&] { return done.load(); }));
    command.join();
    return status;
  }

  talvorin::test::TaskEnvironment environment;
  std::optional<std::string> savedRuntimeDirectory;
  std::filesystem::path runtimeDirectory;
  std::shared_ptr<ControlCommandTable> commands = std::make_shared<ControlCommandTable>();
  std::vector<std::string> opened;
  bool accept = true;
  console::Capture capture;
};

TEST_F(OpenCommandTest, HandsTheURLToTheRunningInstance) {
  ControlServer server(commands);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  EXPECT_EQ(server.socketPath().parent_path(), runtimeDirectory);

  EXPECT_EQ(run({"talvorin://inbox?item=7"}), 0);
  EXPECT_THAT(opened, ElementsAre("talvorin://inbox?item=7"));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(OpenCommandTest, ReportsEachFailureWithItsExitStatus) {
  struct Case {
    const char* name;
    bool serverRunning;
    bool accept;
    std::vector<std::string> words;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"not running", false, true, {"talvorin://x"}, 1, "talvorinctl: Talvorin is not running"},
      {"refused", true, false, {"talvorin://x"}, 1, "talvorinctl: not handled"},
      {"no URL", true, true, {}, 2, "talvorinctl: usage: talvorinctl open URL"},
      {"two URLs",
       true,
       true,
       {"talvorin://x", "talvorin://y"},
       2,
       "talvorinctl: usage: talvorinctl open URL"},
      {"not a URL", true, true, {"inbox"}, 2, "talvorinctl: not an absolute URL: inbox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    accept = c.accept;
    // Each case gets a new server that is destroyed at the end of the iteration. When it is never
    // started, nothing listens on the socket, which is the "not running" case.
    ControlServer server(commands);
    if (c.serverRunning) {
      ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
    }
    EXPECT_EQ(run(c.words), c.status);
    // Each failure prints exactly one line to standard error, with the talvorinctl prefix.
    EXPECT_THAT(capture.texts(console::Stream::standardError), ElementsAre(c.message));
  }
}

}  // namespace
