#include "tools/talvorinctl/WidgetCommand.h"

#include <time.h>

#include <string>

#include "Talvorin/WidgetAppGroup.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/widgetkit/WidgetCenter.h"

namespace talvorinctl {
namespace {

using console::Stream;

// UTC, to the millisecond: "2026-12-17T05:10:11.123Z".
std::string formatTime(std::chrono::system_clock::time_point time) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
  const time_t seconds = static_cast<time_t>(milliseconds / 1000);
  tm parts{};
  char text[32] = {};
  if (gmtime_r(&seconds, &parts) == nullptr ||
      strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts) == 0) {
    return "unknown time";
  }
  const auto fraction = std::to_string(1000 + milliseconds % 1000).substr(1);
  return std::string(text) + "." + fraction + "Z";
}

int runWidget(Arguments arguments) {
  if (!arguments.empty()) {
    console::writeLine(Stream::standardError,
                       std::string("usage: talvorinctl ") + kWidgetCommand.usage);
    return 2;
  }
  const std::string group = widget_app_group::identifier();
  auto store = NSUserDefaults::initWithSuiteName(group);
  if (!store) {
    console::writeLine(Stream::standardError,
                       "talvorinctl widget: cannot open App Group: " + group);
    return 1;
  }
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  if (!reloads) {
    console::writeLine(Stream::standardError,
                       "talvorinctl widget: cannot read the widget centre's store " +
                           WidgetCenter::storePath().string());
    return 1;
  }

  console::writeLine(Stream::standardOutput, "app group: " + group);
  auto payload = store->stringForKey(widget_app_group::kPayloadKey);
  console::writeLine(Stream::standardOutput, std::string(widget_app_group::kPayloadKey) + ": " +
                                                 (payload ? payload->value() : "none"));
  std::string reloadLine = "reloads: " + std::to_string(reloads->count);
  if (reloads->lastReload) reloadLine += " (last " + formatTime(*reloads->lastReload) + ")";
  console::writeLine(Stream::standardOutput, reloadLine);
  return 0;
}

}  // namespace

const Command kWidgetCommand = {
    "widget",
    "widget  print the widget's payload from the app-group store and the widget reload count",
    runWidget,
};

}  // namespace talvorinctl
