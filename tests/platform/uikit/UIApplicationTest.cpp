/*
 * Tests UIApplication and UIApplicationMain. They cover the shared instance, the badge number kept
 * in a file under XDG_STATE_HOME, scene bookkeeping, launch options built from argv, and the full
 * run from start to end. UIApplicationMain creates the delegate class named by a string, launches
 * it, and then serves the main queue until SIGTERM, SIGINT or SIGHUP. RecordingDelegate's static
 * hooks raise those signals at chosen moments so each run returns. SetUp points XDG_STATE_HOME,
 * XDG_RUNTIME_DIR and TMPDIR into one directory per process, so the badge file, control socket and
 * staging are the test's own; TearDown restores them and clears the hooks.
 */
#include "platform/uikit/UIApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSThread.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/system/ControlCommandTable.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlProtocol.h"
#include "platform/system/ControlServer.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UIApplicationWillTerminate.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/platform/uikit/UIKitTestApplication.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A delegate that records what the application tells it.
class RecordingDelegate : public UIResponder, public UIApplicationDelegate {
 public:
  static inline int signalAtLaunch = 0;     // raised inside the launch callback when set
  static inline int signalAfterLaunch = 0;  // raised from the main queue after launch when set
  // Handed to the restoration handler in continueUserActivity; TearDown resets it.
  static inline std::shared_ptr<NSArray> restoringObjects;
  static inline int signalAfterDelivery = 0;     // raised once a URL or activity has arrived
  static inline std::function<void()> atLaunch;  // called inside the launch callback when set

  bool didFinishLaunchingWithOptions(UIApplication& application,
                                     std::shared_ptr<NSDictionary> launchOptions) override {
    // Records whether the main window scene already existed when the delegate was told launching
    // finished.
    launches.push_back(
        {launchOptions, NSThread::isMainThread(), application.mainWindowScene() != nullptr});
    if (atLaunch) atLaunch();
    if (signalAtLaunch != 0) raise(signalAtLaunch);
    if (signalAfterLaunch != 0) {
      // Queued rather than raised directly, so the signal comes after launch returns, while
      // UIApplicationMain serves the main queue.
      dispatch_async(dispatch_get_main_queue(), [] { raise(signalAfterLaunch); });
    }
    return true;
  }
  bool openURL(UIApplication&, std::shared_ptr<NSURL> url,
               std::shared_ptr<NSDictionary> options) override {
    openedURLs.push_back(url->absoluteString());
    // Every open delivery must carry an options dictionary; a null one fails the test that
    // delivered it.
    EXPECT_NE(options, nullptr);
    if (signalAfterDelivery != 0) raise(signalAfterDelivery);
    return true;
  }
  bool continueUserActivity(UIApplication&, std::shared_ptr<NSUserActivity> activity,
                            RestorationHandler restorationHandler) override {
    activities.push_back(activity);
    // Calling the handler with restoringObjects is how a Restorable comes to receive the activity.
    restorationHandler(restoringObjects);
    if (signalAfterDelivery != 0) raise(signalAfterDelivery);
    return true;
  }

  struct Launch {
    std::shared_ptr<NSDictionary> options;
    bool onMainThread;
    bool hadScene;
  };
  std::vector<Launch> launches;
  std::vector<std::string> openedURLs;
  std::vector<std::shared_ptr<NSUserActivity>> activities;
};

// Its restoreUserActivityState: method, registered below, appends each activity it is given to
// restored.
class Restorable : public NSObject {
 public:
  std::vector<std::shared_ptr<NSUserActivity>> restored;
};

// The static initializer runs the registration only on the first call, so later SetUps reuse the
// classes already registered.
void registerTestClasses() {
  static const bool registered = [] {
    // Registered under a name so that UIApplicationMain can create the delegate from the string it
    // is passed. UIResponder is named as the superclass.
    ObjCClassBuilder<RecordingDelegate>("TalvorinTests.RecordingDelegate", "UIResponder")
        .registerClass();
    ObjCClassBuilder<Restorable>("TalvorinTests.Restorable")
        .methodWithArguments("restoreUserActivityState:",
                             [](Restorable& self, std::span<const Id> arguments) -> Id {
                               // Takes argument 0 of restoreUserActivityState: as an
                               // NSUserActivity.
                               self.restored.push_back(objc_argument<NSUserActivity>(arguments, 0));
                               return nullptr;
                             })
        .registerClass();
    return true;
  }();
  (void)registered;
}

