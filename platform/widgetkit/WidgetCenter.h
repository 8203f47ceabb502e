#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/Result.h"

// The widget centre, through which an application asks for its widgets to be rendered again.
//
// Linux has no system service that hosts the application's widgets, so a reload is recorded where
// a widget process can see it: the widget centre's store,
//
//   $XDG_DATA_HOME/widget-center/timelines.sqlite
//
// holds, per application (by bundle identifier), how many reloads have been asked for and the
// wall-clock time of the last one. A widget process asks timelineReloads() (or reads the table
// "reloads") and renders again when the count has grown. The store is a SQLite file in
// write-ahead-log mode, shared safely by the application, widget processes and talvorinctl; the
// count is raised inside the store, so reloads asked at once from several processes all count.
//
// Safe to use from any thread. Reloads go through the process's one kept connection to the store
// (SQLiteStore), so each costs the same however many came before; reading opens a connection of
// its own that creates nothing.
class WidgetCenter final : public NSObject {
 public:
  // The one widget centre of the process.
  static std::shared_ptr<WidgetCenter> sharedCenter();

  // Asks for every timeline of the application's widgets to be reloaded. Reports nothing to the
  // caller: when the store cannot be written the request is dropped, as a system with no widget
  // host drops it, and one log line gives the reason.
  void reloadAllTimelines();

  struct TimelineReloads {
    std::int64_t count = 0;
    // None while no reload has been asked for.
    std::optional<std::chrono::system_clock::time_point> lastReload;
  };
  // The reloads asked for by this application so far, read as a widget process reads them: no
  // store yet counts as none, and nothing is created. A failure with the reason when the store is
  // there but cannot be read.
  Result<TimelineReloads> timelineReloads() const;

  // The widget centre's store file.
  static std::filesystem::path storePath();
};
