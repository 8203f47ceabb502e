#include "platform/uikit/UIApplicationMain.h"

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClass.h"
#include "platform/system/ControlClient.h"
#include "platform/system/ControlCommandTable.h"
#include "platform/system/ControlOpenCommand.h"
#include "platform/system/ControlServer.h"
#include "platform/uikit/TerminationSignalWatcher.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIDropControlCommand.h"
#include "platform/uikit/UIWindowListCommand.h"
#include "platform/uikit/UIScreen.h"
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
  auto result = ControlClient(server.socketPath())
                    .send(std::string(control::kOpenCommandName) + " " + url->absoluteString());
  if (result.status != ControlClient::Status::replied || !result.reply.starts_with("ok")) {
    NSLog("The running instance did not take the URL " + url->absoluteString());
    return InstanceCheck::refused;
  }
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
    return NSDictionary::make(
        {{UIApplicationLaunchOptionsUserActivityDictionaryKey,
          NSDictionary::make({{UIApplicationLaunchOptionsUserActivityTypeKey,
                               NSString::make(NSUserActivityTypeBrowsingWeb)}})}});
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

int UIApplicationMain(int argc, char* argv[], std::string_view principalClassName,
                      std::string_view delegateClassName) {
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
  commands->registerCommand(control::kOpenCommandName,
                            control::makeOpenCommand([](const auto& url) {
                              UIApplicationDeliverOpenedURL(url);
                              return true;
                            }));
  commands->registerCommand(uikit::kDropCommandName, uikit::makeDropCommand());
  commands->registerCommand(uikit::kWindowsCommandName, uikit::makeWindowsCommand());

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
  // Watching starts before launching, so that a signal during the launch still ends the loop.
  TerminationSignalWatcher signals([&mainQueue] { mainQueue.stop(); });
  if (auto delegate = application->delegate()) {
    delegate->didFinishLaunchingWithOptions(*application, launchOptionsForURL(launchURL));
    // As on the system, the URL a launch was for arrives after launching has finished.
    UIApplicationDeliverOpenedURL(launchURL);
  }
  mainQueue.run();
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