// Keeps the text after the first "] " in a console line. If "] " is missing, find returns npos,
// npos + 2 wraps to 1, and substr starts at index 1.
std::string message(const std::string& line) { return line.substr(line.find("] ") + 2); }

class UIApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestClasses();
    // Clears any shared application and delegate left over from an earlier test.
    talvorin::test::resetSharedApplication();
    // One directory per process holds the state home, the runtime directory and the temporary
    // directory, and TearDown removes it in one go.
    stateHome =
        std::filesystem::temp_directory_path() / ("application-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(stateHome);
    setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
    // A private runtime directory of the test's own, so that the control socket of one test
    // program never meets another's or a running application's.
    runtimeDirectory = stateHome / "runtime";
    std::filesystem::create_directories(runtimeDirectory);
    std::filesystem::permissions(runtimeDirectory, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
    // And a temporary directory of its own: the running instance clears the staging there.
    if (const char* value = std::getenv("TMPDIR")) formerTemporaryBase = value;
    std::filesystem::create_directories(stateHome / "tmp");
    setenv("TMPDIR", (stateHome / "tmp").c_str(), 1);
  }
  void TearDown() override {
    talvorin::test::resetSharedApplication();
    RecordingDelegate::signalAtLaunch = 0;
    RecordingDelegate::signalAfterLaunch = 0;
    RecordingDelegate::restoringObjects.reset();
    RecordingDelegate::signalAfterDelivery = 0;
    RecordingDelegate::atLaunch = nullptr;
    if (formerTemporaryBase) {
      setenv("TMPDIR", formerTemporaryBase->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(stateHome);
  }

  std::filesystem::path runtimeDirectory;
  std::optional<std::string> formerTemporaryBase;

  // The application's temporary directory, where drops are staged and copied.
  static std::filesystem::path temporaryDirectory() {
    return NSFileManager::defaultManager()->temporaryDirectory()->path();
  }
  static void makeFile(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "content";
  }

  // Null when no delegate was installed, or when the installed one is of another class.
  std::shared_ptr<RecordingDelegate> recordingDelegate() {
    return std::dynamic_pointer_cast<RecordingDelegate>(
        UIApplication::sharedApplication()->delegate());
  }
  // The badge file lives at $XDG_STATE_HOME/<bundle identifier>/badge.
  std::filesystem::path badgeFile() const {
    return stateHome / NSBundle::mainBundle()->bundleIdentifier() / "badge";
  }

  talvorin::test::TaskEnvironment environment;
  std::filesystem::path stateHome;
};

// installSharedApplication returns the object already installed, so a later object does not
// replace the first.
TEST_F(UIApplicationTest, SharedApplicationIsOneObjectFromEveryCaller) {
  auto application = UIApplication::sharedApplication();
  EXPECT_EQ(UIApplication::sharedApplication(), application);
  EXPECT_EQ(UIApplication::installSharedApplication(std::make_shared<UIApplication>()), application)
      << "the first application object stays";
}

// Each new UIApplication reads the saved badge, so a value set through one object is seen by the
// next. Setting 0 still writes the file rather than deleting it.
TEST_F(UIApplicationTest, TheBadgeNumberOutlivesTheApplicationObject) {
  EXPECT_EQ(std::make_shared<UIApplication>()->applicationIconBadgeNumber(), 0);
  auto application = std::make_shared<UIApplication>();
  application->setApplicationIconBadgeNumber(7);
  EXPECT_EQ(application->applicationIconBadgeNumber(), 7);
  EXPECT_EQ(std::make_shared<UIApplication>()->applicationIconBadgeNumber(), 7)
      << "a later process reads what this one saved";
  application->setApplicationIconBadgeNumber(0);
  EXPECT_EQ(std::make_shared<UIApplication>()->applicationIconBadgeNumber(), 0);
  EXPECT_TRUE(std::filesystem::exists(badgeFile()));
}

// An empty file, a word, a number with trailing letters and an out-of-range number all read as 0.
TEST_F(UIApplicationTest, AnUnreadableBadgeFileCountsAsZero) {
  const char* contents[] = {"", "seven\n", "7x\n", "99999999999999999999999\n"};
  for (const char* text : contents) {
    SCOPED_TRACE(text);
    std::filesystem::create_directories(badgeFile().parent_path());
    std::ofstream(badgeFile()) << text;
    EXPECT_EQ(std::make_shared<UIApplication>()->applicationIconBadgeNumber(), 0);
  }
}

// A FIFO, a symbolic link and a 4096-byte file are refused without reading their contents. Each
// gives 0 and exactly one log line with its reason.
TEST_F(UIApplicationTest, ABadgeFileThatIsNoFileCountsAsZeroAtOnceWithOneLogLine) {
  std::filesystem::create_directories(badgeFile().parent_path());
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"a FIFO", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link", [](const auto& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "it is a symbolic link"},
      {"a large file", [](const auto& path) { std::ofstream(path) << std::string(4096, '7'); },
       "larger than 64 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(badgeFile());
    c.make(badgeFile());
    console::Capture console;
    EXPECT_EQ(std::make_shared<UIApplication>()->applicationIconBadgeNumber(), 0);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.count("Badge: cannot read " + badgeFile().string() + ": " + c.reason +
                            "; the badge reads as 0"),
              1u);
  }
}

// A state directory left at 0755 is narrowed to owner-only when the badge is saved. The file then
// holds "0\n" and nothing is logged.
TEST_F(UIApplicationTest, TheBadgeResetIsSavedInAStateDirectoryThatWasOpenToOthers) {
  std::filesystem::create_directories(badgeFile().parent_path());
  std::filesystem::permissions(badgeFile().parent_path(), std::filesystem::perms::owner_all |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::group_exec |
                                                              std::filesystem::perms::others_read |
                                                              std::filesystem::perms::others_exec);
  std::ofstream(badgeFile()) << "5\n";
  console::Capture console;
  std::make_shared<UIApplication>()->setApplicationIconBadgeNumber(0);
  std::ifstream saved(badgeFile());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "0\n");
  EXPECT_EQ(std::filesystem::status(badgeFile().parent_path()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_THAT(console.lines(), ::testing::IsEmpty());
}

// The state directory cannot be created under /proc. The value is still kept by this object, and
// one log line names the directory.
TEST_F(UIApplicationTest, ABadgeThatCannotBeSavedIsStillAnsweredInTheProcess) {
  setenv("XDG_STATE_HOME", "/proc/no-such-directory", 1);
  console::Capture console;
  auto application = std::make_shared<UIApplication>();
  application->setApplicationIconBadgeNumber(3);
  EXPECT_EQ(application->applicationIconBadgeNumber(), 3);
  EXPECT_EQ(console.count("Badge: cannot create the directory /proc/no-such-directory/"), 1u)
      << "one line says why the badge is not saved";
}

// Connecting a scene twice lists it once. Setting it as main window scene does not add it again,
// and disconnecting it also clears mainWindowScene.
TEST_F(UIApplicationTest, ScenesAreListedInConnectionOrderOnce) {
  auto application = UIApplication::sharedApplication();
  auto first = std::make_shared<UIScene>();
  auto second = std::make_shared<UIWindowScene>(UIScreen::mainScreen());
  application->connectScene(first);
  application->connectScene(second);
  application->connectScene(first);
  EXPECT_THAT(application->connectedScenes(), ElementsAre(first, second));
  EXPECT_EQ(application->mainWindowScene(), nullptr);
  application->setMainWindowScene(second);
  EXPECT_THAT(application->connectedScenes(), ElementsAre(first, second));
  application->disconnectScene(second);
  EXPECT_THAT(application->connectedScenes(), ElementsAre(first));
  EXPECT_EQ(application->mainWindowScene(), nullptr);
}

// Only argv[1] counts. A path becomes a file URL with its space escaped as %20, while text that is
// not a URL, or an empty argument, gives null options.
TEST_F(UIApplicationTest, LaunchOptionsCarryTheURLOfTheFirstArgument) {
  struct Case {
    std::vector<std::string> arguments;
    const char* expectedURL;  // null: no options at all
  };
  const Case cases[] = {
      {{"Talvorin"}, nullptr},
      {{"Talvorin", "talvorin://open/item?id=4"}, "talvorin://open/item?id=4"},
      {{"Talvorin", "http://example.com/a", "ignored"}, "http://example.com/a"},
      {{"Talvorin", "/tmp/a file.png"}, "file:///tmp/a%20file.png"},
      {{"Talvorin", "not a url"}, nullptr},
      {{"Talvorin", ""}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "(no argument)");
    std::vector<char*> argv;
    // argv ends with a null pointer, as main's does; const_cast only fits the char** parameter.
    for (const auto& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    console::Capture capture;
    auto options =
        UIApplicationLaunchOptionsFromArguments(static_cast<int>(c.arguments.size()), argv.data());
    if (c.expectedURL == nullptr) {
      EXPECT_EQ(options, nullptr);
      continue;
    }
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->count(), 1u);
    auto url =
        std::dynamic_pointer_cast<NSURL>(options->objectForKey(UIApplicationLaunchOptionsURLKey));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->absoluteString(), c.expectedURL);
  }
}

// An https argument becomes a web-browsing user activity dictionary instead of a URL entry.
TEST_F(UIApplicationTest, AnHttpsLaunchContinuesAWebBrowsingActivity) {
  char program[] = "Talvorin";
  char link[] = "https://talvorin.example/item/4";
  char* argv[] = {program, link, nullptr};
  auto options = UIApplicationLaunchOptionsFromArguments(2, argv);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->objectForKey(UIApplicationLaunchOptionsURLKey), nullptr);
  auto activity = std::dynamic_pointer_cast<NSDictionary>(
      options->objectForKey(UIApplicationLaunchOptionsUserActivityDictionaryKey));
  ASSERT_NE(activity, nullptr);
  auto type = std::dynamic_pointer_cast<NSString>(
      activity->objectForKey(UIApplicationLaunchOptionsUserActivityTypeKey));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->value(), NSUserActivityTypeBrowsingWeb);
}

