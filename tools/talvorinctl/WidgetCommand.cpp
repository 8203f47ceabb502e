#include "tools/talvorinctl/WidgetCommand.h"

#include <time.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "Talvorin/WidgetAppGroup.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/FileChangeWatcher.h"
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

// Prints what the widget reads; answers the reload count, or none (after a message) when a store
// cannot be read.
std::optional<std::int64_t> printWidget() {
  const std::string group = widget_app_group::identifier();
  auto store = NSUserDefaults::initWithSuiteName(group);
  if (!store) {
    console::writeLine(Stream::standardError,
                       "talvorinctl widget: cannot open App Group: " + group);
    return std::nullopt;
  }
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  if (!reloads) {
    console::writeLine(Stream::standardError,
                       "talvorinctl widget: cannot read the widget centre's store " +
                           WidgetCenter::storePath().string());
    return std::nullopt;
  }

  console::writeLine(Stream::standardOutput, "app group: " + group);
  auto payload = store->stringForKey(widget_app_group::kPayloadKey);
  console::writeLine(Stream::standardOutput, std::string(widget_app_group::kPayloadKey) + ": " +
                                                 (payload ? payload->value() : "none"));
  std::string reloadLine = "reloads: " + std::to_string(reloads->count);
  if (reloads->lastReload) reloadLine += " (last " + formatTime(*reloads->lastReload) + ")";
  console::writeLine(Stream::standardOutput, reloadLine);
  return reloads->count;
}

int runWidget(Arguments arguments) {
  if (arguments.size() == 1 && arguments[0] == "--watch") {
    return watchWidget([] { return true; });
  }
  if (!arguments.empty()) {
    console::writeLine(Stream::standardError,
                       std::string("usage: talvorinctl ") + kWidgetCommand.usage);
    return 2;
  }
  return printWidget() ? 0 : 1;
}

}  // namespace

int watchWidget(const std::function<bool()>& keepWatching) {
  auto last = printWidget();
  if (!last) return 1;
  std::mutex mutex;
  std::condition_variable changed;
  bool pending = false;
  auto notice = [&] {
    std::lock_guard lock(mutex);
    pending = true;
    changed.notify_all();
  };
  // The widget centre's store changes when a reload is counted (its write-ahead log first).
  const auto directory = WidgetCenter::storePath().parent_path();
  const auto fileName = WidgetCenter::storePath().filename().string();
  foundation::FileChangeWatcher storeWatcher(directory, fileName, notice);
  foundation::FileChangeWatcher logWatcher(directory, fileName + "-wal", notice);
  while (keepWatching()) {
    {
      std::unique_lock lock(mutex);
      // A store that keeps its files open may change without a close; look again now and then.
      changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return pending; });
      pending = false;
    }
    auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
    if (reloads && reloads->count > *last) {
      auto printed = printWidget();
      if (!printed) return 1;
      last = printed;
    }
  }
  return 0;
}

const Command kWidgetCommand = {
    "widget",
    "widget [--watch]  print the widget's payload and reload count; --watch: again at each reload",
    runWidget,
};

}  // namespace talvorinctl
