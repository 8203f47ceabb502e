#pragma once

#include "tools/talvorinctl/Command.h"

// "talvorinctl mic [grant|deny|reset]": shows the application's microphone permission, or gives
// the user's answer to it. A request that the application made while the permission was
// undetermined is answered by "grant" or "deny".
extern const talvorinctl::Command kMicCommand;