// After launch, a custom-scheme URL reaches openURL and an https URL reaches continueUserActivity.
// Each delivery raises SIGTERM so that the run ends.
TEST_F(UIApplicationTest, TheLaunchURLArrivesAfterLaunchingAsTheSystemWouldDeliverIt) {
  struct Case {
    const char* url;
    bool asActivity;
  } cases[] = {{"talvorin://item/4", false}, {"https://talvorin.example/item/4", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Each case starts with no shared application, so its delegate is the one that case created.
    talvorin::test::resetSharedApplication();
    RecordingDelegate::signalAfterDelivery = SIGTERM;
    char program[] = "Talvorin";
    std::string url = c.url;
    char* argv[] = {program, url.data(), nullptr};
    EXPECT_EQ(UIApplicationMain(2, argv, "", "TalvorinTests.RecordingDelegate"), 0);
    auto delegate = recordingDelegate();
    ASSERT_NE(delegate, nullptr);
    if (c.asActivity) {
      EXPECT_TRUE(delegate->openedURLs.empty());
      ASSERT_EQ(delegate->activities.size(), 1u);
      EXPECT_EQ(delegate->activities[0]->activityType(), NSUserActivityTypeBrowsingWeb);
      EXPECT_EQ(delegate->activities[0]->webpageURL()->absoluteString(), c.url);
    } else {
      EXPECT_THAT(delegate->openedURLs, ElementsAre(c.url));
      EXPECT_TRUE(delegate->activities.empty());
    }
    RecordingDelegate::signalAfterDelivery = 0;
  }
}

// Each signal ends UIApplicationMain with 0 after exactly one launch on the main thread. When the
// signal comes after launch, a task queued before Main has run by then.
TEST_F(UIApplicationTest, MainLaunchesTheNamedDelegateThenServesTheMainQueueUntilASignal) {
  struct Case {
    const char* name;
    int signal;
    bool duringLaunch;
  };
  const Case cases[] = {
      {"SIGTERM after launch", SIGTERM, false},
      {"SIGINT after launch", SIGINT, false},
      {"SIGHUP after launch", SIGHUP, false},
      {"SIGTERM during launch", SIGTERM, true},
  };
  // Outside the loop: a task left queued by one case may still run in the next.
  bool queuedTaskRan = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    talvorin::test::resetSharedApplication();
    (c.duringLaunch ? RecordingDelegate::signalAtLaunch : RecordingDelegate::signalAfterLaunch) =
        c.signal;
    // Reset each case, because the flag lives outside the loop and an earlier case's task may set
    // it late.
    queuedTaskRan = false;
    dispatch_async(dispatch_get_main_queue(), [&] { queuedTaskRan = true; });
    char program[] = "Talvorin";
    char url[] = "talvorin://launch";
    char* argv[] = {program, url, nullptr};

    EXPECT_EQ(UIApplicationMain(2, argv, "", "TalvorinTests.RecordingDelegate"), 0);

    auto delegate = recordingDelegate();
    ASSERT_NE(delegate, nullptr);
    ASSERT_EQ(delegate->launches.size(), 1u);
    const auto& launch = delegate->launches[0];
    EXPECT_TRUE(launch.onMainThread);
    EXPECT_TRUE(launch.hadScene) << "the application's scene is there before launching ends";
    ASSERT_NE(launch.options, nullptr);
    EXPECT_NE(launch.options->objectForKey(UIApplicationLaunchOptionsURLKey), nullptr);
    // A signal raised during launch may end the run before the queued task, so only the
    // after-launch cases check it.
    if (!c.duringLaunch) {
      EXPECT_TRUE(queuedTaskRan);
    }
    RecordingDelegate::signalAtLaunch = 0;
    RecordingDelegate::signalAfterLaunch = 0;
  }
}

