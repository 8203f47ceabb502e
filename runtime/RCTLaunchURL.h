#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSDictionary.h"

// The link the application was launched with, as Linking.getInitialURL answers it: the URL under
// UIApplicationLaunchOptionsURLKey, else the page URL of the web-browsing activity that the launch
// continues (an https link). Empty when there is neither.
std::string RCTLaunchURLFromOptions(const std::shared_ptr<NSDictionary>& launchOptions);
