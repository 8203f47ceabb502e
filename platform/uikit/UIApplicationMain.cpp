#include "platform/uikit/UIApplicationMain.h"

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/display/Display.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/ObjCClass.h"
#include "platform/foundation/TemporaryStaging.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlCommandTable.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlServer.h"
#include "platform/uikit/TerminationSignalWatcher.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIApplicationWillTerminate.h"
#include "platform/uikit/UIDropControlCommand.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindowListCommand.h"
#include "platform/uikit/UIWindowScene.h"

namespace {

std::shared_ptr<UIApplication> makeApplication(std::string_view principalClassName) {
  if (principalClassName.empty()) return UIApplication::installSharedApplication(nullptr);
  Class cls = NSClassFromString(principalClassName);
  auto application = cls ? std::dynamic_pointer_cast<UIApplication>(cls->newInstance()) : nullptr;
  if (!application) return nullptr;
  return UIApplication::installSharedApplication(std::move(application));
}

// The delegate object keeps the ownership; the answer shares it.
std::shared_ptr<UIApplicationDelegate> makeDelegate(std::string_view delegateClassName) {
  Class cls = NSClassFromString(delegateClassName);
  return cls ? std::dynamic_pointer_cast<UIApplicationDelegate>(cls->newInstance()) : nullptr;
}

// Links to the web continue a browsing activity in the application, as universal links do.
bool isWebLink(const NSURL& url) { return url.scheme() == "https"; }

enum class InstanceCheck { firstInstance, handedOver, refused };

// One instance per user: a second start hands its launch URL to the running instance, as a desktop
// opens a URL in the application that is already open, and ends.
InstanceCheck checkForRunningInstance(ControlServer& server, const std::shared_ptr<NSURL>& url) {
  const auto started = server.start();
  if (started == ControlServer::StartResult::failed) {
    NSLog("The control socket cannot be opened; URLs opened later will not reach this instance");
    return InstanceCheck::firstInstance;
  }
  if (started == ControlServer::StartResult::listening) return InstanceCheck::firstInstance;
  if (!url) {
    NSLog("The application is already running for this user; not starting a second instance");
    return InstanceCheck::refused;
  }
  const std::string text = url->absoluteString();
  const auto result =
      ControlClient(server.socketPath()).send(std::string(control::kOpenCommandName) + " " + text);
  switch (result.status) {
    case ControlClient::Status::replied:
      if (result.reply.starts_with("ok")) break;
      NSLog("The running instance refused the URL " + text + ": " + result.reply);
      return InstanceCheck::refused;
    case ControlClient::Status::unanswered:
      // Sent in full: the instance may still open it, so a retry could open it twice.
      NSLog("Handed the URL " + text +
            " to the running instance, which did not confirm it in time");
      return InstanceCheck::refused;
    case ControlClient::Status::notRunning:
      NSLog("Could not hand the URL " + text + " to the running instance: it does not listen");
      return InstanceCheck::refused;
    case ControlClient::Status::invalidRequest:
      NSLog("Could not hand the URL " + text + " to the running instance: it is too long");
      return InstanceCheck::refused;
    case ControlClient::Status::wrongPeer:
      NSLog("Could not hand the URL " + text + ": the control socket belongs to another user");
      return InstanceCheck::refused;
    case ControlClient::Status::noReply:
      NSLog("Could not hand the URL " + text + " to the running instance: the connection failed");
      return InstanceCheck::refused;
  }
  NSLog("Handed the URL " + text + " to the running instance");
  return InstanceCheck::handedOver;
}

}  // namespace

namespace {
std::shared_ptr<NSDictionary> launchOptionsForURL(const std::shared_ptr<NSURL>& url);
}

std::shared_ptr<NSURL> UIApplicationURLFromArguments(int argc, char* argv[]) {
  if (argc < 2 || argv == nullptr || argv[1] == nullptr) return nullptr;
  const std::string_view argument = argv[1];
  std::shared_ptr<NSURL> url =
      argument.starts_with('/') ? NSURL::fileURLWithPath(argument) : NSURL::URLWithString(argument);
  if (!url)
    NSLog("Ignoring the launch argument \"" + std::string(argument) + "\": it is not a URL");
  return url;
}

std::shared_ptr<NSDictionary> UIApplicationLaunchOptionsFromArguments(int argc, char* argv[]) {
  return launchOptionsForURL(UIApplicationURLFromArguments(argc, argv));
}

namespace {

std::shared_ptr<NSDictionary> launchOptionsForURL(const std::shared_ptr<NSURL>& url) {
  if (!url) return nullptr;
  if (isWebLink(*url)) {
    auto activity = std::make_shared<NSUserActivity>(NSUserActivityTypeBrowsingWeb);
    activity->setWebpageURL(url);
    return NSDictionary::make(
        {{UIApplicationLaunchOptionsUserActivityDictionaryKey,
          NSDictionary::make({{UIApplicationLaunchOptionsUserActivityTypeKey,
                               NSString::make(NSUserActivityTypeBrowsingWeb)},
                              {UIApplicationLaunchOptionsUserActivityKey, activity}})}});
  }
  return NSDictionary::make({{UIApplicationLaunchOptionsURLKey, url}});
}

}  // namespace