// What an instance that is gone left in the temporary directory goes when the next one starts;
// what this one leaves goes when it ends, after the observers of its end, with the socket.
TEST_F(UIApplicationTest, TheInstanceRemovesStagingAtStartAndAtItsEndAndEndsInOrder) {
  const auto temporary = temporaryDirectory();
  const std::filesystem::path abandoned[] = {temporary / ".NSItemProvider-gone" / "photo.png",
                                             temporary / ".partial-gone"};
  for (const auto& path : abandoned) makeFile(path);
  const auto copy = temporary / "photo.png";  // a copy that an event named: kept
  makeFile(copy);
  const auto cutShort = temporary / ".NSItemProvider-cut-short" / "photo.png";
  // The default socket path, derived from the XDG_RUNTIME_DIR set in SetUp.
  const auto socket = *control::defaultSocketPath();

  bool abandonedAtLaunch = true;
  // Runs inside launch. By then the entries left by an earlier instance must be gone, and a new
  // staging file is made for this instance to remove at its end.
  RecordingDelegate::atLaunch = [&] {
    abandonedAtLaunch =
        std::filesystem::exists(abandoned[0]) || std::filesystem::exists(abandoned[1]);
    makeFile(cutShort);
  };
  int observerCalls = 0;
  bool observedOnMain = false;
  bool socketWhileObserving = true;
  // Records how often it runs, whether on the main thread, and whether the socket still exists
  // when it does.
  const auto token = UIApplicationAddWillTerminateObserver([&] {
    ++observerCalls;
    observedOnMain = NSThread::isMainThread();
    socketWhileObserving = std::filesystem::exists(socket);
  });
  RecordingDelegate::signalAfterLaunch = SIGTERM;
  char program[] = "Talvorin";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(UIApplicationMain(1, argv, "", "TalvorinTests.RecordingDelegate"), 0);
  // Removed so that later tests do not call an observer whose captured locals no longer exist.
  UIApplicationRemoveWillTerminateObserver(token);

  EXPECT_FALSE(abandonedAtLaunch);
  EXPECT_EQ(observerCalls, 1);
  EXPECT_TRUE(observedOnMain);
  EXPECT_FALSE(socketWhileObserving) << "requests are no longer taken when the end begins";
  // Staging under ".NSItemProvider-" names goes at the end together with the socket, while the
  // plain copy photo.png stays.
  EXPECT_FALSE(std::filesystem::exists(cutShort.parent_path()));
  EXPECT_FALSE(std::filesystem::exists(socket));
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(UIApplicationTest, MainWithoutArgumentsLaunchesWithNoOptionsAndAWindowJoinsItsScene) {
  RecordingDelegate::signalAfterLaunch = SIGTERM;
  char program[] = "Talvorin";
  char* argv[] = {program, nullptr};
  // "UIApplication" is accepted as the principal class name, where an empty name is also accepted
  // elsewhere.
  EXPECT_EQ(UIApplicationMain(1, argv, "UIApplication", "TalvorinTests.RecordingDelegate"), 0);
  auto delegate = recordingDelegate();
  ASSERT_NE(delegate, nullptr);
  ASSERT_EQ(delegate->launches.size(), 1u);
  EXPECT_EQ(delegate->launches[0].options, nullptr) << "none, not an empty dictionary";
  auto scene = UIApplication::sharedApplication()->mainWindowScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->activationState(), UISceneActivationState::foregroundActive);
  EXPECT_NE(scene->sizeRestrictions(), nullptr);
  EXPECT_EQ(UIWindow::initWithFrame(CGRectZero)->windowScene(), scene);
}

