#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserActivity.h"

// The launch-options key under which the URL that the application was launched with is given.
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
// The launch-options key of a launch that continues a user activity (an https link): a dictionary
// that names the activity's type under UIApplicationLaunchOptionsUserActivityTypeKey and holds the
// activity itself (an NSUserActivity) under UIApplicationLaunchOptionsUserActivityKey.
inline constexpr const char* UIApplicationLaunchOptionsUserActivityDictionaryKey =
    "UIApplicationLaunchOptionsUserActivityDictionaryKey";
inline constexpr const char* UIApplicationLaunchOptionsUserActivityTypeKey =
    "UIApplicationLaunchOptionsUserActivityTypeKey";
inline constexpr const char* UIApplicationLaunchOptionsUserActivityKey =
    "UIApplicationLaunchOptionsUserActivityKey";

// Runs the application; call it from main, on the main thread, once.
//  1. Makes the application object from the principal class (empty: UIApplication) and the
//     delegate from its class (a runtime name, bare or module-qualified: "Talvorin.AppDelegate"),
//     both through the class registry. Without a delegate class name there is no delegate.
//  2. Connects the display (platform/display: the desktop when one can be opened, else headless)
//     and the application's scene on the main screen, which new windows join, unless the
//     application has a main window scene already.
//  3. Calls the delegate's didFinishLaunchingWithOptions with the options from the command line
//     (UIApplicationLaunchOptionsFromArguments), then, on a later turn of the main queue, delivers
//     the URL it was launched with (UIApplicationDeliverOpenedURL).
//  4. Serves the main queue (through the display's loop) until the process receives SIGINT, SIGTERM
//     or SIGHUP, or the person closes the application's window, then ends in order and answers 0:
//     it stops taking control requests, tells the observers that the application will terminate
//     (the runtime ends its JavaScript thread and module queue), and removes the staging that work
//     cut short left. When the process then exits, the global queue ends first (its running tasks
//     finish, waiting ones are dropped), before any exit handler can destroy what its workers use.
// A class that is not registered or of the wrong kind is logged and answers 1 at once.
// The termination signals are watched from its first step on
// (UIApplicationWatchTerminationSignals), and SIGPIPE is ignored process-wide: a write to a closed
// pipe fails instead. One instance runs per user: while one runs, a second start hands its URL to
// it over the control socket and answers 0, or, with no URL to hand over, says that one runs and
// answers 1. The running instance answers the control commands "open <url>" and "drop <path>".
int UIApplicationMain(int argc, char* argv[], std::string_view principalClassName,
                      std::string_view delegateClassName);

// From the first call on, for the rest of the process, SIGINT, SIGTERM and SIGHUP stop the main
// queue's loop (UIApplicationMain then ends in order with 0) instead of ending the process at once,
// whenever they come: before the loop runs (it then stops at once) or while the process ends.
// UIApplicationMain calls it first; the process entry may call it earlier still. Any thread.
void UIApplicationWatchTerminationSignals();

// The launch options that the command line gives: a URL as the first argument goes under
// UIApplicationLaunchOptionsURLKey (an absolute path is taken as a file URL), except an https URL,
// which launches to continue a web-browsing activity; no argument gives none. Any other first
// argument is logged and gives none.
std::shared_ptr<NSDictionary> UIApplicationLaunchOptionsFromArguments(int argc, char* argv[]);

// Hands a URL to the running application as the system would: an https URL as a continued
// web-browsing activity with that page URL, any other URL to openURL. Safe from any thread.
void UIApplicationDeliverOpenedURL(std::shared_ptr<NSURL> url);
// The URL that the command line gives, or none (see UIApplicationLaunchOptionsFromArguments).
std::shared_ptr<NSURL> UIApplicationURLFromArguments(int argc, char* argv[]);

// Hands a URL opened with the running application to the delegate's openURL, on the main queue,
// with empty options. Safe from any thread; nothing happens for none or without a delegate.
void UIApplicationDeliverOpenURL(std::shared_ptr<NSURL> url);
// Hands a continued activity to the delegate's continueUserActivity on the main queue. The
// restoration handler passed with it sends "restoreUserActivityState:" with the activity, on the
// main queue, to every object it is given that answers it. Safe from any thread.
void UIApplicationDeliverUserActivity(std::shared_ptr<NSUserActivity> userActivity);
