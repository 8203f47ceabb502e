#include "tools/talvorinctl/WidgetCommand.h"

#include <time.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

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

// What the widget reads: the payload (none when there is none) and the reloads.
struct WidgetState {
  std::optional<std::string> payload;
  WidgetCenter::TimelineReloads reloads;
};

// Reads as the widget would, creating nothing; a failure with the reason.
Result<WidgetState> readWidgetState(const std::string& group) {
  auto payload = NSUserDefaults::readWithoutCreating(group, widget_app_group::kPayloadKey);
  if (!payload) return Failure{"cannot read App Group " + group + ": " + payload.reason()};
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  if (!reloads) return Failure{"cannot read the widget centre's store: " + reloads.reason()};
  return WidgetState{std::move(*payload), *reloads};
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xf]);
  }
  return text;
}

// One line of JSON in which every stored value reads apart: no payload is null, a payload is a
// string with its NUL bytes and line ends escaped; a payload that is not UTF-8 (JSON strings
// cannot hold it) is given as "payloadHex" instead.
std::string jsonLine(const std::string& group, const WidgetState& state) {
  nlohmann::ordered_json json;
  json["appGroup"] = group;
  json["payload"] = nullptr;
  if (state.payload) json["payload"] = *state.payload;
  json["reloads"] = state.reloads.count;
  json["lastReload"] = nullptr;
  if (state.reloads.lastReload) json["lastReload"] = formatTime(*state.reloads.lastReload);
  try {
    return json.dump();
  } catch (const nlohmann::json::type_error&) {
    json.erase("payload");
    json["payloadHex"] = hex(*state.payload);
    return json.dump();
  }
}

// Prints what the widget reads; answers the reload count, or none (after a message) when a store
// cannot be read.
std::optional<std::int64_t> printWidget(bool asJson) {
  const std::string group = widget_app_group::identifier();
  auto state = readWidgetState(group);
  if (!state) {
    console::writeLine(Stream::standardError, "talvorinctl widget: " + state.reason());
    return std::nullopt;
  }
  if (asJson) {
    console::writeLine(Stream::standardOutput, jsonLine(group, *state));
    return state->reloads.count;
  }
  console::writeLine(Stream::standardOutput, "app group: " + group);
  console::writeLine(Stream::standardOutput, std::string(widget_app_group::kPayloadKey) + ": " +
                                                 state->payload.value_or("none"));
  std::string reloadLine = "reloads: " + std::to_string(state->reloads.count);
  if (state->reloads.lastReload) {
    reloadLine += " (last " + formatTime(*state->reloads.lastReload) + ")";
  }
  console::writeLine(Stream::standardOutput, reloadLine);
  return state->reloads.count;
}

int runWidget(Arguments arguments) {
  bool watch = false;
  bool asJson = false;
  for (const auto& word : arguments) {
    if (word == "--watch" && !watch) {
      watch = true;
    } else if (word == "--json" && !asJson) {
      asJson = true;
    } else {
      console::writeLine(Stream::standardError,
                         std::string("usage: talvorinctl ") + kWidgetCommand.usage);
      return 2;
    }
  }
  if (watch) return watchWidget([] { return true; }, asJson);
  return printWidget(asJson) ? 0 : 1;
}

}  // namespace

int watchWidget(const std::function<bool()>& keepWatching, bool asJson) {
  auto last = printWidget(asJson);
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
      auto printed = printWidget(asJson);
      if (!printed) return 1;
      last = printed;
    }
  }
  return 0;
}

const Command kWidgetCommand = {
    "widget",
    "widget [--watch] [--json]  print the widget's payload and reload count; --watch: again at "
    "each reload; --json: as one JSON line, the payload null when there is none",
    runWidget,
};

}  // namespace talvorinctl