TEST_F(UIApplicationTest, ASecondStartHandsItsURLToTheRunningInstanceAndEnds) {
  // The running instance, answering on a queue of its own because this thread is the one that
  // waits for its reply.
  dispatch::SerialQueue handlers("running instance");
  auto commands = std::make_shared<ControlCommandTable>();
  std::vector<std::string> opened;
  commands->registerCommand(control::kOpenCommandName,
                            control::makeOpenCommand([&](const auto& url) {
                              opened.push_back(url->absoluteString());
                              return true;
                            }));
  ControlServer::Options options;
  options.socketPath = *control::defaultSocketPath();
  // handlerQueue sends commands to this serial queue rather than the main queue. This thread
  // cannot serve the main queue while it sits inside UIApplicationMain.
  options.handlerQueue = &handlers;
  ControlServer running(commands, options);
  ASSERT_EQ(running.start(), ControlServer::StartResult::listening);
  // The running instance's work in progress is its own: a second start leaves it alone.
  const auto runningInstanceStaging = temporaryDirectory() / ".partial-of-the-running-instance";
  makeFile(runningInstanceStaging);

  char program[] = "Talvorin";
  char url[] = "talvorin://second?start=1";
  char* argv[] = {program, url, nullptr};
  // Main finds the running server at the default path, sends the URL as an open request, and
  // returns 0 without launching a delegate.
  EXPECT_EQ(UIApplicationMain(2, argv, "", "TalvorinTests.RecordingDelegate"), 0);

  EXPECT_EQ(recordingDelegate(), nullptr) << "the second start launches nothing";
  EXPECT_TRUE(std::filesystem::exists(runningInstanceStaging));
  // An empty sync block waits until the queued handler has finished, so opened can be read on this
  // thread.
  handlers.sync([] {});
  EXPECT_THAT(opened, ::testing::ElementsAre("talvorin://second?start=1"));

  // With nothing to hand over, the second start refuses and says why.
  console::Capture capture;
  char* bare[] = {program, nullptr};
  // Without a URL there is nothing to hand over, so Main returns 1 and logs one line.
  EXPECT_EQ(UIApplicationMain(1, bare, "", "TalvorinTests.RecordingDelegate"), 1);
  EXPECT_EQ(capture.count("already running for this user; not starting a second instance"), 1u);
  EXPECT_EQ(recordingDelegate(), nullptr);

  // A URL of 64 KiB with spaces and non-ASCII travels whole.
  std::string longURL = "talvorin://long/" + std::string(64 * 1024, 'x') + "?q=%20%C3%A9";
  char* withLongURL[] = {program, longURL.data(), nullptr};
  EXPECT_EQ(UIApplicationMain(2, withLongURL, "", "TalvorinTests.RecordingDelegate"), 0);
  handlers.sync([] {});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], longURL);
}