void UIApplicationDeliverOpenedURL(std::shared_ptr<NSURL> url) {
  if (!url) return;
  if (isWebLink(*url)) {
    auto activity = std::make_shared<NSUserActivity>(NSUserActivityTypeBrowsingWeb);
    activity->setWebpageURL(std::move(url));
    UIApplicationDeliverUserActivity(std::move(activity));
    return;
  }
  UIApplicationDeliverOpenURL(std::move(url));
}

void UIApplicationWatchTerminationSignals() {
  // Never destroyed, so that a signal while the process exits still finds it.
  static NoDestructor<TerminationSignalWatcher> watcher(
      [] { dispatch::MainQueue::shared().stop(); });
}

namespace {

// Run first among the exit handlers, once a main loop has ended: the global queue's workers end
// before any exit handler destroys what they may use, and what they cut short goes with them.
void endGlobalQueueAtExit() {
  dispatch::ConcurrentQueue::global().shutDown();
  staging::removeAbandoned();
}

// Once the main loop has stopped: no more requests, the application's own ending, and nothing left
// behind. Main thread.
void endApplication(ControlServer& server) {
  server.stop();
  UIApplicationPostWillTerminate();
  staging::removeAbandoned();
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(endGlobalQueueAtExit); });
}

}  // namespace

int UIApplicationMain(int argc, char* argv[], std::string_view principalClassName,
                      std::string_view delegateClassName) {
  // First, so that a signal at any moment from here on ends the process in order, with 0.
  UIApplicationWatchTerminationSignals();
  // A write to a pipe whose reader has gone (standard output piped into `grep -m1`, a peer of
  // the control socket that hung up) fails with EPIPE, which each writer handles, instead of
  // ending the whole process.
  std::signal(SIGPIPE, SIG_IGN);
  const auto launchURL = UIApplicationURLFromArguments(argc, argv);
  auto commands = std::make_shared<ControlCommandTable>();
  ControlServer server(commands);
  switch (checkForRunningInstance(server, launchURL)) {
    case InstanceCheck::handedOver:
      return EXIT_SUCCESS;
    case InstanceCheck::refused:
      return EXIT_FAILURE;
    case InstanceCheck::firstInstance:
      break;
  }
  // The single instance, with no work of its own begun: what staging there is was left by an
  // instance that is gone.
  staging::removeAbandoned();
  commands->registerCommand(control::kOpenCommandName,
                            control::makeOpenCommand([](const auto& url) {
                              UIApplicationDeliverOpenedURL(url);
                              return true;
                            }));
  commands->registerCommand(uikit::kDropCommandName, uikit::makeDropCommand());
  commands->registerCommand(uikit::kWindowsCommandName, uikit::makeWindowsCommand());

  // The display comes first: the main screen is its monitor, and the scene connected below opens
  // its window on it.
  display::installDisplay(display::connectDisplay());
  display::currentDisplay().addControlCommands(*commands);
  // The display goes when launching fails or the loop ends, while the toolkit is still up.
  struct DisplayRemoval {
    ~DisplayRemoval() { display::installDisplay(nullptr); }
  } displayRemoval;

  auto application = makeApplication(principalClassName);
  if (!application) {
    NSLog("UIApplicationMain: \"" + std::string(principalClassName) +
          "\" is not a registered application class");
    return EXIT_FAILURE;
  }
  if (!delegateClassName.empty()) {
    auto delegate = makeDelegate(delegateClassName);
    if (!delegate) {
      NSLog("UIApplicationMain: \"" + std::string(delegateClassName) +
            "\" is not a registered application delegate class");
      return EXIT_FAILURE;
    }
    application->setDelegate(std::move(delegate));
  }
  if (!application->mainWindowScene()) {
    application->setMainWindowScene(std::make_shared<UIWindowScene>(UIScreen::mainScreen()));
  }

  auto& mainQueue = dispatch::MainQueue::shared();
  if (auto delegate = application->delegate()) {
    delegate->didFinishLaunchingWithOptions(*application, launchOptionsForURL(launchURL));
    // As on the system, the URL a launch was for arrives after launching has finished.
    UIApplicationDeliverOpenedURL(launchURL);
  }
  display::currentDisplay().runMainLoop(mainQueue);
  endApplication(server);
  return EXIT_SUCCESS;
}

void UIApplicationDeliverOpenURL(std::shared_ptr<NSURL> url) {
  if (!url) return;
  dispatch_async(dispatch_get_main_queue(), [url = std::move(url)] {
    auto application = UIApplication::sharedApplication();
    if (auto delegate = application->delegate()) {
      delegate->openURL(*application, url, NSDictionary::make({}));
    }
  });
}

void UIApplicationDeliverUserActivity(std::shared_ptr<NSUserActivity> userActivity) {
  if (!userActivity) return;
  dispatch_async(dispatch_get_main_queue(), [userActivity = std::move(userActivity)] {
    auto application = UIApplication::sharedApplication();
    auto delegate = application->delegate();
    if (!delegate) return;
    auto restore = [userActivity](std::shared_ptr<NSArray> objects) {
      if (!objects) return;
      dispatch_async(dispatch_get_main_queue(), [userActivity, objects = std::move(objects)] {
        const Id argument[] = {userActivity};
        for (const Id& object : objects->objects()) {
          if (object)
            object->objcClass().sendInstanceMethod(*object, "restoreUserActivityState:", argument);
        }
      });
    };
    delegate->continueUserActivity(*application, userActivity, std::move(restore));
  });
}
