/*
 * Runs a real ControlServer on a Unix socket in a fresh directory for each test, and talks to it
 * through ControlClient or raw socket calls. The tests check replies, socket and directory modes,
 * how instances find and take over sockets, per-connection timeouts and running out of
 * descriptors. The fixture registers the open command, whose handler records each URL and whether
 * it ran on the main thread. Requests go from a second thread while the test thread serves the
 * TaskEnvironment's main queue, since the server runs commands there and would not answer
 * otherwise. Each test starts its own server before sending, and TearDown removes the directory.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSThread.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlServer.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/SocketLines.h"
#include "platform/system/UniqueFd.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using Status = ControlClient::Status;

// Each test gets its own socket directory and one command table, shared by every server that test
// builds.
class ControlSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short, because a socket's whole path must fit in 108 bytes wherever $TMPDIR points.
    static int tests = 0;
    // The process id and a counter kept across tests separate concurrent test programs and
    // successive tests. remove_all clears anything an earlier run with the same process id left
    // behind.
    directory = std::filesystem::temp_directory_path() /
                ("ctl-" + std::to_string(getpid()) + "-" + std::to_string(++tests));
    std::filesystem::remove_all(directory);
    socketPath = directory / "talvorin.control";
    // makeOpenCommand turns the argument into an NSURL before calling this handler. Returning true
    // is what leads to the "ok" reply checked in HandsAnOpenedURLToTheMainQueueAndRepliesOk.
    commands->registerCommand(control::kOpenCommandName,
                              control::makeOpenCommand([this](const std::shared_ptr<NSURL>& url) {
                                openedOnMainThread.push_back(NSThread::isMainThread());
                                opened.push_back(url->absoluteString());
                                return true;
                              }));
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  // Only the socket path is set; every other option keeps its default.
  ControlServer::Options options() const {
    ControlServer::Options options;
    options.socketPath = socketPath;
    return options;
  }

  // Sends from another thread while this (main) thread serves the main queue, as the running
  // instance's main loop would.
  ControlClient::Result send(const std::string& line) {
    // done is atomic because the client thread sets it while the test thread polls it inside
    // runUntil.
    std::atomic<bool> done{false};
    // noReply is the starting value; the client thread overwrites it before done is set.
    ControlClient::Result result{Status::noReply, {}};
    std::thread client([&] {
      result = ControlClient(socketPath).send(line);
      done = true;
    });
    // runUntil serves the main queue, where the server runs the command, until the client has its
    // result. Without this the handler never runs and the client times out.
    EXPECT_TRUE(environment.runUntil([&] { return done.load(); }));
    // The thread must be joined before returning, because its lambda holds result and done by
    // reference.
    client.join();
    return result;
  }

  // Writes raw bytes, bypassing the client's own checks, and reads the reply line.
  std::string sendRaw(const std::string& bytes) {
    // A bare socket lets a test send bytes that ControlClient itself would refuse to send.
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = control::unixAddress(socketPath);
    EXPECT_EQ(
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)), 0);
    std::atomic<bool> done{false};
    std::string reply;
    std::thread client([&] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      // writeLine adds the newline after the bytes, so every case ends in one newline.
      control::writeLine(socket.get(), bytes, deadline);
      ::shutdown(socket.get(), SHUT_WR);
      // 8192 bytes leaves room for the longest reply used here, about 4 KiB. Any result other than
      // a full line is turned into "<no reply>".
      if (control::readLine(socket.get(), 8192, deadline, reply) != control::LineResult::line) {
        reply = "<no reply>";
      }
      done = true;
    });
    EXPECT_TRUE(environment.runUntil([&] { return done.load(); }));
    client.join();
    return reply;
  }

  // A connection to the server that sends nothing.
  UniqueFd connectIdle() const {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto address = control::unixAddress(socketPath);
    EXPECT_EQ(
        ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)), 0);
    return socket;
  }

  // Lets the test thread act as the main thread; runUntil and runUntilIdle serve its queue.
  talvorin::test::TaskEnvironment environment;
  std::filesystem::path directory;
  std::filesystem::path socketPath;
  // The server looks up each request's command in this table.
  std::shared_ptr<ControlCommandTable> commands = std::make_shared<ControlCommandTable>();
  // Filled by the open handler in call order. Tests compare it with the URLs they sent to see
  // which requests reached the handler.
  std::vector<std::string> opened;
  std::vector<bool> openedOnMainThread;
};

// An open request reaches the handler exactly once, on the main thread, and the client gets "ok"
// back as the reply.
TEST_F(ControlSocketTest, HandsAnOpenedURLToTheMainQueueAndRepliesOk) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);

  const auto result = send("open talvorin://notes/42?x=1");
  EXPECT_EQ(result.status, Status::replied);
  EXPECT_EQ(result.reply, "ok");
  EXPECT_THAT(opened, ElementsAre("talvorin://notes/42?x=1"));
  EXPECT_THAT(openedOnMainThread, ElementsAre(true));
}

// Only the owner may use the socket (0600) and its directory (0700). Destroying the server removes
// the socket file.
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
  // With the file gone there is nothing to connect to, so the client reports notRunning instead of
  // waiting for a reply.
  EXPECT_FALSE(std::filesystem::exists(socketPath));
  EXPECT_EQ(ControlClient(socketPath).send("open talvorin://x").status, Status::notRunning);
}

// Every malformed or unknown line gets an error reply, and none of them reaches the open handler.
TEST_F(ControlSocketTest, MalformedOrUnknownRequestsAreRefusedWithoutReachingAHandler) {
  commands->registerCommand("echo", [](const std::string& argument) { return "ok " + argument; });
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  struct Case {
    const char* name;
    std::string bytes;  // sent as they are, then a newline
    const char* reply;
  };
  // Commands must be lowercase, followed by exactly one space, with no control characters and no
  // trailing space. "echo " plus 4091 letters is 4096 bytes and is still answered. The over-long
  // case has 5 + kMaxControlLineLength bytes.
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
  // The two open cases are refused by the open command itself, before its handler runs, so opened
  // stays empty.
  EXPECT_TRUE(opened.empty());
}

// Bytes with no closing newline, followed by end of input, are not a request. The server closes
// the connection without a reply.
TEST_F(ControlSocketTest, ALineWithoutItsNewlineIsNotARequest) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = control::unixAddress(socketPath);
  ASSERT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)),
            0);
  // 17 is the byte count of the text, which carries no newline.
  ASSERT_EQ(::send(socket.get(), "open talvorin://x", 17, MSG_NOSIGNAL), 17);
  ::shutdown(socket.get(), SHUT_WR);
  std::string reply;
  EXPECT_EQ(control::readLine(socket.get(), 100,
                              std::chrono::steady_clock::now() + std::chrono::seconds(10), reply),
            control::LineResult::closed);
  // Runs anything the server may have queued, so a request handled by mistake would show up in
  // opened.
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

// A peer whose user id differs from allowedUser is closed before anything it sent is answered or
// handled.
TEST_F(ControlSocketTest, APeerOfAnotherUserIsDroppedUnheard) {
  ControlServer::Options onlyAnotherUser = options();
  // One above the caller's uid, so the test process never matches.
  onlyAnotherUser.allowedUser = ::getuid() + 1;
  ControlServer server(commands, onlyAnotherUser);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);

  // Dropped at once: whether the client's write still went into the buffer first is chance.
  EXPECT_THAT(send("open talvorin://x").status,
              ::testing::AnyOf(Status::noReply, Status::unanswered));
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

// The second server finds a live listener on the path, reports alreadyRunning, and its stop leaves
// the first server's file in place.
TEST_F(ControlSocketTest, ASecondInstanceFindsTheFirstRunning) {
  ControlServer first(commands, options());
  ASSERT_EQ(first.start(), ControlServer::StartResult::listening);
  ControlServer second(commands, options());
  EXPECT_EQ(second.start(), ControlServer::StartResult::alreadyRunning);
  second.stop();
  // The second one left the first one's socket in place.
  EXPECT_EQ(send("open talvorin://still-here").reply, "ok");
}

// A socket file that was bound but never listened on refuses connections. The server replaces it
// and serves from the same path.
TEST_F(ControlSocketTest, ASocketLeftByAnInstanceThatEndedIsTakenOver) {
  std::filesystem::create_directories(directory);
  // The directory is made owner-only here, the same mode the server gives a directory it creates.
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

TEST_F(ControlSocketTest, ASocketOfAnInstanceThatHoldsTheLockIsNeverTakenOver) {
  // An instance between taking the lock and listening: its socket file is bound but refuses
  // connections, exactly like one left by an instance that ended.
  std::filesystem::create_directories(directory);
  std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
  InstanceLock otherInstance;
  std::string error;
  // The lock file is the socket path plus ".lock". Holding it makes this test stand for an
  // instance that is still starting up.
  ASSERT_EQ(otherInstance.tryAcquire(socketPath.string() + ".lock", error),
            InstanceLock::Outcome::acquired)
      << error;
  UniqueFd bound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = control::unixAddress(socketPath);
  ASSERT_EQ(::bind(bound.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)), 0);
  struct stat before {};
  ASSERT_EQ(::stat(socketPath.c_str(), &before), 0);

  ControlServer::Options waitBriefly = options();
  // 50 ms bounds how long start waits for the other instance before giving up with alreadyRunning.
  waitBriefly.startTimeout = std::chrono::milliseconds(50);
  ControlServer server(commands, waitBriefly);
  EXPECT_EQ(server.start(), ControlServer::StartResult::alreadyRunning);
  EXPECT_FALSE(server.holdsInstanceLock());
  server.stop();
  struct stat after {};
  ASSERT_EQ(::stat(socketPath.c_str(), &after), 0);
  // An unchanged inode shows the server neither unlinked nor rebound the other instance's file.
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Once that instance has gone, its lock is free and its socket file is replaced.
  otherInstance.release();
  // The same server object can be started again after stop, and this time it takes the lock and
  // the path.
  EXPECT_EQ(server.start(), ControlServer::StartResult::listening);
  EXPECT_TRUE(server.holdsInstanceLock());
  EXPECT_EQ(send("open talvorin://after").reply, "ok");
}

// Ten idle connections, each with a two-minute line timeout, must not delay requests on new
// connections. So the server does not read connections one at a time.
TEST_F(ControlSocketTest, IdleClientsDoNotHoldUpOtherRequests) {
  ControlServer::Options patient = options();
  patient.lineTimeout = std::chrono::minutes(2);
  ControlServer server(commands, patient);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  std::vector<UniqueFd> idle;
  for (int i = 0; i < 10; ++i) idle.push_back(connectIdle());

  // Each answered long before the idle connections' deadlines (the client gives up after 5 s).
  EXPECT_EQ(send("open talvorin://first").reply, "ok");
  EXPECT_EQ(send("open talvorin://second").reply, "ok");
  EXPECT_THAT(opened, ElementsAre("talvorin://first", "talvorin://second"));
}

// After its 100 ms lineTimeout the idle connection is closed, which readLine reports as closed,
// and the server keeps answering others.
TEST_F(ControlSocketTest, AnIdleConnectionIsClosedAtItsOwnDeadline) {
  ControlServer::Options quick = options();
  quick.lineTimeout = std::chrono::milliseconds(100);
  ControlServer server(commands, quick);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  UniqueFd idle = connectIdle();
  std::string line;
  EXPECT_EQ(control::readLine(idle.get(), 100,
                              std::chrono::steady_clock::now() + std::chrono::seconds(30), line),
            control::LineResult::closed);
  EXPECT_EQ(send("open talvorin://later").reply, "ok");
}

// A 10 MiB line is far past the limit. The server keeps reading to the newline instead of closing
// early, so the client's write finishes and the error reply arrives.
TEST_F(ControlSocketTest, ALineFarOverTheLimitIsReadToItsEndAndAnswered) {
  // A deadline that a loaded machine meets, for the server's reading of the whole line.
  ControlServer::Options patient = options();
  patient.lineTimeout = std::chrono::minutes(2);
  ControlServer server(commands, patient);
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  UniqueFd socket = connectIdle();
  bool wroteAll = false;
  std::string reply;
  // The main queue is not served here. The request is refused before any handler runs, so the
  // thread can be joined at once.
  std::thread client([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // The client writes its whole line before it reads, as ControlClient does.
    wroteAll = control::writeLine(
        socket.get(), "open talvorin://" + std::string(10 * 1024 * 1024, 'a'), deadline);
    control::readLine(socket.get(), 100, deadline, reply);
  });
  client.join();
  EXPECT_TRUE(wroteAll);
  EXPECT_EQ(reply, "error request too long");
  environment.runUntilIdle();
  EXPECT_TRUE(opened.empty());
}

// When accept has no free descriptor, the waiting connection is closed rather than left hanging.
// The listener then waits instead of spinning, and serves again once descriptors free up.
TEST_F(ControlSocketTest, OutOfDescriptorsAWaitingConnectionIsRefusedAndServingGoesOn) {
  ControlServer server(commands, options());
  ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
  // The client socket is made before the limit is lowered, so connecting later needs no new
  // descriptor.
  UniqueFd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(client.valid());

  // Use up every descriptor this process may open (under a lowered limit, to keep it small).
  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit lowered = original;
  // At most 1024, so filling the table takes a bounded number of opens.
  lowered.rlim_cur = std::min<rlim_t>(original.rlim_cur, 1024);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  std::vector<UniqueFd> filler;
  while (true) {
    UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) break;
    filler.push_back(std::move(fd));
  }
  // EMFILE shows the per-process descriptor limit, and not some other error, ended the loop.
  ASSERT_EQ(errno, EMFILE);

  const auto address = control::unixAddress(socketPath);
  // connect still succeeds because the kernel queues the connection on the listener; only
  // accepting it needs a descriptor.
  ASSERT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)),
            0);
  // The listener cannot take it as a request; it closes it rather than leaving it waiting.
  std::string line;
  const auto read = control::readLine(
      client.get(), 100, std::chrono::steady_clock::now() + std::chrono::seconds(30), line);
  // Still out of descriptors, with nothing waiting, the listener waits rather than spins: over a
  // second the process uses a small part of a second's processor time (a loop that asks accept4
  // again at once uses all it can get).
  const auto cpuTime = [] {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // The sum of user and system time. The microsecond fields may add up to more than a second,
    // which the chrono sum carries over.
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  };
  const auto cpuBefore = cpuTime();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto cpuUsed = cpuTime() - cpuBefore;
  // Descriptors and the limit are restored before the assertions, so a failed check does not leave
  // the process unable to open files.
  filler.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
  EXPECT_EQ(read, control::LineResult::closed);
  // 250 ms is a quarter of the one-second window. A listener that called accept4 again at once
  // would use close to all of it.
  EXPECT_LT(cpuUsed, std::chrono::milliseconds(250));

  // With descriptors free again, the server accepts and answers normally.
  EXPECT_EQ(send("open talvorin://afterwards").reply, "ok");
}

// A request that arrived but got no answer in time is unanswered. With no server at all, the
// client reports notRunning.
TEST_F(ControlSocketTest, TheClientTellsARequestSentButNotAnsweredFromOneNotSent) {
  {
    ControlServer server(commands, options());
    ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
    // Sent from the main thread, which therefore does not serve the main queue meanwhile: the
    // request arrives and is queued, but no answer comes in time.
    EXPECT_EQ(
        ControlClient(socketPath, std::chrono::milliseconds(100)).send("open talvorin://x").status,
        Status::unanswered);
  }
  // Destroying the server removed its socket, so this client has nothing to connect to.
  EXPECT_EQ(ControlClient(socketPath).send("open talvorin://y").status, Status::notRunning);
  // The instance still acts on the one that arrived.
  environment.runUntilIdle();
  EXPECT_THAT(opened, ElementsAre("talvorin://x"));
}

// With XDG_RUNTIME_DIR set, the socket goes there and nothing is logged. Without it, the socket
// falls back to XDG_CACHE_HOME and exactly one line names it.
TEST_F(ControlSocketTest, OutsideTheRuntimeDirectoryOneLineSaysWhereTheSocketIs) {
  using talvorin::test::ScopedEnvironmentVariable;
  const std::filesystem::path cache = directory / "cache";
  const std::filesystem::path runtime = directory / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ScopedEnvironmentVariable cacheHome("XDG_CACHE_HOME", cache.string());
  struct Case {
    const char* name;
    std::optional<std::string> runtime;
    std::filesystem::path socketDirectory;
    std::size_t lines;
  };
  const Case cases[] = {
      {"in the runtime directory", runtime.string(), runtime, 0},
      {"no runtime directory", std::nullopt, cache, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironmentVariable runtimeDirectory("XDG_RUNTIME_DIR", c.runtime);
    console::Capture capture;
    // No options are passed, so the path comes from the environment variables set above.
    ControlServer server(commands);
    ASSERT_EQ(server.start(), ControlServer::StartResult::listening);
    EXPECT_EQ(server.socketPath(), c.socketDirectory / "com.talvorin.Talvorin.control");
    EXPECT_EQ(capture.count("listening on " + server.socketPath().string()), c.lines);
    EXPECT_EQ(capture.lines().size(), c.lines);
  }
}

// A path too long for a Unix socket address, and a regular file already at the path, each make
// start fail. The regular file is left untouched.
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

// A line with an embedded newline would be two requests, and one byte over kMaxControlLineLength
// is too long. The client rejects both as invalidRequest, and nothing is opened.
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
