#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserActivity.h"

// The launch-options key under which the URL that the application was launched with is given.
inline constexpr const char* UIApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
// The launch-options key of a launch that continues a user activity (an https link): a dictionary
// that names the activity's type under UIApplicationLaunchOptionsUserActivityTypeKey.
inline constexpr const char* UIApplicationLaunchOptionsUserActivityDictionaryKey =
    "UIApplicationLaunchOptionsUserActivityDictionaryKey";
inline constexpr const char* UIApplicationLaunchOptionsUserActivityTypeKey =
    "UIApplicationLaunchOptionsUserActivityTypeKey";

// Runs the application; call it from main, on the main thread, once.
//  1. Makes the application object from the principal class (empty: UIApplication) and the
//     delegate from its class (a runtime name, bare or module-qualified: "Talvorin.AppDelegate"),
//     both through the class registry. Without a delegate class name there is no delegate.
//  2. Connects the application's scene on the main screen, which new windows join, unless the
//     application has a main window scene already.
//  3. Calls the delegate's didFinishLaunchingWithOptions with the options from the command line
//     (UIApplicationLaunchOptionsFromArguments), then, on a later turn of the main queue, delivers
//     the URL it was launched with (UIApplicationDeliverOpenedURL).
//  4. Serves the main queue until the process receives SIGINT or SIGTERM, then answers 0.
// A class that is not registered or of the wrong kind is logged and answers 1 at once.
// SIGPIPE is ignored from the start, process-wide: a write to a closed pipe fails instead.
// One instance runs per user: while one runs, a second start hands its URL to it over the control
// socket and answers 0, or, with no URL to hand over, says that one runs and answers 1. The running
// instance answers the control commands "open <url>" and "drop <path>".
int UIApplicationMain(int argc, char* argv[], std::string_view principalClassName,
                      std::string_view delegateClassName);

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