// An unknown delegate name, a registered class that is not a delegate, and a principal class that
// is not an application each make Main return 1. Each case writes exactly one line to standard
// error.
TEST_F(UIApplicationTest, MainRefusesClassesThatAreMissingOrOfTheWrongKind) {
  struct Case {
    const char* principal;
    const char* delegate;
    const char* logged;
  };
  const Case cases[] = {
      {"", "TalvorinTests.NoSuchDelegate", "\"TalvorinTests.NoSuchDelegate\" is not"},
      {"", "UIView", "\"UIView\" is not a registered application delegate class"},
      {"UIView", "TalvorinTests.RecordingDelegate", "\"UIView\" is not a registered application"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delegate);
    console::Capture capture;
    char program[] = "Talvorin";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, c.principal, c.delegate), 1);
    const auto lines = capture.texts(console::Stream::standardError);
    ASSERT_EQ(lines.size(), 1u);
    // message strips the console prefix so that only the logged text is matched.
    EXPECT_THAT(message(lines[0]), HasSubstr(c.logged));
  }
}

// Deliveries go through the main queue, so nothing arrives until it runs, and a null URL is
// dropped. The activity is passed to each restoring object that implements
// restoreUserActivityState:.
TEST_F(UIApplicationTest, OpenedURLsAndActivitiesReachTheDelegateOnTheMainQueue) {
  auto delegate = std::make_shared<RecordingDelegate>();
  UIApplication::sharedApplication()->setDelegate(delegate);
  auto restorable = std::dynamic_pointer_cast<Restorable>(
      NSClassFromString("TalvorinTests.Restorable")->newInstance());
  // Only the Restorable implements restoreUserActivityState:; the plain NSObject has no such
  // method.
  RecordingDelegate::restoringObjects = NSArray::make({restorable, std::make_shared<NSObject>()});
  auto activity = std::make_shared<NSUserActivity>(NSUserActivityTypeBrowsingWeb);
  activity->setWebpageURL(NSURL::URLWithString("https://talvorin.example/x"));

  UIApplicationDeliverOpenURL(NSURL::URLWithString("talvorin://a"));
  UIApplicationDeliverOpenURL(nullptr);
  UIApplicationDeliverUserActivity(activity);
  EXPECT_TRUE(delegate->openedURLs.empty());
  EXPECT_TRUE(delegate->activities.empty());

  environment.runUntilIdle();
  EXPECT_THAT(delegate->openedURLs, ElementsAre("talvorin://a"));
  ASSERT_THAT(delegate->activities, ElementsAre(activity));
  EXPECT_EQ(activity->webpageURL()->absoluteString(), "https://talvorin.example/x");
  EXPECT_THAT(restorable->restored, ElementsAre(activity))
      << "the restoring objects are asked to restore the activity";
}

// With no delegate, both deliveries still run as two main-queue tasks, which runUntilIdle reports,
// and they have no effect.
TEST_F(UIApplicationTest, DeliveriesWithoutADelegateAreDropped) {
  UIApplicationDeliverOpenURL(NSURL::URLWithString("talvorin://a"));
  UIApplicationDeliverUserActivity(std::make_shared<NSUserActivity>("com.talvorin.view"));
  EXPECT_EQ(environment.runUntilIdle(), 2u);
}

}  // namespace
