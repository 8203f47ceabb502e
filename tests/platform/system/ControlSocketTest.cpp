#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NSThread.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlServer.h"
#include "platform/system/SocketLines.h"
#include "platform/system/UniqueFd.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using Status = ControlClient::Status;

class ControlSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short, because a socket's whole path must fit in 108 bytes wherever $TMPDIR points.
    static int tests = 0;
    directory = std::filesystem::temp_directory_path() /
                ("ctl-" + std::to_string(getpid()) + "-" + std::to_string(++tests));
    std::filesystem::remove_all(directory);
    socketPath = directory / "talvorin.control";
    commands->registerCommand(control::kOpenCommandName,
                              control::makeOpenCommand([this](const std::shared_ptr<NSURL>& url) {
                                openedOnMainThread.push_back(NSThread::isMainThread());
                                opened.push_back(url->absoluteString());
                                return true;
                              }));
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  ControlServer::Options options() const {
    ControlServer::Options options;
    options.socketPath = socketPath;
    return options;
  }

  // Sends from another thread while this (main) thread serves the main queue, as the running
  // instance's main loop would.
  ControlClient::Result send(const std::string& line) {
    std::atomic<bool> done{false};
    ControlClient::Result result{Status::noReply, {}};
    std::thread client([&] {
      result = ControlClient(socketPath).send(line);
      done = true;
    });
    EXPECT_TRUE(environment.runUntil([&] { return done.load(); }));
    client.join();
    return result;
  }

  // Writes raw bytes, bypassing the client's own checks, and reads the reply line.
  std::string sendRaw(const std::string& bytes) {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = control::unixAddress(socketPath);
    EXPECT_EQ(
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)), 0);
    std::atomic<bool> done{false};
    std::string reply;
    std::thread client([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      control::writeLine(socket.get(), bytes, deadline);
      ::shutdown(socket.get(), SHUT_WR);
      if (control::readLine(socket.get(), 8192, deadline, reply) != control::LineResult::line) {
        reply = "<no reply>";
      }
      done = true;
    });
    EXPECT_TRUE(environment.runUntil([&] { return done.load(); }));
    client.join();
    return reply;
  }

  talvorin::test::TaskEnvironment environment;
  std::filesystem::path directory;
  std::filesystem::path socketPath;
  std::shared_ptr<ControlCommandTable> commands = std::make_shared<ControlCommandTable>();
  std::vector<std::string> opened;
  std::vector<bool> openedOnMainThread;
};

TEST_F(ControlSocketTest, HandsAnOpenedURLToTheMainQueueAndRepliesOk) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);

  const auto result = send("open talvorin://notes/42?x=1");
  EXPECT_EQ(result.status, Status::replied);
  EXPECT_EQ(result.reply, "ok");
  EXPECT_THAT(opened, ElementsAre("talvorin://notes/42?x=1"));
  EXPECT_THAT(openedOnMainThread, ElementsAre(true));
}

TEST_F(ControlSocketTest, TheSocketIsPrivateAndRemovedWhenTheServerStops) {
  {
    ControlServer server(commands, options());
    ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
    struct stat info {};
    ASSERT_EQ(::stat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(std::filesystem::exists(socketPath));
  EXPECT_EQ(ControlClient(socketPath).send("open talvorin://x").status, Status::notRunning);
}

TEST_F(ControlSocketTest, MalformedOrUnknownRequestsAreRefusedWithoutReachingAHandler) {
  commands->registerCommand("echo", [](const std::string& argument) { return "ok " + argument; });
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  struct Case {
    const char* name;
    std::string bytes;  // sent as they are, then a newline
    const char* reply;
  };
  const Case cases[] = {
      {"empty line", "", "error malformed request"},
      {"upper-case command", "OPEN talvorin://x", "error malformed request"},
      {"two spaces", "open  talvorin://x", "error malformed request"},
      {"trailing space only", "open ", "error malformed request"},
      {"control character", std::string("open talvorin://x\x01y"), "error malformed request"},
      {"carriage return", "open talvorin://x\r", "error malformed request"},
      {"over-long line", "echo " + std::string(control::kMaxControlLineLength, 'a'),
       "error request too long"},
      {"unknown command", "quit now", "error unknown command"},
      {"open without URL", "open", "error open needs a URL"},
      {"open with no URL", "open not a url", "error not a URL"},
      {"longest line accepted", "echo " + std::string(4091, 'b'), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string reply = sendRaw(c.bytes);
    if (c.reply != nullptr) {
      EXPECT_EQ(reply, c.reply);
    } else {
      EXPECT_EQ(reply, "ok " + std::string(4091, 'b'));
    }
  }
  EXPECT_TRUE(opened.empty());
}

TEST_F(ControlSocketTest, ALineWithoutItsNewlineIsNotARequest) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = control::unixAddress(socketPath);
  ASSERT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)),
            0);
  ASSERT_EQ(::send(socket.get(), "open talvorin://x", 17, MSG_NOSIGNAL), 17);
  ::shutdown(socket.get(), SHUT_WR);
  std::string reply;
  EXPECT_EQ(control::readLine(socket.get(), 100,
                              std::chrono::steady_clock::now() + std::chrono::seconds(10), reply),
            control::LineResult::closed);
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

TEST_F(ControlSocketTest, APeerOfAnotherUserIsDroppedUnheard) {
  ControlServer::Options onlyAnotherUser = options();
  onlyAnotherUser.allowedUser = ::getuid() + 1;
  ControlServer server(commands, onlyAnotherUser);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);

  EXPECT_EQ(send("open talvorin://x").status, Status::noReply);
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

TEST_F(ControlSocketTest, ASecondInstanceFindsTheFirstRunning) {
  ControlServer first(commands, options());
  ASSERT_EQ(first.start(), ControlServer::StartResult::listening);
  ControlServer second(commands, options());
  EXPECT_EQ(second.start(), ControlServer::StartResult::alreadyRunning);
  second.stop();
  // The second one left the first one's socket in place.
  EXPECT_EQ(send("open talvorin://still-here").reply, "ok");
}

TEST_F(ControlSocketTest, ASocketLeftByAnInstanceThatEndedIsTakenOver) {
  std::filesystem::create_directories(directory);
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
  {
    // Bound and closed without removing the file, as a crashed instance leaves it.
    UniqueFd stale(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = control::unixAddress(socketPath);
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)),
              0);
  }
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  EXPECT_EQ(send("open talvorin://again").reply, "ok");
}

TEST_F(ControlSocketTest, RefusesPathsItCannotUseSafely) {
  std::filesystem::create_directories(directory);
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
  std::ofstream(directory / "plain-file") << "not a socket";
  struct Case {
    const char* name;
    std::filesystem::path path;
  };
  const Case cases[] = {
      {"too long for an address", directory / std::string(200, 'x')},
      {"a regular file in the way", directory / "plain-file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlServer::Options custom = options();
    custom.socketPath = c.path;
    ControlServer server(commands, custom);
    EXPECT_EQ(server.start(), ControlServer::StartResult::failed);
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(directory / "plain-file"));
}

TEST_F(ControlSocketTest, TheClientSendsNothingItCannotSendAsOneLine) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  for (const std::string& line : {std::string("open talvorin://x\nopen talvorin://y"),
                                  std::string(control::kMaxControlLineLength + 1, 'a')}) {
    EXPECT_EQ(ControlClient(socketPath).send(line).status, Status::invalidRequest);
  }
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

}  // namespace
